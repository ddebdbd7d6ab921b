/*
 * Turns each event taken from SDL's queue into the desktop window messages it stands for, and
 * hands them one at a time to the procedure set by EventPump_SetWindowProc.
 * EventPump_ProcessMessages polls on the main thread and passes each event to Dispatch. Dispatch
 * takes the game's own posted keys first, offers the rest to the dialog handler, and then routes
 * by type to the key, text, finger, mouse and window translators. Those translators share the
 * latest key modifiers and the table of held fingers. The event types for posted quits and keys
 * are registered on first use.
 */
#include "runner/platform/EventPump.h"

#include <SDL.h>

#include "runner/core/Thread.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/Window.h"

namespace {

// Null until it is set; Send then drops every message.
WindowProcFn g_proc = nullptr;
void (*g_onQuit)() = nullptr;
DialogEventHandler g_dialogEvents = nullptr;
// Zero means not yet registered. QuitEventType and KeyEventType register on their first call, so
// both types stay the same for the rest of the run.
Uint32 g_quitEvent = 0;
Uint32 g_keyEvent = 0;
// The finger that holds each pointing device (0 the mouse, 1-9 touches).
struct HeldFinger {
    bool held = false;
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
};
constexpr int kPointingDevices = 10;
// Indexed by device number; a slot is free while held is false.
HeldFinger g_fingers[kPointingDevices];
// A flag above the low byte, which carries the virtual key, so one user-event code holds both the
// key and whether it went down.
constexpr Sint32 kPostedKeyDown = 0x10000;
// The modifiers of the latest key event: typed text that arrives while
// Alt is held is a system character.
Uint16 g_modifiers = 0;

Uint32 QuitEventType()
{
    if (g_quitEvent == 0) {
        // SDL_RegisterEvents answers (Uint32)-1 when no user types are left. Quits then fall back
        // to SDL_USEREVENT and posted keys to the next type, so the two stay apart.
        const Uint32 type = SDL_RegisterEvents(1);
        g_quitEvent = type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
    }
    return g_quitEvent;
}

Uint32 KeyEventType()
{
    if (g_keyEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        g_keyEvent = type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT + 1) : type;
    }
    return g_keyEvent;
}

void Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (g_proc != nullptr) g_proc(Window_GetSDLWindow(), message, wParam, lParam);
}

bool ForOurWindow(Uint32 windowId)
{
    // A zero on either side is accepted, so nothing is filtered before our window's id is known or
    // for an event that names no window.
    const uint32_t ours = SDLWindow_Id();
    return ours == 0 || windowId == 0 || windowId == ours;
}

// Alt without Control makes system keys; AltGr, reported as Control with
// Alt, does not.
bool AltHeld(Uint16 modifiers) { return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_CTRL) == 0; }
// Typed text is a system character only under the left Alt: layouts that
// report AltGr as the right Alt alone type their characters with it.
bool TextAltHeld(Uint16 modifiers) { return (modifiers & KMOD_LALT) != 0 && (modifiers & KMOD_CTRL) == 0; }

// The character messages that a key-down gives besides typed text.
struct KeyCharacter {
    int32_t virtualKey;
    int32_t character;
    int32_t withControl;  // 0: none
};
constexpr KeyCharacter kKeyCharacters[] = {
    {VK_BACK, 8, 127},
    {VK_TAB, 9, 0},
    {VK_RETURN, 13, 10},
    {VK_ESCAPE, 27, 27},
};

void SendKeyCharacter(int32_t virtualKey, Uint16 modifiers)
{
    // Example: Control+Backspace gives character 127, Control+Enter gives 10, Control+Tab gives
    // none because its Control entry is 0, and Escape gives 27 either way. Keys outside the table
    // give no character.
    for (const KeyCharacter& key : kKeyCharacters) {
        if (key.virtualKey != virtualKey) continue;
        const int32_t character = (modifiers & KMOD_CTRL) != 0 ? key.withControl : key.character;
        if (character != 0) Send(AltHeld(modifiers) ? WM_SYSCHAR : WM_CHAR, static_cast<uintptr_t>(character), 1);
        return;
    }
}

