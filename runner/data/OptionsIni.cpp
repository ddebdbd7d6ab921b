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

// An integer key; "True" and "False" read as 0.
bool ReadInteger(const IniLookup& ini, const char* key)
{
    const char* text = ini.read(ini.ini, kSection, key);
    return text != nullptr && strtol(text, nullptr, 10) != 0;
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
    if (ReadInteger(ini, "Debug") && DataServices.Option_SetDebugMode != nullptr)
        DataServices.Option_SetDebugMode(true);
    if (ReadInteger(ini, "Trace") && DataServices.Option_SetTrace != nullptr)
        DataServices.Option_SetTrace(true);
}
