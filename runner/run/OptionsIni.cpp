#include "runner/run/OptionsIni.h"

#include <climits>
#include <cstdlib>

#include "runner/data/DataServices.h"
#include "runner/run/CommandLine.h"

namespace {

const char kSection[] = "Windows";

// The key as an integer the way atoi reads it; false when it is absent.
bool ReadInt(const IniLookup& ini, const char* key, int32_t* value)
{
    if (ini.read == nullptr)
        return false;
    const char* text = ini.read(ini.ini, kSection, key);
    if (text == nullptr)
        return false;
    long number = strtol(text, nullptr, 10);
    *value = number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : int32_t(number);
    return true;
}

}  // namespace

void Options_ReadWindowsSection(const IniLookup& ini)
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
        o.sleepMargin = value < 0 ? 0 : value;
}

void Options_SetDebugMode(bool on)
{
    CommandLine_SetDebugMode(on);
}

void Options_SetTrace(bool on)
{
    CommandLine_Options.trace = on;
}
