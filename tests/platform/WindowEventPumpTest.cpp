// The pump's translation of SDL events into window messages, the quit that
// stops it, and the game window it answers for.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <thread>
#include <vector>

#include "runner/core/Thread.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/Window.h"
#include "runner/platform/WindowMessages.h"

namespace {

// Video stays up for the rest of the process, with the GL library held
// once more than any window holds it: a driver unloaded at every window's
// end would leave its allocations without a module to name them by.
void KeepVideoUp()
{
    // A second call finds video already initialised and returns at once, so the GL library is
    // loaded only by the first SetUp of the process.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    // A failed ASSERT in a void helper only returns from the helper, which is why SetUp checks
    // HasFatalFailure before touching the pump.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
}

// One message as the window proc received it; the defaulted == lets a whole vector be compared
// against an expected list in one EXPECT_EQ.
struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Message&) const = default;
};
// Filled by RecordingProc and counted by the quit lambda, both captureless, so the results live in
// globals that SetUp resets before every test.
std::vector<Message> g_messages;
int g_quits = 0;

// Records every message in arrival order and answers 0 to each; the first argument is ignored.
intptr_t RecordingProc(void*, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_messages.push_back({message, wParam, lParam});
    return 0;
}

// Found by gtest in the same namespace, so failed comparisons print messages readably; the message
// id and lParam are printed in hex so their flag bits can be read off.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.message << ", " << std::dec << m.wParam << ", 0x" << std::hex << m.lParam << "}";
}

class WindowEventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeepVideoUp();
        if (HasFatalFailure()) return;
        // The test thread is marked as the main thread; OnlyTheMainThreadPumps relies on a pump
        // from any other thread delivering nothing.
        Thread_MarkMain(true);
        // Events left over from an earlier test are dropped, so each pump sees only what this test
        // pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        g_messages.clear();
        g_quits = 0;
        EventPump_SetWindowProc(RecordingProc);
        EventPump_SetQuitHandler([] { ++g_quits; });
    }
    void TearDown() override
    {
        EventPump_SetWindowProc(nullptr);
        EventPump_SetQuitHandler(nullptr);
        // Runs for every test, including those that made no window and the one that already
        // destroyed its own.
        SDLWindow_Destroy();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // SDL_PushEvent returns 1 when the event is queued; a failed ASSERT here leaves only this
    // helper, so the test goes on and fails at its expectation.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // A nonzero repeat marks an auto-repeated press, which the pump turns into KEY_PREVIOUS on a
    // WM_KEYDOWN.
    static void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        Push(event);
    }
    static std::vector<Message> Pump()
    {
        // Cleared first so the result holds only the messages delivered by this one
        // ProcessMessages call.
        g_messages.clear();
        EventPump_ProcessMessages();
        return g_messages;
    }
};

// A release carries both bits: the key was down before, and this message is a transition.
constexpr intptr_t kUp = KEY_PREVIOUS | KEY_TRANSITION;

