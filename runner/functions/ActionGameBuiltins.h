#pragma once
// The script, event and game actions: running a script with exactly five
// arguments, the parent's handler of the running event, the message box,
// pausing with an optional redraw, ending, restarting, saving and loading
// the game; and the retired actions that do nothing. Main thread only.

// Appends the rows in registration order.
void ActionGameBuiltins_Register();
