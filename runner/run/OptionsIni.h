#pragma once
// The runner's keys of `options.ini` beside the game file.
//
// Section "Windows" fills in what the command line left open:
// "VertexBufferMethod" (0, 1 or 2; other values change nothing) unless
// "-multivb" or "-novb" was given; "AlternateSyncMethod" (non-zero sets
// manual vertical sync) unless "-manualvsync" was given; "SleepMargin"
// (milliseconds, negative values become 0) unless "-sleepmargin" was
// given. A missing ini or key changes nothing.
//
// Section "DEFAULT"'s "Debug" and "Trace" replace what the command line
// set: `Options_SetDebugMode` and `Options_SetTrace` are what they apply.

class CIniFile;

void Options_ReadWindowsSection(const CIniFile& ini);
void Options_SetDebugMode(bool on);
void Options_SetTrace(bool on);
