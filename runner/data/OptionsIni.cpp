#include "runner/data/OptionsIni.h"

#include <cstdlib>
#include <cstring>

#include "runner/platform/Window.h"
#include "runner/run/OptionsIni.h"
#include "runner/support/IniFile.h"

IniOrientations Options_IniOrientations;

namespace {

const char kSection[] = "DEFAULT";

// "True" and "False" as flags, any other text by its integer value.
void ReadFlag(const CIniFile& ini, const char* key, bool* setting)
{
    const char* text = ini.ReadString(kSection, key, nullptr);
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
    const char* text = ini.ReadString(kSection, key, nullptr);
    if (text != nullptr)
        *on = strtol(text, nullptr, 10) != 0;
    return text != nullptr;
}

}  // namespace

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
