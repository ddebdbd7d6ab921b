#include "runner/run/OptionsIni.h"

#include <cstdlib>
#include <cstring>

#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/support/IniFile.h"

namespace {

const char kWindowsSection[] = "Windows";
const char kDefaultSection[] = "DEFAULT";

// The key as an integer the way atoi reads it; false when it is absent.
bool ReadInt(const CIniFile& ini, const char* key, int32_t* value)
{
    if (ini.FindKey(kWindowsSection, key) == nullptr)
        return false;
    *value = ini.ReadInt(kWindowsSection, key, 0);
    return true;
}

// "True" and "False" as flags, any other text by its integer value.
void ReadFlag(const CIniFile& ini, const char* key, bool* setting)
{
    const char* text = ini.ReadString(kDefaultSection, key, nullptr);
    if (text == nullptr)
        return;
    if (strcmp(text, "True") == 0)
        *setting = true;
    else if (strcmp(text, "False") == 0)
        *setting = false;
    else
        *setting = strtol(text, nullptr, 10) != 0;
}

// A switch given as an integer ("True" and "False" read as 0). A present key
// replaces what the command line set, so 0 turns the switch off; a missing
// key leaves it alone.
bool ReadIntegerSwitch(const CIniFile& ini, const char* key, bool* on)
{
    const char* text = ini.ReadString(kDefaultSection, key, nullptr);
    if (text != nullptr)
        *on = strtol(text, nullptr, 10) != 0;
    return text != nullptr;
}

}  // namespace

IniOrientations Options_IniOrientations;

void Options_ReadWindowsSection(const CIniFile& ini)
{
    CommandLineOptions& o = CommandLine_Options;
    int32_t value = 0;
    if (!o.vertexBufferMethodGiven && ReadInt(ini, "VertexBufferMethod", &value) && value >= 0 && value <= 2) {
        o.vertexBufferMethod = value;
        o.noVertexBuffer = value == 2;
    }
    if (!o.manualVsync && ReadInt(ini, "AlternateSyncMethod", &value) && value != 0)
        o.manualVsync = true;
    if (!o.sleepMarginGiven && ReadInt(ini, "SleepMargin", &value))
        o.sleepMargin = CommandLine_ClampSleepMargin(value);
}

void Options_SetDebugMode(bool on)
{
    CommandLine_SetDebugMode(on);
}

void Options_SetTrace(bool on)
{
    CommandLine_Options.trace = on;
}

void Options_ReadIni(const CIniFile& ini)
{
    Options_ReadWindowsSection(ini);
    IniOrientations& o = Options_IniOrientations;
    o = IniOrientations{};
    ReadFlag(ini, "OrientLandscape", &o.landscape);
    ReadFlag(ini, "OrientLandscapeFlipped", &o.landscapeFlipped);
    ReadFlag(ini, "OrientPortrait", &o.portrait);
    ReadFlag(ini, "OrientPortraitFlipped", &o.portraitFlipped);
    Display_SetAllowedOrientations(o.landscape, o.portrait, o.landscapeFlipped, o.portraitFlipped);
    // Debug only ever switches debug mode on; Trace sets its flag either way.
    bool on = false;
    if (ReadIntegerSwitch(ini, "Debug", &on) && on)
        Options_SetDebugMode(true);
    if (ReadIntegerSwitch(ini, "Trace", &on))
        Options_SetTrace(on);
}
