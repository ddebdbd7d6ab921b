/*
 * Implements url_open, its ext variant and url_get_domain by sorting a script's string into either
 * a local file or an address with a scheme. A string with no colon, or with its first colon at
 * index 1, is looked up as a saved file and then as a shipped one, and becomes a "file:" address.
 * Any other string is refused if it starts with "file:/", and otherwise goes through Url_Rewrite
 * and the http, https and mailto check. Launches go through UrlLaunch, and a failed spawn or a
 * refused scheme goes through UrlLaunchFailed.
 */
#include "runner/functions/UrlBuiltins.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/FileSystemBuiltins.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Size of the buffer the resolved path is written into; a failed resolve yields no address.
constexpr uint32_t kUrlPathSize = 1024;

// The program that opens addresses on this desktop.
std::string UrlOpener()
{
    const char* chosen = std::getenv("RUNNER_URL_OPENER");
    return chosen != nullptr && chosen[0] != '\0' ? chosen : "xdg-open";
}

bool UrlSchemeAllowed(const std::string& address)
{
    // The scheme is everything before the first colon, compared without case, so "HTTPS:x" passes
    // and a string with no colon never does.
    const size_t colon = address.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string scheme = address.substr(0, colon);
    for (const char* allowed : {"http", "https", "mailto"})
        if (strcasecmp(scheme.c_str(), allowed) == 0)
            return true;
    return false;
}

int32_t UrlLaunchFailed(const char* why)
{
    MainConsole->Output("%s\n", why);
    Error_Show("Could not launch openUrl", false);
    // 1 is the failure code that OpenURL and UrlLaunch hand back to the script.
    return 1;
}

// Starts the opener on an address already rewritten and allowed.
int32_t UrlLaunch(const std::string& address)
{
    if (!Process_Spawn({UrlOpener(), address}, false))
        return UrlLaunchFailed("OpenURL: ShellExecute failed.");
    return 0;
}

// A file the game saved (first) or ships, as a "file:" address of its full
// path; empty when it is in neither place.
std::string UrlFileAddress(const char* name)
{
    char path[kUrlPathSize] = {};
    if (File_ExistsSavePath(name)) {
        if (!ResolveSavePath(path, sizeof path, name))
            return "";
    } else if (File_ExistsReadPath(name)) {
        if (!ResolveReadPath(path, sizeof path, name))
            return "";
    } else {
        return "";
    }
    // "file:/" and the full path, whose own leading '/' it already holds.
    return std::string("file:") + path;
}

}  // namespace

std::string Url_Rewrite(const std::string& address)
{
    std::string text = address;
    for (char& c : text)
        if (c == '\\')
            c = '/';
    // After an erase the search restarts at the same place, so a run collapses fully: "a///b"
    // becomes "a//b", then "a/b". After a ':' the position steps past only the first slash.
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at)) {
        if (at == 0 || text[at - 1] != ':')
            text.erase(at, 1);
        else
            ++at;
    }
    return text;
}

int32_t OpenURL(const char* address)
{
    const std::string text = Url_Rewrite(address != nullptr ? address : "");
    if (!UrlSchemeAllowed(text))
        return UrlLaunchFailed("OpenURL: only http, https and mailto addresses are opened.");
    return UrlLaunch(text);
}

void F_UrlOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc != 1) {
        Error_Show("Illegal argument count", false);
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("Illegal argument type", false);
        return;
    }
    const char* text = VXGS(args, 0);
    const std::string address = text != nullptr ? text : "";
    const size_t colon = address.find(':');
    // A colon at index 1, as in "C:/data.txt", is taken as part of a file name rather than as the
    // end of a scheme.
    if (colon == std::string::npos || colon == 1) {
        const std::string file = UrlFileAddress(address.c_str());
        if (file.empty()) {
            Error_Show("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                       "included file.",
                       false);
            return;
        }
        Builtin_SetNumber(result, double(UrlLaunch(Url_Rewrite(file))));
        return;
    }
    // The test ignores case, so "FILE:/x" is refused here too.
    if (strncasecmp(address.c_str(), "file:/", 6) == 0) {
        Error_Show("file URI protocol not support.", false);
        return;
    }
    Builtin_SetNumber(result, double(OpenURL(address.c_str())));
}

// url_open_ext and url_open_full: the target and options are not read.
void F_UrlOpenExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    // Any count above one becomes one, so the count check in F_UrlOpen passes; zero arguments
    // still fail it.
    F_UrlOpen(result, self, other, argc > 1 ? 1 : argc, args);
}

void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int, RValue*) { Value_SetString(&result, "localhost"); }
