#pragma once
// The sound and CD actions: playing, stopping and asking after a sound
// through the audio engine when the game uses it, else through the legacy
// sounds; and the CD actions, which answer as a machine without a CD
// device. Main thread only.

// Appends the rows in registration order.
void ActionSoundBuiltins_Register();
