/*
 * Hands the platform's screenshot key over to the game. Init creates one ScreenshotCallbacks
 * object, whose registered callback sets a flag on each key press, and asks the library to hook
 * screenshots so that it only reports the key. F_SteamIsScreenshotRequested reads and clears that
 * flag, so each press is seen by one poll. F_SteamSendScreenshot locates the game's picture file
 * and adds it to the library. Shutdown deletes the object, which ends the callback.
 */
#include "runner/net/SteamScreenshots.h"

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "runner/net/SteamScreenshotsApi.h"
#include "runner/support/SaveSandbox.h"

namespace {

// One bit: requests made before the game looks are reported once.
class ScreenshotCallbacks {
public:
    // Set by OnRequested and cleared by the first poll that sees it, so several presses before a
    // poll are reported as one.
    bool requested = false;

private:
    void OnRequested(ScreenshotRequested_t*) { requested = true; }

    CCallback<ScreenshotCallbacks, ScreenshotRequested_t, ScreenshotRequested_t::k_iCallback> requested_{
        this, &ScreenshotCallbacks::OnRequested};
};

ScreenshotCallbacks* g_screenshots = nullptr;

ISteamScreenshots* ScreenshotService()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->screenshots : nullptr;
}

}  // namespace

void Steam_Screenshots_Init()
{
    // A second Init keeps the existing object, so the callback is never registered twice.
    if (g_screenshots != nullptr)
        return;
    g_screenshots = new ScreenshotCallbacks();
    if (ScreenshotService() != nullptr)
        ScreenshotService()->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown()
{
    delete g_screenshots;  // unregisters the callback
    g_screenshots = nullptr;
}

void F_SteamIsScreenshotRequested(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const bool requested = g_screenshots != nullptr && g_screenshots->requested;
    if (requested)
        g_screenshots->requested = false;
    Builtin_SetNumber(result, requested ? 1.0 : 0.0);
}

void F_SteamSendScreenshot(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t width = VXGI32(args, 1);
    const int32_t height = VXGI32(args, 2);
    Builtin_SetNumber(result, -1.0);
    // The game's own copy in the save area wins over one shipped with it.
    char path[1024];
    // Each branch resolves only when the file exists there. A save-area file whose resolve fails
    // falls through to the read path, and path is used only when found is true.
    const bool found = name != nullptr && ((File_ExistsSavePath(name) && ResolveSavePath(path, sizeof path, name)) ||
                                           (File_ExistsReadPath(name) && ResolveReadPath(path, sizeof path, name)));
    if (!found) {
        MainConsole->Output("steam_send_screenshot: failed to find file %s\n", name != nullptr ? name : "");
        return;
    }
    if (ISteamScreenshots* screenshots = ScreenshotService())
        Builtin_SetNumber(result, double(screenshots->AddScreenshotToLibrary(path, nullptr, width, height)));
}
