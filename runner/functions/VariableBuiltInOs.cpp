// The operating-system built-in variables, registered after the global
// group. This build reports the desktop platform the game's code expects
// (type 0, device 0, not a browser); the version and the window size are
// the machine's own.
#include <sys/utsname.h>

#include <cstdio>

#include "runner/object/VariableBuiltIn.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/functions/VariableBuiltInRules.h"
#include "runner/run/GameWindow.h"

namespace os_vars {
namespace {

// The kernel's major and minor release numbers as major << 16 | minor.
double OsVersion()
{
    struct utsname name = {};
    int major = 0, minor = 0;
    if (uname(&name) == 0)
        std::sscanf(name.release, "%d.%d", &major, &minor);
    return double((major << 16) | (minor & 0xFFFF));
}

bool GetType(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, 0.0); }
bool GetDevice(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, 0.0); }
bool GetVersion(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, OsVersion()); }
bool GetBrowser(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, -1.0); }
bool GetBrowserWidth(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, GameWindow.clientWidth); }
bool GetBrowserHeight(CInstance*, int32_t, RValue* out) { return BuiltinVar_SetReal(out, GameWindow.clientHeight); }

}  // namespace
}  // namespace os_vars

void Variable_BuiltIn_RegisterOsGroup()
{
    using namespace os_vars;
    Variable_BuiltIn_Add("os_type", GetType, nullptr);
    Variable_BuiltIn_Add("os_device", GetDevice, nullptr);
    Variable_BuiltIn_Add("os_version", GetVersion, nullptr);
    Variable_BuiltIn_Add("os_browser", GetBrowser, nullptr);
    Variable_BuiltIn_Add("browser_width", GetBrowserWidth, nullptr);
    Variable_BuiltIn_Add("browser_height", GetBrowserHeight, nullptr);
}
