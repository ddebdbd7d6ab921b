/*
 * Owns the single GameWindowState and creates, sizes and destroys the SDL-backed window.
 * Window_Create fits the requested client size to the screen and picks a style from the header
 * flags. It then centres the framed rectangle and hooks the window procedure and quit handler into
 * the event pump. Last, it sends itself the first size message. Later calls for the cursor, full
 * screen and size limits update GameWindow and reach the SDL layer only when needed. The window
 * procedure and the display code read the same struct.
 */
#include "runner/run/GameWindow.h"

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Device.h"
#include "runner/platform/EventPump.h"
#include "runner/run/GamepadDevices.h"
#include "runner/platform/Window.h"
#include "runner/platform/WindowMessages.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/Options.h"
#include "runner/run/WindowFunctions.h"
#include "runner/run/WindowProc.h"

namespace {

// This is what GameWindow_Reset restores: nothing created, the first size message to be skipped,
// and no pending size or size limits.
constexpr GameWindowState kNotCreated = {
    .created = false,
    .style = WindowStyle_Fixed,
    .clientWidth = 0,
    .clientHeight = 0,
    .windowWidth = 0,
    .windowHeight = 0,
    .headerWidth = 0,
    .headerHeight = 0,
    .cursor = 0,
    .focused = false,
    .sizing = false,
    .skipNextSize = true,
    .captureCount = 0,
    .windowChanged = false,
    .pendingWidth = -1,
    .pendingHeight = -1,
    .resetCountdown = 0,
    .minWidth = -1,
    .minHeight = -1,
    .maxWidth = -1,
    .maxHeight = -1,
    .fullscreen = false,
    .fullscreenRequested = false,
};

// Computes value × to ÷ from in double, truncated toward zero. Example: 600 scaled from 1000 to
// 800 gives 480. Callers only call it with a positive from.
int32_t Scale(int32_t value, int32_t to, int32_t from)
{
    return static_cast<int32_t>(static_cast<double>(value) * to / from);
}

// The pump met the posted quit: the run stops after this frame.
void OnQuit()
{
    Run_Running = 0;
    Run_QuitRequested = true;
}

}  // namespace

GameWindowState GameWindow = kNotCreated;

void GameWindow_Reset() { GameWindow = kNotCreated; }

WindowSize Window_FitToScreen(int32_t width, int32_t height, uint32_t infoFlags, int32_t screenWidth,
                              int32_t screenHeight, int32_t captionHeight, int32_t frameWidth)
{
    // Width is fitted first, so the height check sees the already scaled height. Example:
    // 2000×1000 with keep-aspect on a 1600×900 screen, caption 30 and frame 4. Height becomes
    // 1000×1600/2000 = 800 and width 1600. Usable height is 900−38 = 862, and 800 fits, so the
    // result is 1600×800.
    const bool keepAspect = (infoFlags & WINDOW_FLAG_KEEP_ASPECT) != 0;
    if (width > screenWidth && width > 0) {
        if (keepAspect) height = Scale(height, screenWidth, width);
        width = screenWidth;
    }
    int32_t usable = screenHeight;
    // A borderless window may use the full screen height.
    if ((infoFlags & WINDOW_FLAG_BORDERLESS) == 0) usable -= captionHeight + 2 * frameWidth;
    if (height > usable && height > 0) {
        if (keepAspect) width = Scale(width, usable, height);
        height = usable;
    }
    return {width, height};
}

WindowStyle Window_StyleFor(uint32_t infoFlags)
{
    // Borderless or full screen both give a popup, and either one overrides sizeable.
    if ((infoFlags & (WINDOW_FLAG_BORDERLESS | WINDOW_FLAG_FULLSCREEN)) != 0) return WindowStyle_Popup;
    if ((infoFlags & WINDOW_FLAG_SIZEABLE) != 0) return WindowStyle_Overlapped;
    return WindowStyle_Fixed;
}