TEST_F(WindowEventPumpTest, KeysBecomeKeyMessagesWithTheirCharacters)
{
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1);
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    // Right shift becomes plain VK_SHIFT; which shift it was survives only in the scan-code field,
    // SCAN_RSHIFT moved up by KEY_SCAN_SHIFT.
    PushKey(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    // Return and Backspace each add a WM_CHAR after their key-down: 13 for Return, and 127 for
    // Backspace while left Control is held.
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL);
    // Right Control becomes VK_CONTROL marked with KEY_EXTENDED, which right shift does not get.
    PushKey(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
    PushKey(SDL_KEYDOWN, SDLK_EJECT, SDL_SCANCODE_EJECT, KMOD_NONE);  // no virtual key: nothing
    // Every lParam carries 1; the auto-repeated A differs from the first press only by
    // KEY_PREVIOUS, and the eject key adds no entry.
    const std::vector<Message> expected = {
        {WM_KEYDOWN, 'A', 1},
        {WM_KEYDOWN, 'A', 1 | KEY_PREVIOUS},
        {WM_KEYUP, 'A', 1 | kUp},
        {WM_KEYDOWN, VK_SHIFT, 1 | (intptr_t{SCAN_RSHIFT} << KEY_SCAN_SHIFT)},
        {WM_KEYDOWN, VK_RETURN, 1},
        {WM_CHAR, 13, 1},
        {WM_KEYDOWN, VK_BACK, 1},
        {WM_CHAR, 127, 1},
        {WM_KEYDOWN, VK_CONTROL, 1 | KEY_EXTENDED},
    };
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowEventPumpTest, AltMakesSystemKeysAndSystemCharacters)
{
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // text.text.text is SDL's fixed array of UTF-8 bytes; this one event is pushed three times
    // below, each push becoming one character message.
    std::strcpy(text.text.text, "x");
    Push(text);
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
    // F10 alone is a system key, but with no Alt held its lParam has no KEY_CONTEXT.
    PushKey(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE);
    // AltGr (Control with Alt, or the right Alt alone) types ordinary
    // characters.
    PushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL);
    Push(text);
    // Control with right Alt gave WM_KEYDOWN and WM_CHAR; right Alt alone gives WM_SYSKEYDOWN, yet
    // its text still arrives as WM_CHAR.
    PushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT);
    Push(text);
    // While left Alt is down every key-down is WM_SYSKEYDOWN with KEY_CONTEXT and all text,
    // Return's 13 included, is WM_SYSCHAR; the Alt release is WM_SYSKEYUP without KEY_CONTEXT,
    // since no modifier remains.
    const std::vector<Message> expected = {
        {WM_SYSKEYDOWN, VK_MENU, 1 | KEY_CONTEXT},
        {WM_SYSKEYDOWN, VK_F4, 1 | KEY_CONTEXT},
        {WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_CONTEXT},
        {WM_SYSCHAR, 13, 1},
        {WM_SYSCHAR, 'x', 1},
        {WM_SYSKEYUP, VK_MENU, 1 | kUp},
        {WM_SYSKEYDOWN, VK_F10, 1},
        {WM_KEYDOWN, 'Q', 1 | KEY_CONTEXT},
        {WM_CHAR, 'x', 1},
        {WM_SYSKEYDOWN, 'Q', 1 | KEY_CONTEXT},
        {WM_CHAR, 'x', 1},
    };
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowEventPumpTest, TextBecomesOneCharacterPerCodePoint)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xE2\x82\xAC\xF0\x9D\x84\x9E\xFF");
    Push(text);
    // Each code point the text decodes to is one WM_CHAR, 0x1D11E included though it needs more
    // than 16 bits, and the final 0xFF byte yields nothing.
    const std::vector<Message> expected = {{WM_CHAR, 'a', 1}, {WM_CHAR, 0x20AC, 1}, {WM_CHAR, 0x1D11E, 1}};
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowEventPumpTest, MouseAndWheel)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 12;
    event.motion.y = -3;
    Push(event);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 7;
    event.button.y = 8;
    Push(event);
    // Only the type changes, so the release keeps the right button and the position (7, 8).
    event.type = SDL_MOUSEBUTTONUP;
    Push(event);
    event.button.button = SDL_BUTTON_X1;  // not a button of the game
    Push(event);
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 2;
    Push(event);
    event.wheel.y = 0;  // sideways only
    event.wheel.x = 1;
    Push(event);
    const std::vector<Message> messages = Pump();
    // Four messages: the X1 release and the sideways-only wheel produce none; asserting the size
    // first keeps the indexing below in range.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], (Message{WM_MOUSEMOVE, 0, Message_PackPoint(12, -3)}));
    EXPECT_EQ(messages[1], (Message{WM_RBUTTONDOWN, 0, Message_PackPoint(7, 8)}));
    EXPECT_EQ(messages[2], (Message{WM_RBUTTONUP, 0, Message_PackPoint(7, 8)}));
    EXPECT_EQ(messages[3].message, WM_MOUSEWHEEL);
    // The wheel delta is the signed high word of wParam: y = 2 gives 2 × 120 = 240.
    EXPECT_EQ(static_cast<int16_t>(messages[3].wParam >> 16), 240);
}

