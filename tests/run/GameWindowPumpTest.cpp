// The game window on the headless video driver, fed with SDL events through
// the pump: what the step sees of keys, text, buttons, the wheel, resizing,
// focus and closing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "run/InputTestSupport.h"
#include "runner/core/Thread.h"
#include "runner/platform/EventPump.h"
#include "runner/run/GamepadDevices.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/Window.h"
#include "runner/core/MainState.h"

namespace {

// Each test gets a fresh 320 x 240 game window, started input, a run marked as running and an
// empty SDL queue.
class GameWindowPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KeepVideoUp can fail fatally; the rest of the set-up is then skipped instead of making a
        // window without video.
        KeepVideoUp();
        if (HasFatalFailure()) return;
        Thread_MarkMain(true);
        ResetInputAndWindow();
        StartInput();
        Run_Running = 1;
        Run_QuitRequested = false;
        // The sizeable flag is what the creation test sees as SDL_WINDOW_RESIZABLE.
        GameHeader.infoFlags = WINDOW_FLAG_SHOW_CURSOR | WINDOW_FLAG_SIZEABLE;
        Window_Create(320, 240);
        ASSERT_NE(Window_GetSDLWindow(), nullptr);
        // Events queued by the window's creation are dropped so each test's frames see only the
        // events it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        // The window made the gamepad slots; a run's end would stop them.
        Gamepad_Stop();
        // The window goes before the queue is flushed, so events it queues while going are dropped
        // too.
        Window_Destroy();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputAndWindow();
        Run_Running = 0;
        Run_QuitRequested = false;
    }

    // ASSERT_EQ in a helper returns only from the helper; the test carries on but is marked
    // failed, with SDL's error in the message.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        // Each event carries the game window's id, as real input to that window would.
        event.key.windowID = SDLWindow_Id();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        Push(event);
    }
    static void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDLWindow_Id();
        // The event is zeroed and at most size - 1 bytes are copied, so the text stays terminated;
        // longer text is cut.
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        Push(event);
    }
    static void PushButton(Uint32 type, Uint8 button, Sint32 x, Sint32 y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDLWindow_Id();
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    static void PushWindowEvent(Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDLWindow_Id();
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        Push(event);
    }
    // One frame: the messages of the frame, then the step's latch and its
    // pause-event bookkeeping.
    static void Frame()
    {
        // Messages come first so that the latch in IO_Update sees this frame's events.
        EventPump_ProcessMessages();
        IO_Update();
        Pause_UpdateEvent();
    }
};

// The window is made hidden with OpenGL and resizable flags at the size passed to Window_Create.
TEST_F(GameWindowPumpTest, TheWindowIsMadeHiddenForTheGraphicsDevice)
{
    SDL_Window* window = Window_GetSDLWindow();
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_TRUE(GameWindow.created);
    EXPECT_EQ(GameWindow.style, WindowStyle_Overlapped);
    EXPECT_EQ(GameWindow.cursor, 0);
    EXPECT_EQ(GameWindow.resetCountdown, 0);  // the creation's own size is skipped
    // With the window up, the cursor's screen position can be read.
    EXPECT_TRUE(SDLWindow_CursorScreenPosition(&width, &height));
}

// A press and release within one frame must still be seen as both, while the key is no longer
// down; the generic and right Alt codes both report it, the left one does not.
TEST_F(GameWindowPumpTest, RightAltTappedWithinOneFrameIsPressedAndReleased)
{
    PushKey(SDL_KEYDOWN, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT);
    PushKey(SDL_KEYUP, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_NONE);
    Frame();
    for (int32_t key : {VK_MENU, VK_RMENU}) {
        EXPECT_TRUE(IO_KeyPressed(key)) << key;
        EXPECT_TRUE(IO_KeyReleased(key)) << key;
        EXPECT_FALSE(IO_KeyDown(key)) << key;
    }
    EXPECT_FALSE(IO_KeyPressed(VK_LMENU));
}