bool Window_Create(int32_t width, int32_t height)
{
    Gamepad_CreateSlots();
    const uint32_t flags = GameHeader.infoFlags;
    const bool videoUp = SDLWindow_InitVideo();

    int32_t screenWidth = 0, screenHeight = 0, captionHeight = 0, frameWidth = 0;
    // If video or the screen size is unavailable, the size is used as given and the screen,
    // caption and frame metrics stay 0.
    if (videoUp && SDLWindow_ScreenSize(&screenWidth, &screenHeight)) {
        SDLWindow_FrameMetrics(&captionHeight, &frameWidth);
        const WindowSize fitted =
            Window_FitToScreen(width, height, flags, screenWidth, screenHeight, captionHeight, frameWidth);
        width = fitted.width;
        height = fitted.height;
    }
    GameWindow.style = Window_StyleFor(flags);
    // In full screen, the fitted size is kept as the header size for the way back to a window.
    if ((flags & WINDOW_FLAG_FULLSCREEN) != 0) {
        GameWindow.headerWidth = width;
        GameWindow.headerHeight = height;
    }

    // The outer rectangle adds the frame; the window is centred by it.
    DebugConsole->Output("AdjustWindowRectEx\n");
    const bool framed = GameWindow.style != WindowStyle_Popup;
    // Example: an 800×600 framed client with caption 30 and frame 4 gives an 808×638 outer
    // rectangle. On a 1920×1080 screen, the client origin is (556+4, 221+34) = (560, 255).
    const int32_t outerWidth = width + (framed ? 2 * frameWidth : 0);
    const int32_t outerHeight = height + (framed ? captionHeight + 2 * frameWidth : 0);
    const int32_t clientX = (screenWidth - outerWidth) / 2 + (framed ? frameWidth : 0);
    const int32_t clientY = (screenHeight - outerHeight) / 2 + (framed ? captionHeight + frameWidth : 0);

    DebugConsole->Output("RegisterClassEx\n");
    // A video failure returns here with created still false; only the style and header size have
    // changed.
    if (!videoUp) {
        MainConsole->Output("RegisterClassEx failed: %s\n", SDLWindow_LastError());
        return false;
    }
    EventPump_SetWindowProc(Window_Proc);
    EventPump_SetQuitHandler(OnQuit);

    DebugConsole->Output("CreateWindowEx\n");
    // A popup is created borderless, and only the overlapped style is resizable.
    if (SDLWindow_Create("", clientX, clientY, width, height, !framed,
                         GameWindow.style == WindowStyle_Overlapped) == nullptr) {
        MainConsole->Output("Failed to create mainwindow: %s\n", SDLWindow_LastError());
        return false;
    }
    GameWindow.created = true;
    GameWindow.clientWidth = width;
    GameWindow.clientHeight = height;
    GameWindow.windowWidth = outerWidth;
    GameWindow.windowHeight = outerHeight;
    // The size message a new window receives at once; the procedure skips
    // it (also for a window made again after a relaunch).
    GameWindow.skipNextSize = true;
    Window_Proc(Window_GetSDLWindow(), WM_SIZE, SIZE_RESTORED, Message_PackPoint(width, height));

    Window_SetGameCaption();
    // The cursor shows only when both the header flag and the option allow it; 0 is the arrow and
    // -1 is none.
    const bool showCursor = (flags & WINDOW_FLAG_SHOW_CURSOR) != 0 && Options_Game.showCursor;
    GameWindow.cursor = showCursor ? 0 : -1;
    SDLWindow_SetCursor(GameWindow.cursor);
    Gamepad_EnumerateDevices();
    return true;
}

void Window_BringToFront() { SDLWindow_BringToFront(); }

void Window_PostQuit() { EventPump_PostQuit(); }

void Window_Destroy()
{
    // The procedure sees WM_DESTROY while the SDL window still exists.
    if (!GameWindow.created) return;
    Window_Proc(Window_GetSDLWindow(), WM_DESTROY, 0, 0);
    SDLWindow_Destroy();
    // Messages posted to the window die with it, so that no quit reaches a
    // game that runs after this one.
    EventPump_DiscardQuit();
    GameWindow.created = false;
}

void Window_ApplySizeLimits()
{
    SDLWindow_SetSizeLimits(GameWindow.minWidth, GameWindow.minHeight, GameWindow.maxWidth, GameWindow.maxHeight);
}

void Window_SetCursor(int32_t constant)
{
    WindowFunctions.cursorConstant = constant;
    // The constant is stored even when it is not applied. An unknown constant (slot below 0), or
    // the option being off, leaves the shown cursor as it is.
    const int32_t slot = Window_CursorSlot(constant);
    if (slot < 0 || !Options_Game.showCursor)
        return;
    // Before creation, the slot is only remembered; Window_Create applies its own choice when it
    // runs.
    GameWindow.cursor = slot == WINDOW_CURSOR_NONE ? -1 : slot;
    if (GameWindow.created)
        SDLWindow_SetCursor(GameWindow.cursor);
}

void Window_SetFullscreen(bool on)
{
    if (on == GameWindow.fullscreen)
        return;
    if (on) {
        GameWindow.headerWidth = GameWindow.clientWidth;
        GameWindow.headerHeight = GameWindow.clientHeight;
    }
    GameWindow.fullscreen = on;
    GameWindow.fullscreenRequested = on;
    Display_SetFullScreen(on);
    // A countdown of 1 means the display reset happens after one frame, instead of the
    // WINDOW_RESET_COUNTDOWN a resize waits.
    GameWindow.resetCountdown = 1;
}

bool Window_GetFullscreen() { return GameWindow.fullscreen; }
