#pragma once
// The options that `options.ini` beside the game file can set.

class CIniFile;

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
