#pragma once
// The control-flow actions: `action_if` passing its value through, and the
// questions (variable and instance-count comparisons, places, grid
// alignment, dice, a yes/no dialog and the mouse buttons), each answering 1
// or 0. Main thread only.

// Appends the rows in registration order.
void ActionControlBuiltins_Register();
