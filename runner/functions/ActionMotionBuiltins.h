#pragma once
// The motion actions: the relative flag, speeds, directions, gravity and
// friction, jumps, snapping and wrapping, contact and bouncing, paths and
// the planners' single steps, each over the instance's own motion setters
// and the motion commands. Main thread only.

// Appends the rows in registration order.
void ActionMotionBuiltins_Register();
