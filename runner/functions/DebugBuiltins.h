#pragma once
// The miscellaneous registration group and the built-ins of it that talk to
// the developer and the platform: debug messages and commands, the call
// stack, the process priority, the window's title and handles, the
// clipboard and the game-speed clock.

struct RValue;

// The core of `show_debug_message`, also called by game scripts directly:
// the value's text on the second console, long texts in pieces of 1,023
// characters (a text of up to 1,024 is one line).
void Debug_ShowMessage(const RValue* value);

// The debug commands' switches. The byte-code trace flag is the command
// line's; the bad-reference flag is the interpreter's (vm/VMDebug.h).
extern bool Debug_BreakOnError;
// Called by the error dialog: stops in a debugger attached to the process
// (a tracer) once "BreakOnError" was given; nothing otherwise.
void Debug_BreakForTracer();

// Nice value for a script's priority level (-3 to 3; others are 0).
int Debug_NiceForLevel(int level);

// The miscellaneous group's 102 rows in registration order, then the
// interpreter's own rows.
void Function_Misc_Register();
