#pragma once
// The other events an instance gets from where it stands in the current
// room: outside room and intersect boundary against the room's size, and
// the outside-view and view-boundary events of the room's views. Main
// thread only.

// Runs them all, once a step.
void HandleOther();
