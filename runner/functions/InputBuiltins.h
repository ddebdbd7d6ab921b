#pragma once
// The interaction registration group: keyboard, mouse and old joystick
// queries, with the dialog, splash and high-score rows that the group also
// registers. Answers come from the step tables that the input update latches
// at the start of every step.

#include <cstdint>

// Key 0: no key of 0-255 is held; key 1: any is held; keys 2-255: that key
// is held; any other code: false. What compiled code reads keys through.
bool Keyboard_Check(int32_t key);

// The double-click switch of `device_mouse_dbclick_enable` (1 at start).
extern bool Input_DoubleClickEnabled;

// Registers the group's rows in order. The joystick rows come only with a
// data file of the older format, the virtual-keyboard and gesture rows only
// with the newer one.
void Function_Interaction_Register();
