#pragma once
// The gamepad_ built-ins over the gamepad slots (runner/platform/
// GamepadDevices.h) and the controller mapping database. Registering them
// also loads the database.

void Gamepad_RegisterBuiltins();
