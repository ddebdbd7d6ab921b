/*
 * Dispatches window messages through a table that maps each message to one handler; messages with
 * no entry, and most handlers when they finish, fall through to Window_DefProc. Window_DefProc
 * turns Alt+F4, Alt+Enter and the close command into other messages and feeds them back into
 * Window_Proc. The handlers share GameWindow: the sizing flag, client and outer sizes, pending
 * size, reset countdown, focus and mouse-capture count. A drag sets sizing on WM_SIZING, WM_SIZE
 * then only tracks the size, and WM_EXITSIZEMOVE turns the final client size into a pending size
 * with a display reset.
 */
#include "runner/run/WindowProc.h"

#include "runner/core/Console.h"
#include "runner/run/PauseEvent.h"
#include "runner/graphics/Device.h"
#include "runner/room/CommandRoom.h"
#include "runner/run/GamepadDevices.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/Window.h"
#include "runner/platform/WindowMessages.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/run/Options.h"
#include "runner/run/Joysticks.h"
#include "runner/core/MainState.h"

namespace {

using Handler = intptr_t (*)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The wheel's delta sits in wParam's high word; the caller shifts it down so it is read here as a
// signed low word.
int32_t LowWordSigned(uintptr_t value) { return Message_LowSigned(static_cast<intptr_t>(value)); }

void StartDisplayReset()
{
    GameWindow.windowChanged = true;
    GameWindow.resetCountdown = WINDOW_RESET_COUNTDOWN;
}

intptr_t OnDestroy(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Window_PostQuit();
    return Window_DefProc(window, message, wParam, lParam);
}

// The window stays; the run ends after this frame. Scripts get no event.
intptr_t OnClose(void*, uint32_t, uintptr_t, intptr_t)
{
    Window_PostQuit();
    return 0;
}

intptr_t OnSize(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const auto width = static_cast<int32_t>(Message_LowWord(lParam));
    const auto height = static_cast<int32_t>(Message_HighWord(lParam));
    const bool sizeType = wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED;
    // The client size follows every size message but a minimise, so that
    // the end of a drag and the limits see the size the window has now.
    if (wParam != SIZE_MINIMIZED) {
        // The outer size moves by the same amount as the client size, so their difference stays
        // the frame size that OnGetMinMaxInfo relies on. Example: outer 816, client 800, new width
        // 1000 gives outer 1016.
        GameWindow.windowWidth += width - GameWindow.clientWidth;
        GameWindow.windowHeight += height - GameWindow.clientHeight;
        GameWindow.clientWidth = width;
        GameWindow.clientHeight = height;
    }
    // No pending size is set during a drag, in full screen, for size types other than restored or
    // maximised, or while the display is being recreated.
    if (GameWindow.sizing || GameWindow.fullscreen || !sizeType || Display_IsBeingRecreated())
        return Window_DefProc(window, message, wParam, lParam);
    // The flag swallows exactly one qualifying size message.
    if (GameWindow.skipNextSize) {
        GameWindow.skipNextSize = false;
        return Window_DefProc(window, message, wParam, lParam);
    }
    const bool empty = width == 0 || height == 0;
    // A zero dimension becomes -1 in both pending fields.
    GameWindow.pendingWidth = empty ? -1 : width;
    GameWindow.pendingHeight = empty ? -1 : height;
    StartDisplayReset();
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnSizing(void*, uint32_t, uintptr_t, intptr_t)
{
    GameWindow.sizing = true;
    return 0;
}

// The display is reset once, when the drag ends, not for every step of it.
intptr_t OnExitSizeMove(void*, uint32_t, uintptr_t, intptr_t)
{
    // A plain move also ends with this message; only a drag that resized (sizing set) resets the
    // display.
    if (!GameWindow.sizing) return 0;
    GameWindow.sizing = false;
    // Clamped to at least 1, so a client collapsed to 0 becomes 1x1.
    GameWindow.pendingWidth = GameWindow.clientWidth > 1 ? GameWindow.clientWidth : 1;
    GameWindow.pendingHeight = GameWindow.clientHeight > 1 ? GameWindow.clientHeight : 1;
    StartDisplayReset();
    return 0;
}

intptr_t OnGetMinMaxInfo(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* limits = reinterpret_cast<WindowTrackLimits*>(lParam);
    // The frame size is derived from the tracked sizes, so nothing is limited until a client width
    // is known. Example: outer 816, client 800, minWidth 320 give minTrackWidth 336. A limit of 0
    // leaves that entry to the system.
    if (limits != nullptr && GameWindow.clientWidth > 0) {
        const int32_t frameWidth = GameWindow.windowWidth - GameWindow.clientWidth;
        const int32_t frameHeight = GameWindow.windowHeight - GameWindow.clientHeight;
        if (GameWindow.minWidth > 0) limits->minTrackWidth = frameWidth + GameWindow.minWidth;
        if (GameWindow.minHeight > 0) limits->minTrackHeight = frameHeight + GameWindow.minHeight;
        if (GameWindow.maxWidth > 0) limits->maxTrackWidth = frameWidth + GameWindow.maxWidth;
        if (GameWindow.maxHeight > 0) limits->maxTrackHeight = frameHeight + GameWindow.maxHeight;
    }
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnActivate(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool inactive = (wParam & 0xFFFF) == WA_INACTIVE;
    // Only a deactivation whose lParam is 0 registers the pause event.
    if (inactive && lParam == 0) Pause_RegisterEvent();
    if (GameWindow.fullscreen) {
        // In full screen, losing activation minimises the window and regaining it restores it.
        if (inactive) SDLWindow_Minimise();
        else SDLWindow_Restore();
    }
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnSetFocus(void*, uint32_t, uintptr_t, intptr_t)
{
    // The focus flag gates Window_SetMouse, so the pointer is only warped while the window has the
    // focus.
    GameWindow.focused = true;
    return 0;
}

intptr_t OnKillFocus(void*, uint32_t, uintptr_t, intptr_t)
{
    GameWindow.focused = false;
    return 0;
}

// Keys held while another program had the focus never see their release.
intptr_t OnActivateApp(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Both stores are cleared whether the application gains or loses activation.
    IO_ClearKeyboard();
    IO_ClearDevice(0);
    GameWindow.focused = wParam != 0;
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnNcActivate(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A frame activated while the focus flag is clear takes the focus back, along with SDL's
    // keyboard focus.
    if (!GameWindow.focused && wParam == 1) {
        GameWindow.focused = true;
        SDLWindow_SetKeyboardFocus();
    }
    if (GameWindow.fullscreenRequested && !GameWindow.fullscreen) {
        MainConsole->Output("Trying to reset display as we're not in fullscreen\n");
        // Only the countdown is restarted here; windowChanged is not set.
        GameWindow.resetCountdown = WINDOW_RESET_COUNTDOWN;
    }
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnSetCursor(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Outside the client area, the cursor is left to the default processing.
    if (static_cast<int32_t>(Message_LowWord(lParam)) != HTCLIENT)
        return Window_DefProc(window, message, wParam, lParam);
    // With the cursor hidden, -1 is passed; returning 1 marks the message as handled.
    SDLWindow_SetCursor(Options_Game.showCursor ? GameWindow.cursor : -1);
    return 1;
}

// Alt, Control and Shift are marked as the generic key and as the key of
// their side; right Alt and Control are the extended ones, the Shift keys
// differ by scan code.
int32_t SideKey(int32_t key, intptr_t lParam)
{
    const bool extended = (lParam & KEY_EXTENDED) != 0;
    switch (key) {
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_SHIFT: return ((lParam >> KEY_SCAN_SHIFT) & 0xFF) == SCAN_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
    default: return VK_NONE;
    }
}

intptr_t OnKeyDown(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const auto key = static_cast<int32_t>(wParam);
    const bool repeat = (lParam & KEY_PREVIOUS) != 0;
    // For Alt, Control and Shift, the generic key and the side key are both recorded.
    if (const int32_t side = SideKey(key, lParam); side != VK_NONE) {
        Input_KeyDownMsg(key, repeat);
        Input_KeyDownMsg(side, repeat);
    }
    if (message == WM_SYSKEYDOWN && key == VK_F4) {
        // A game started by another game returns to it instead of closing.
        if (!Run_LaunchedByGame) return Window_DefProc(window, message, wParam, lParam);
        Command_EndGame();
    }
    Input_KeyDownMsg(key, repeat);
    return 0;
}

intptr_t OnKeyUp(void*, uint32_t, uintptr_t wParam, intptr_t lParam)
{
    const auto key = static_cast<int32_t>(wParam);
    if (const int32_t side = SideKey(key, lParam); side != VK_NONE) {
        Input_KeyUpMsg(key);
        Input_KeyUpMsg(side);
    }
    Input_KeyUpMsg(key);
    return 0;
}

intptr_t OnChar(void*, uint32_t, uintptr_t wParam, intptr_t)
{
    Input_AddChar(static_cast<int32_t>(wParam));
    return 0;
}

intptr_t OnSysCommand(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Alt+Enter gets here from Window_DefProc, which maps WM_SYSCHAR with Enter to SC_KEYMENU with
    // lParam VK_RETURN. The low four bits of the command are masked off before comparing.
    if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == VK_RETURN && Options_Game.altEnterFullScreen)
        Window_SetFullscreen(!GameWindow.fullscreen);
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnMouseMove(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Input_MouseMove(Message_LowSigned(lParam), Message_HighSigned(lParam));
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnMouseDown(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Window_MouseDown(message, lParam);
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnMouseUp(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Window_MouseUp(message, lParam);
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t OnMouseWheel(void*, uint32_t, uintptr_t wParam, intptr_t lParam)
{
    // The wheel's answer is returned directly, with no default processing.
    return Window_MouseWheel(wParam, lParam);
}

intptr_t OnPointer(void*, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const auto device = static_cast<int32_t>(wParam);
    const int32_t x = Message_LowSigned(lParam), y = Message_HighSigned(lParam);
    // Any pointer message other than down or up counts as a move. wParam is passed on as the
    // device number.
    if (message == WM_POINTERDOWN) Input_TouchDown(device, x, y);
    else if (message == WM_POINTERUP) Input_TouchUp(device, x, y);
    else Input_TouchMove(device, x, y);
    return 0;
}

intptr_t OnDeviceChange(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Gamepad_DeviceChange();
    // A device change triggers both a gamepad rescan and a joystick presence test.
    Joystick_TestPresenceSoon();
    return Window_DefProc(window, message, wParam, lParam);
}

struct MessageHandler {
    uint32_t message;
    Handler handle;
};

// Window_Proc searches this table linearly and stops at the first match, so each message needs
// exactly one entry. Releases over the frame (WM_NC*BUTTONUP) also go to OnMouseUp and drop the
// capture count.
constexpr MessageHandler kHandlers[] = {
    {WM_DESTROY, OnDestroy},
    {WM_CLOSE, OnClose},
    {WM_SIZE, OnSize},
    {WM_SIZING, OnSizing},
    {WM_EXITSIZEMOVE, OnExitSizeMove},
    {WM_GETMINMAXINFO, OnGetMinMaxInfo},
    {WM_ACTIVATE, OnActivate},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_ACTIVATEAPP, OnActivateApp},
    {WM_NCACTIVATE, OnNcActivate},
    {WM_SETCURSOR, OnSetCursor},
    {WM_KEYDOWN, OnKeyDown},
    {WM_SYSKEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {WM_SYSKEYUP, OnKeyUp},
    {WM_CHAR, OnChar},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONDOWN, OnMouseDown},
    {WM_RBUTTONDOWN, OnMouseDown},
    {WM_MBUTTONDOWN, OnMouseDown},
    {WM_LBUTTONUP, OnMouseUp},
    {WM_RBUTTONUP, OnMouseUp},
    {WM_MBUTTONUP, OnMouseUp},
    {WM_NCLBUTTONUP, OnMouseUp},
    {WM_NCRBUTTONUP, OnMouseUp},
    {WM_NCMBUTTONUP, OnMouseUp},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_POINTERDOWN, OnPointer},
    {WM_POINTERUP, OnPointer},
    {WM_POINTERUPDATE, OnPointer},
    {WM_DEVICECHANGE, OnDeviceChange},
};

}  // namespace

intptr_t Window_Proc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    for (const MessageHandler& handler : kHandlers)
        if (handler.message == message) return handler.handle(window, message, wParam, lParam);
    return Window_DefProc(window, message, wParam, lParam);
}

intptr_t Window_DefProc(void* window, uint32_t message, uintptr_t wParam, intptr_t)
{
    // Each translation goes back through Window_Proc so the table's handlers see it. lParam is
    // ignored, and anything else returns 0.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) return Window_Proc(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (message == WM_SYSCHAR && wParam == VK_RETURN) return Window_Proc(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return Window_Proc(window, WM_CLOSE, 0, 0);
    return 0;
}

void Input_KeyDownMsg(int32_t key, bool repeat) { Input_SetKeyDown(key, repeat); }

void Input_KeyUpMsg(int32_t key) { Input_SetKeyUp(key); }

// Coordinates are read signed on both axes: a button pressed while the
// mouse is captured outside the window reports a position left of or
// above the client area, not one 65,536 pixels away.
void Window_MouseDown(uint32_t message, intptr_t lParam)
{
    const int32_t button = message == WM_RBUTTONDOWN ? MOUSE_RIGHT : message == WM_MBUTTONDOWN ? MOUSE_MIDDLE : MOUSE_LEFT;
    // captureCount counts held buttons, and the mouse is captured on the first press. Example:
    // left down (1, capture), right down (2), right up (1), left up (0, release).
    if (++GameWindow.captureCount == 1) SDLWindow_CaptureMouse(true);
    Input_MouseButtonDown(button, Message_LowSigned(lParam), Message_HighSigned(lParam));
}

void Window_MouseUp(uint32_t message, intptr_t lParam)
{
    int32_t button = MOUSE_LEFT;
    if (message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) button = MOUSE_RIGHT;
    else if (message == WM_MBUTTONUP || message == WM_NCMBUTTONUP) button = MOUSE_MIDDLE;
    // The count is checked before it is decremented. A release with the count already at 0 sets it
    // back to 0 rather than -1, and still releases the capture.
    if (GameWindow.captureCount-- <= 1) {
        GameWindow.captureCount = 0;
        SDLWindow_CaptureMouse(false);
    }
    Input_MouseButtonUp(button, Message_LowSigned(lParam), Message_HighSigned(lParam));
}

intptr_t Window_MouseWheel(uintptr_t wParam, intptr_t)
{
    const int32_t delta = LowWordSigned(wParam >> 16);
    // Positive deltas scroll up and negative ones down. The answer is 0 when the Input_Wheel call
    // reports true, and 1 when it reports false or the delta is zero.
    if (delta >= 1) return Input_WheelUp() ? 0 : 1;
    if (delta < 0) return Input_WheelDown() ? 0 : 1;
    return 1;
}
