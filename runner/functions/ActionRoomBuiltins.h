#pragma once
// The room, alarm and timeline actions: room changes (recorded for the
// frame loop as the room built-ins do), the questions whether a next or
// previous room exists, alarms, and the caller's timeline, its position,
// speed and running and looping flags. Main thread only.

// Appends the rows in registration order.
void ActionRoomBuiltins_Register();