void OnKey(const SDL_KeyboardEvent& event)
{
    if (!ForOurWindow(event.windowID)) return;
    const Uint16 modifiers = event.keysym.mod;
    // Stored before the key is looked up, so even a key that maps to nothing updates what OnText
    // sees for the text that follows.
    g_modifiers = modifiers;
    const KeyMessage key = KeyMap_FromSDL(event.keysym.sym, event.keysym.scancode, modifiers);
    if (key.virtualKey == VK_NONE) return;
    const bool down = event.type == SDL_KEYDOWN;
    // Alt and F10 themselves always give the system variants, even when Alt is not yet among the
    // modifiers.
    const bool system = key.virtualKey == VK_MENU || key.virtualKey == VK_F10 || AltHeld(modifiers);
    intptr_t lParam = 1 | static_cast<intptr_t>(key.scanCode << KEY_SCAN_SHIFT);
    if (key.extended) lParam |= KEY_EXTENDED;
    // Any Alt, AltGr included, sets the context bit, though only Alt without Control makes the
    // message a system one.
    if ((modifiers & KMOD_ALT) != 0) lParam |= KEY_CONTEXT;
    // A release is marked as previously down and in transition; an auto-repeat is marked only as
    // previously down.
    if (!down) lParam |= KEY_PREVIOUS | KEY_TRANSITION;
    else if (event.repeat != 0) lParam |= KEY_PREVIOUS;
    const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Send(message, static_cast<uintptr_t>(key.virtualKey), lParam);
    if (down) SendKeyCharacter(key.virtualKey, modifiers);
}

// One code point of UTF-8 text; a malformed byte is skipped.
bool NextCodePoint(const unsigned char*& p, int32_t* code)
{
    while (*p != 0) {
        const unsigned char lead = *p;
        // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. Any other byte, such as a stray continuation byte, has length 0 and is
        // skipped.
        int32_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0) { ++p; continue; }
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. Example: C3 A9 gives 3 from the lead, then (3 << 6) | 0x29 = 0xE9.
        int32_t value = length == 1 ? lead : lead & (0x7F >> length);
        int32_t i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i) value = (value << 6) | (p[i] & 0x3F);
        // A sequence broken by a non-continuation byte drops only its lead byte, so the next pass
        // restarts at the byte that broke it.
        if (i < length) { ++p; continue; }
        p += length;
        *code = value;
        return true;
    }
    return false;
}

void OnText(const SDL_TextInputEvent& event)
{
    if (!ForOurWindow(event.windowID)) return;
    // SDL's text events carry no modifiers, so the ones from the latest key event decide.
    const uint32_t message = TextAltHeld(g_modifiers) ? WM_SYSCHAR : WM_CHAR;
    const auto* p = reinterpret_cast<const unsigned char*>(event.text);
    int32_t code = 0;
    while (NextCodePoint(p, &code)) Send(message, static_cast<uintptr_t>(code), 1);
}