// The first key-down gives the generic and left Shift codes and 'D' as pressed.
TEST_F(GameWindowPumpTest, HeldKeyAcrossFramesWithAutoRepeat)
{
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, KMOD_LSHIFT);
    Frame();
    EXPECT_TRUE(IO_KeyPressed(VK_SHIFT) && IO_KeyPressed(VK_LSHIFT) && IO_KeyPressed('D'));
    // An auto-repeat key-down, marked by repeat 1, keeps the key down and current but is no new
    // press.
    PushKey(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, KMOD_LSHIFT, 1);
    Frame();
    EXPECT_TRUE(IO_KeyDown('D'));
    EXPECT_FALSE(IO_KeyPressed('D'));
    EXPECT_EQ(IO_GetCurrentKey(), 'D');
    PushKey(SDL_KEYUP, SDLK_d, SDL_SCANCODE_D, KMOD_LSHIFT);
    Frame();
    EXPECT_TRUE(IO_KeyReleased('D'));
    // Shift was never released, so the left code stays down and the right one never went down.
    EXPECT_TRUE(IO_KeyDown(VK_LSHIFT));
    EXPECT_FALSE(IO_KeyDown(VK_RSHIFT));
}

// The two escaped bytes make one character: the backspace removes both of them, since only 'h' is
// left before "y!" is appended.
TEST_F(GameWindowPumpTest, TypedTextAndTheEditingKeysReachTheKeyboardString)
{
    PushText("h\xC3\xA9");
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE);
    PushText("y!");
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "hy!");
    // Return is reported as last char 13 and escape as 27; neither adds to the string.
    EXPECT_EQ(IO_GetLastChar(), 13);
    EXPECT_TRUE(IO_KeyPressed(VK_RETURN));
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    Frame();
    EXPECT_EQ(IO_GetLastChar(), 27);
    EXPECT_STREQ(IO_GetKeyboardString(), "hy!");
}

// Motion, a left click, a middle press and one wheel notch arrive in one frame.
TEST_F(GameWindowPumpTest, ClickWithinOneFrameAndTheWheel)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDLWindow_Id();
    motion.motion.x = 40;
    motion.motion.y = 50;
    Push(motion);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 40, 50);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDLWindow_Id();
    wheel.wheel.y = -1;
    Push(wheel);
    Frame();
    EXPECT_TRUE(IO_ButtonPressed(MOUSE_LEFT, 0));
    EXPECT_TRUE(IO_ButtonReleased(MOUSE_LEFT, 0));
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 0));
    EXPECT_TRUE(IO_ButtonDown(MOUSE_MIDDLE, 0));
    // A wheel y of -1 counts as wheel down.
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_EQ(IO_Step.mouseX, 40);
    EXPECT_EQ(IO_Step.mouseY, 50);

    // With the flipped direction the sign is taken the other way, so -2 counts as wheel up.
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling
    Push(wheel);
    Frame();
    EXPECT_TRUE(IO_WheelUp(0));
    // The middle button is still held from the last frame, so it is down but not pressed again.
    EXPECT_FALSE(IO_ButtonPressed(MOUSE_MIDDLE, 0));
    EXPECT_TRUE(IO_ButtonDown(MOUSE_MIDDLE, 0));
}

// A size change stores the pending size, starts the display-reset countdown and updates the client
// width at once.
TEST_F(GameWindowPumpTest, ResizeAsksForADisplayReset)
{
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    Frame();
    EXPECT_EQ(GameWindow.pendingWidth, 500);
    EXPECT_EQ(GameWindow.pendingHeight, 400);
    EXPECT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
    EXPECT_EQ(GameWindow.clientWidth, 500);
    // Minimising is no resize.
    GameWindow.resetCountdown = 0;
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_EQ(GameWindow.resetCountdown, 0);
}

// Losing focus drops keys still held, so a key held across it never stays down, and registers the
// pause event.
TEST_F(GameWindowPumpTest, LosingFocusForgetsHeldKeysAndMarksThePause)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE);
    Frame();
    EXPECT_TRUE(GameWindow.focused);
    EXPECT_TRUE(IO_KeyDown(VK_LEFT));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(GameWindow.focused);
    EXPECT_TRUE(Pause_EventRegistered());
    EXPECT_FALSE(IO_KeyDown(VK_LEFT));
}

// A close request ends the run through the quit flags but leaves destroying the window to the
// caller.
TEST_F(GameWindowPumpTest, ClosingTheWindowEndsTheRunWithoutDestroyingIt)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Frame();
    EXPECT_TRUE(Run_QuitRequested);
    EXPECT_EQ(Run_Running, 0);
    EXPECT_NE(Window_GetSDLWindow(), nullptr);
    // The flag is cleared so the last check sees only the effect of the quit posted below.
    Run_QuitRequested = false;
    // A quit still queued when the window goes never reaches a later run.
    Window_PostQuit();
    Window_Destroy();
    EXPECT_EQ(Window_GetSDLWindow(), nullptr);
    EventPump_ProcessMessages();
    EXPECT_FALSE(Run_QuitRequested);
}

}  // namespace
