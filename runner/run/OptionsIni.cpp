#include "runner/run/OptionsIni.h"

#include "runner/run/CommandLine.h"
#include "runner/support/IniFile.h"

namespace {

const char kSection[] = "Windows";

// The key as an integer the way atoi reads it; false when it is absent.
bool ReadInt(const CIniFile& ini, const char* key, int32_t* value)
{
    if (ini.FindKey(kSection, key) == nullptr)
        return false;
    *value = ini.ReadInt(kSection, key, 0);
    return true;
}

}  // namespace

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
