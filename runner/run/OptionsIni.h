#pragma once
// The keys of `options.ini` beside the game file.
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

// Reads section "Windows", the four allowed orientations of section
// "DEFAULT" ("True", "False" or an integer; a missing key keeps the
// current setting) and the "Debug" and "Trace" keys (integers only:
// non-zero turns the mode on as "-debug" and "-trace" do).
void Options_ReadIni(const CIniFile& ini);

// The four orientation switches the last read found (all false before),
// which `os_lock_orientation` passes on when it unlocks.
struct IniOrientations {
    bool landscape = false;
    bool portrait = false;
    bool landscapeFlipped = false;
    bool portraitFlipped = false;
};
extern IniOrientations Options_IniOrientations;
