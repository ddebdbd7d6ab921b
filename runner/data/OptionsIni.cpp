#include "runner/data/OptionsIni.h"

#include <cstdlib>
#include <cstring>

#include "runner/data/DataServices.h"

namespace {

const char kSection[] = "DEFAULT";

// "True" and "False" as flags, any other text by its integer value.
void ReadFlag(const IniLookup& ini, const char* key, bool* setting)
{
    const char* text = ini.read(ini.ini, kSection, key);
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
void ApplyIntegerSwitch(const IniLookup& ini, const char* key, void (*apply)(bool))
{
    const char* text = ini.read(ini.ini, kSection, key);
    if (text != nullptr && apply != nullptr)
        apply(strtol(text, nullptr, 10) != 0);
}

}  // namespace

void Options_ReadIni(const IniLookup& ini)
{
    if (ini.read == nullptr)
        return;
    if (DataServices.Options_ReadWindowsSection != nullptr)
        DataServices.Options_ReadWindowsSection(ini);
    bool landscape = false;
    bool landscapeFlipped = false;
    bool portrait = false;
    bool portraitFlipped = false;
    ReadFlag(ini, "OrientLandscape", &landscape);
    ReadFlag(ini, "OrientLandscapeFlipped", &landscapeFlipped);
    ReadFlag(ini, "OrientPortrait", &portrait);
    ReadFlag(ini, "OrientPortraitFlipped", &portraitFlipped);
    if (DataServices.Display_SetAllowedOrientations != nullptr)
        DataServices.Display_SetAllowedOrientations(landscape, portrait, landscapeFlipped, portraitFlipped);
    // Debug only ever switches debug mode on; Trace sets its flag either way.
    const char* debug = ini.read(ini.ini, kSection, "Debug");
    if (debug != nullptr && strtol(debug, nullptr, 10) != 0 && DataServices.Option_SetDebugMode != nullptr)
        DataServices.Option_SetDebugMode(true);
    ApplyIntegerSwitch(ini, "Trace", DataServices.Option_SetTrace);
}
