#pragma once
// The instance and sprite actions: creating (plain, with motion, one of
// four objects at random), changing and destroying instances, and setting
// the caller's sprite, its animation, transform and blend. Main thread
// only.

// Appends the rows in registration order.
void ActionInstanceBuiltins_Register();