TEST_F(WindowEventPumpTest, WindowEventsInTheOrderADesktopSendsThem)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // One event is reused with only the kind changed; its window id stays 0 and no game window
    // exists, yet all of these still reach the proc.
    for (Uint8 kind : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_ENTER,
                       SDL_WINDOWEVENT_CLOSE}) {
        event.window.event = kind;
        Push(event);
    }
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 300;
    event.window.data2 = 200;
    Push(event);
    event = SDL_Event{};
    event.type = SDL_JOYDEVICEADDED;
    Push(event);
    // Gaining focus expands to four messages and losing it to four in another order; entering
    // becomes WM_SETCURSOR with HTCLIENT, a size change WM_SIZE with the new size packed into
    // lParam, and an added joystick WM_DEVICECHANGE.
    const std::vector<Message> expected = {
        {WM_ACTIVATEAPP, 1, 0},          {WM_NCACTIVATE, 1, 0},
        {WM_ACTIVATE, WA_ACTIVE, 0},     {WM_SETFOCUS, 0, 0},
        {WM_NCACTIVATE, 0, 0},           {WM_ACTIVATE, WA_INACTIVE, 0},
        {WM_ACTIVATEAPP, 0, 0},          {WM_KILLFOCUS, 0, 0},
        {WM_SETCURSOR, 0, HTCLIENT},     {WM_CLOSE, 0, 0},
        {WM_SIZE, SIZE_RESTORED, Message_PackPoint(300, 200)},
        {WM_DEVICECHANGE, 0, 0},
    };
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowEventPumpTest, EventsOfOtherWindowsAreNotOurs)
{
    // A window is made, hidden as the next line checks, so that events can carry an id that is or
    // is not its own.
    ASSERT_NE(SDLWindow_Create("pump", 0, 0, 64, 48, false, false), nullptr) << SDLWindow_LastError();
    EXPECT_NE(SDL_GetWindowFlags(Window_GetSDLWindow()) & SDL_WINDOW_HIDDEN, 0u);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    // An id 100 past the game window's belongs to no window of ours, so this close is dropped; the
    // matching one below becomes the single WM_CLOSE.
    event.window.windowID = SDLWindow_Id() + 100;
    Push(event);
    event.window.windowID = SDLWindow_Id();
    Push(event);
    EXPECT_EQ(Pump(), (std::vector<Message>{{WM_CLOSE, 0, 0}}));
    SDLWindow_Destroy();
    // After destruction the handle is null, so TearDown's second SDLWindow_Destroy finds no
    // window.
    EXPECT_EQ(Window_GetSDLWindow(), nullptr);
}

TEST_F(WindowEventPumpTest, AQuitStopsThePumpAndLeavesTheRestQueued)
{
    PushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
    EventPump_PostQuit();
    PushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_NONE);
    g_messages.clear();
    // true reports that a quit was seen; the handler ran once and only B, queued before the quit,
    // was delivered.
    EXPECT_TRUE(EventPump_ProcessMessages());
    EXPECT_EQ(g_quits, 1);
    EXPECT_EQ(g_messages, (std::vector<Message>{{WM_KEYDOWN, 'B', 1}}));
    EXPECT_EQ(Pump(), (std::vector<Message>{{WM_KEYDOWN, 'C', 1}}));

    // A quit dropped with its window is never seen.
    EventPump_PostQuit();
    // The discarded quit leaves ProcessMessages returning false and the handler uncalled, so
    // g_quits stays at 1.
    EventPump_DiscardQuit();
    EXPECT_FALSE(EventPump_ProcessMessages());
    EXPECT_EQ(g_quits, 1);
}

TEST_F(WindowEventPumpTest, OnlyTheMainThreadPumps)
{
    PushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
    // Pumping from a thread not marked main delivers nothing and leaves B queued.
    std::thread other([] { EventPump_ProcessMessages(); });
    other.join();
    // Pump clears the record first, so B appearing here shows the other thread left it in the
    // queue.
    EXPECT_EQ(Pump(), (std::vector<Message>{{WM_KEYDOWN, 'B', 1}}));
}

}  // namespace