struct ButtonMessages {
    Uint8 button;
    uint32_t down;
    uint32_t up;
};
constexpr ButtonMessages kButtons[] = {
    {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

void OnButton(const SDL_MouseButtonEvent& event)
{
    // Presses that SDL makes up from touches are dropped, since OnFinger sends fingers itself.
    // Buttons outside kButtons send nothing.
    if (!ForOurWindow(event.windowID) || event.which == SDL_TOUCH_MOUSEID) return;
    for (const ButtonMessages& button : kButtons) {
        if (button.button != event.button) continue;
        Send(event.type == SDL_MOUSEBUTTONDOWN ? button.down : button.up, 0, Message_PackPoint(event.x, event.y));
        return;
    }
}

void OnWheel(const SDL_MouseWheelEvent& event)
{
    if (!ForOurWindow(event.windowID) || event.y == 0) return;
    int32_t notches = event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    int x = 0, y = 0;
    // The point is SDL's global mouse state, not a position within the window.
    SDL_GetGlobalMouseState(&x, &y);
    // The signed notch count times WHEEL_DELTA is kept as 16 bits in the high half of wParam.
    // Example: one notch up gives 120 << 16; one notch down gives 0xFF88 << 16, which reads as
    // -120.
    const auto delta = static_cast<uint32_t>(notches * WHEEL_DELTA) & 0xFFFF;
    Send(WM_MOUSEWHEEL, static_cast<uintptr_t>(delta << 16), Message_PackPoint(x, y));
}

int FingerDevice(const SDL_TouchFingerEvent& event)
{
    // Only held slots match, so a finger whose down was refused is never found, and its moves and
    // release are ignored.
    for (int device = 0; device < kPointingDevices; ++device)
        if (g_fingers[device].held && g_fingers[device].touch == event.touchId && g_fingers[device].finger == event.fingerId)
            return device;
    return -1;
}

// SDL gives finger positions as fractions of the window.
intptr_t FingerPoint(const SDL_TouchFingerEvent& event)
{
    int width = 0, height = 0;
    SDLWindow_Size(Window_GetSDLWindow(), &width, &height);
    // Example: x 0.5 on a window 800 wide gives 400; fractions are truncated toward zero.
    return Message_PackPoint(static_cast<int32_t>(event.x * static_cast<float>(width)),
                             static_cast<int32_t>(event.y * static_cast<float>(height)));
}

void OnFinger(const SDL_TouchFingerEvent& event)
{
    if (!ForOurWindow(event.windowID)) return;
    const intptr_t point = FingerPoint(event);
    int device = FingerDevice(event);
    if (event.type == SDL_FINGERDOWN) {
        if (device >= 0) return;
        // The lowest free slot is taken. Example: A down takes 0 (the mouse), B takes 1, A lifts,
        // and C then takes 0 and becomes the mouse while B is still down.
        for (int d = 0; d < kPointingDevices && device < 0; ++d)
            if (!g_fingers[d].held) device = d;
        if (device < 0) return;  // ten fingers already down
        g_fingers[device] = HeldFinger{true, event.touchId, event.fingerId};
        if (device == 0) {
            // The move comes first, so the procedure knows where the button goes down.
            Send(WM_MOUSEMOVE, 0, point);
            Send(WM_LBUTTONDOWN, 0, point);
        } else {
            Send(WM_POINTERDOWN, static_cast<uintptr_t>(device), point);
        }
        return;
    }
    if (device < 0) return;
    const bool up = event.type == SDL_FINGERUP;
    // Freed on release, so the next finger down can take this device.
    if (up) g_fingers[device].held = false;
    if (device == 0) {
        Send(WM_MOUSEMOVE, 0, point);
        if (up) Send(WM_LBUTTONUP, 0, point);
    } else {
        Send(up ? WM_POINTERUP : WM_POINTERUPDATE, static_cast<uintptr_t>(device), point);
    }
}

void SendSize(uintptr_t type, int32_t width, int32_t height)
{
    Send(WM_SIZE, type, Message_PackPoint(width, height));
}

void SendCurrentSize(uintptr_t type)
{
    int width = 0, height = 0;
    SDLWindow_Size(Window_GetSDLWindow(), &width, &height);
    SendSize(type, width, height);
}

bool Maximised()
{
    SDL_Window* window = Window_GetSDLWindow();
    // Without a window, sizes are reported as restored.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// The order a desktop sends: on gaining, application, caption, window,
// focus; on losing, caption, window, application, focus. A window that
// loses the focus to another program is deactivated in favour of no
// window of ours.
void SendActivation(bool active)
{
    if (active) {
        Send(WM_ACTIVATEAPP, 1, 0);
        Send(WM_NCACTIVATE, 1, 0);
        Send(WM_ACTIVATE, WA_ACTIVE, 0);
        Send(WM_SETFOCUS, 0, 0);
    } else {
        // Cleared so that an Alt held before the switch does not make text typed after returning a
        // system character.
        g_modifiers = 0;
        Send(WM_NCACTIVATE, 0, 0);
        Send(WM_ACTIVATE, WA_INACTIVE, 0);
        Send(WM_ACTIVATEAPP, 0, 0);
        Send(WM_KILLFOCUS, 0, 0);
    }
}

void OnWindowEvent(const SDL_WindowEvent& event)
{
    if (!ForOurWindow(event.windowID)) return;
    // The window layer's size is refreshed on every window event of ours, before any size is sent.
    SDLWindow_RefreshSize();
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = event.data1, height = event.data2;
        // SDL's new size passes through SDLWindow_ServerSize before it is sent.
        SDLWindow_ServerSize(&width, &height);
        SendSize(Maximised() ? SIZE_MAXIMIZED : SIZE_RESTORED, width, height);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: SendSize(SIZE_MINIMIZED, 0, 0); break;
    case SDL_WINDOWEVENT_MAXIMIZED: SendCurrentSize(SIZE_MAXIMIZED); break;
    case SDL_WINDOWEVENT_RESTORED: SendCurrentSize(SIZE_RESTORED); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: SendActivation(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SendActivation(false); break;
    case SDL_WINDOWEVENT_ENTER: Send(WM_SETCURSOR, 0, HTCLIENT); break;
    case SDL_WINDOWEVENT_CLOSE: Send(WM_CLOSE, 0, 0); break;
    default: break;
    }
}

// A key the game pressed itself arrives as the player's would.
void OnPostedKey(const SDL_UserEvent& event)
{
    // Only the low byte carries the key. Posted keys have no scan code or extended bit, and are
    // never system keys.
    const bool down = (event.code & kPostedKeyDown) != 0;
    const auto virtualKey = static_cast<uintptr_t>(event.code & 0xFF);
    const intptr_t lParam = down ? 1 : (1 | KEY_PREVIOUS | KEY_TRANSITION);
    Send(down ? WM_KEYDOWN : WM_KEYUP, virtualKey, lParam);
}

void Dispatch(const SDL_Event& event)
{
    // Checked before the dialog handler, so posted keys reach the procedure even while a dialog
    // window is open.
    if (event.type == KeyEventType()) {
        OnPostedKey(event.user);
        return;
    }
    // An open modeless dialog window of ours takes its own events.
    if (g_dialogEvents != nullptr && g_dialogEvents(event)) return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(event.key); break;
    case SDL_TEXTINPUT: OnText(event.text); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: OnFinger(event.tfinger); break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        if (ForOurWindow(event.motion.windowID)) Send(WM_MOUSEMOVE, 0, Message_PackPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButton(event.button); break;
    case SDL_MOUSEWHEEL: OnWheel(event.wheel); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    case SDL_QUIT: Send(WM_CLOSE, 0, 0); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    // One bare device-change message; which device changed is not passed on.
    case SDL_CONTROLLERDEVICEREMOVED: Send(WM_DEVICECHANGE, 0, 0); break;
    default: break;
    }
}

}  // namespace

void EventPump_SetWindowProc(WindowProcFn proc) { g_proc = proc; }

void EventPump_SetQuitHandler(void (*onQuit)()) { g_onQuit = onQuit; }

void EventPump_SetDialogHandler(DialogEventHandler handler) { g_dialogEvents = handler; }

bool EventPump_DialogHandlerGiven() { return g_dialogEvents != nullptr; }

void EventPump_PostQuit()
{
    SDL_Event event{};
    event.type = QuitEventType();
    SDL_PushEvent(&event);
}

void EventPump_PostKey(int32_t virtualKey, bool down)
{
    // Before SDL's event system is set up, the key is dropped.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event{};
    event.type = KeyEventType();
    event.user.code = (virtualKey & 0xFF) | (down ? kPostedKeyDown : 0);
    SDL_PushEvent(&event);
}

void EventPump_DiscardQuit()
{
    // Only quits are flushed; every other waiting event stays queued.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_FlushEvent(QuitEventType());
}

bool EventPump_ProcessMessages()
{
    if (!Thread_IsMain() || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    // The pump runs until the queue is empty, so that a quit posted while a
    // message is handled is met in the same pump; SDL's end-of-poll marker
    // would stop it one event early and leave the marker for the next pump.
    if (SDL_GetHintBoolean(SDL_HINT_POLL_SENTINEL, SDL_TRUE)) SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    // Touches are turned into mouse messages here, for the first finger only.
    if (SDL_GetHintBoolean(SDL_HINT_TOUCH_MOUSE_EVENTS, SDL_TRUE)) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    const Uint32 quitType = QuitEventType();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // The handler runs, and the pump returns true at once; the events behind the quit wait for
        // the next pump.
        if (event.type == quitType) {
            if (g_onQuit != nullptr) g_onQuit();
            return true;
        }
        Dispatch(event);
    }
    return false;
}

void ProcessMessages()
{
    // The pump's answer is dropped, so a caller cannot tell that a quit was met.
    if (Thread_IsMain())
        EventPump_ProcessMessages();
}
