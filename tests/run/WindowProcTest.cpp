// The game window's procedure, message by message: the keys it marks, the
// size and activation state it keeps, the quit it posts, and the fitting
// of the window to the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include "run/InputTestSupport.h"
#include "runner/core/Thread.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/WindowMessages.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/WindowProc.h"

namespace {

// Counts calls of the quit handler that SetUp installs on the event pump.
int g_quits = 0;

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeepVideoUp();
        if (HasFatalFailure()) return;
        // The test thread is marked as the main one and input is started before any message is
        // sent. skipNextSize is cleared so that the first WM_SIZE counts.
        Thread_MarkMain(true);
        ResetInputAndWindow();
        StartInput();
        g_quits = 0;
        Run_LaunchedByGame = false;
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
        EventPump_SetWindowProc(Window_Proc);
        EventPump_SetQuitHandler([] { ++g_quits; });
        GameWindow.created = true;
        GameWindow.skipNextSize = false;
    }
    void TearDown() override
    {
        Run_LaunchedByGame = false;
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
        // The window procedure and the quit handler are unhooked, and queued events are flushed,
        // so no test sees another's posts.
        EventPump_SetWindowProc(nullptr);
        EventPump_SetQuitHandler(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputAndWindow();
    }

    // Calls the window procedure directly with a null window handle and returns its result,
    // bypassing the event pump.
    static intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return Window_Proc(nullptr, message, wParam, lParam);
    }
    // Builds a key message lParam: a repeat count of 1 in the low bits, the scan code at
    // KEY_SCAN_SHIFT, and the extended flag. A key-up also sets the previous-state and transition
    // flags.
    static intptr_t KeyParam(bool extended, uint32_t scan = 0, bool up = false)
    {
        intptr_t lParam = 1 | static_cast<intptr_t>(scan << KEY_SCAN_SHIFT);
        if (extended) lParam |= KEY_EXTENDED;
        if (up) lParam |= KEY_PREVIOUS | KEY_TRANSITION;
        return lParam;
    }
    static void Pump() { EventPump_ProcessMessages(); }
};

TEST_F(WindowProcTest, ModifierKeysMarkTheGenericAndTheSideKey)
{
    const struct {
        int32_t key;
        bool extended;
        uint32_t scan;
        int32_t side;
        int32_t other;
    } cases[] = {
        {VK_MENU, true, 0, VK_RMENU, VK_LMENU},
        {VK_MENU, false, 0, VK_LMENU, VK_RMENU},
        {VK_CONTROL, true, 0, VK_RCONTROL, VK_LCONTROL},
        {VK_CONTROL, false, 0, VK_LCONTROL, VK_RCONTROL},
        {VK_SHIFT, false, SCAN_RSHIFT, VK_RSHIFT, VK_LSHIFT},
        {VK_SHIFT, false, SCAN_LSHIFT, VK_LSHIFT, VK_RSHIFT},
    };
    for (const auto& c : cases) {
        IO_Clear();
        const uint32_t down = c.key == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
        const uint32_t up = c.key == VK_MENU ? WM_SYSKEYUP : WM_KEYUP;
        EXPECT_EQ(Send(down, c.key, KeyParam(c.extended, c.scan)), 0);
        // IO_Update turns what the message marked into this step's pressed, down and released
        // state.
        IO_Update();
        EXPECT_TRUE(IO_KeyPressed(c.key) && IO_KeyDown(c.key)) << c.key;
        EXPECT_TRUE(IO_KeyPressed(c.side) && IO_KeyDown(c.side)) << c.side;
        EXPECT_FALSE(IO_KeyDown(c.other)) << c.other;
        // The current key is the generic one, not the side key, and it goes back to 0 on release.
        EXPECT_EQ(IO_GetCurrentKey(), c.key);
        Send(up, c.key, KeyParam(c.extended, c.scan, true));
        IO_Update();
        EXPECT_TRUE(IO_KeyReleased(c.key) && IO_KeyReleased(c.side)) << c.side;
        EXPECT_FALSE(IO_KeyDown(c.key) || IO_KeyDown(c.side)) << c.side;
        EXPECT_EQ(IO_GetCurrentKey(), 0);
    }
}

TEST_F(WindowProcTest, AutoRepeatDoesNotPressAgain)
{
    Send(WM_KEYDOWN, 'X', KeyParam(false));
    IO_Update();
    // KEY_PREVIOUS marks the key as already down, so this message keeps X down without pressing it
    // again.
    Send(WM_KEYDOWN, 'X', KeyParam(false) | KEY_PREVIOUS);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('X'));
    EXPECT_FALSE(IO_KeyPressed('X'));
}

TEST_F(WindowProcTest, AltF4ClosesUnlessAnotherGameStartedThisOne)
{
    // KEY_CONTEXT marks Alt as held. The quit is posted and runs only when the pump processes
    // messages, and F4 is never marked down.
    Send(WM_SYSKEYDOWN, VK_F4, KeyParam(false) | KEY_CONTEXT);
    Pump();
    IO_Update();
    EXPECT_EQ(g_quits, 1);
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_NONE);
    EXPECT_FALSE(IO_KeyDown(VK_F4));

    // With the game launched by another game, Alt+F4 posts no quit. The room change ends this game
    // instead, and F4 reaches the game as a press.
    Run_LaunchedByGame = true;
    Send(WM_SYSKEYDOWN, VK_F4, KeyParam(false) | KEY_CONTEXT);
    Pump();
    IO_Update();
    EXPECT_EQ(g_quits, 1);
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_END_GAME);  // the game ends instead
    EXPECT_TRUE(IO_KeyPressed(VK_F4));
}

TEST_F(WindowProcTest, CloseAndDestroyPostTheQuitThatEndsThePump)
{
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_EQ(g_quits, 0);  // only when the pump reaches it
    EXPECT_TRUE(EventPump_ProcessMessages());
    EXPECT_EQ(g_quits, 1);
    Send(WM_DESTROY);
    Pump();
    EXPECT_EQ(g_quits, 2);
    // After the quit from WM_DESTROY has been handled, the pump reports false.
    EXPECT_FALSE(EventPump_ProcessMessages());
}

TEST_F(WindowProcTest, SizeMessagesSetThePendingSizeAndTheResetCountdown)
{
    // The first WM_SIZE after creation is skipped and clears the skip, so the maximise that
    // follows is the first size counted.
    GameWindow.skipNextSize = true;
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(640, 480));  // the creation's own
    EXPECT_EQ(GameWindow.resetCountdown, 0);
    EXPECT_FALSE(GameWindow.windowChanged);

    Send(WM_SIZE, SIZE_MAXIMIZED, Message_PackPoint(800, 600));
    EXPECT_EQ(GameWindow.pendingWidth, 800);
    EXPECT_EQ(GameWindow.pendingHeight, 600);
    EXPECT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
    EXPECT_TRUE(GameWindow.windowChanged);

    // A zero width leaves both pending sizes at -1.
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(0, 600));
    EXPECT_EQ(GameWindow.pendingWidth, -1);
    EXPECT_EQ(GameWindow.pendingHeight, -1);

    GameWindow.resetCountdown = 0;
    // A restore that follows a minimise while full screen starts no reset.
    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    GameWindow.fullscreen = true;
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(320, 200));
    GameWindow.fullscreen = false;
    EXPECT_EQ(GameWindow.resetCountdown, 0);
}

TEST_F(WindowProcTest, DraggingTheFrameResetsOnceWhenTheDragEnds)
{
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(640, 480));
    GameWindow.resetCountdown = 0;
    // While a frame drag is in progress, the sizes are only recorded. The end of the drag takes
    // the last one, 720 by 510, and starts a single countdown.
    EXPECT_EQ(Send(WM_SIZING), 0);
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(700, 500));
    Send(WM_SIZE, SIZE_RESTORED, Message_PackPoint(720, 510));
    EXPECT_EQ(GameWindow.resetCountdown, 0);
    EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
    EXPECT_EQ(GameWindow.pendingWidth, 720);
    EXPECT_EQ(GameWindow.pendingHeight, 510);
    EXPECT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
    EXPECT_FALSE(GameWindow.sizing);
    // A move that was no resize changes nothing.
    GameWindow.resetCountdown = 0;
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(GameWindow.resetCountdown, 0);
}

TEST_F(WindowProcTest, SizeLimitsAddTheFrameOfTheirAxis)
{
    GameWindow.clientWidth = 640;
    GameWindow.clientHeight = 480;
    GameWindow.windowWidth = 656;
    GameWindow.windowHeight = 519;
    GameWindow.maxWidth = 800;
    GameWindow.maxHeight = 600;
    GameWindow.minHeight = 0;  // not applied
    WindowTrackLimits limits = {1, 2, 3, 4};
    // The frame adds 656 - 640 = 16 to the width and 519 - 480 = 39 to the height, so the max
    // limits become 816 and 639. The min limits keep what was passed in.
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits));
    EXPECT_EQ(limits.minTrackWidth, 1);
    EXPECT_EQ(limits.minTrackHeight, 2);
    EXPECT_EQ(limits.maxTrackWidth, 816);
    EXPECT_EQ(limits.maxTrackHeight, 639);
}

TEST_F(WindowProcTest, LosingTheApplicationClearsKeysAndMouseAndMarksPause)
{
    Send(WM_KEYDOWN, 'W', KeyParam(false));
    Send(WM_LBUTTONDOWN, 0, Message_PackPoint(3, 4));
    IO_Update();
    // Deactivation towards a window named in lParam registers no pause. A deactivation with lParam
    // 0 registers it for only one Pause_UpdateEvent.
    Send(WM_ACTIVATE, WA_INACTIVE, 1234);  // to another window of ours
    Pause_UpdateEvent();
    EXPECT_FALSE(Pause_EventRegistered());
    Send(WM_ACTIVATE, WA_INACTIVE, 0);
    Pause_UpdateEvent();
    EXPECT_TRUE(Pause_EventRegistered());  // for the next step only
    Pause_UpdateEvent();
    EXPECT_FALSE(Pause_EventRegistered());
    // Losing the application clears focus, held keys and mouse buttons at once, and W is still not
    // down after the next update.
    Send(WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(GameWindow.focused);
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 0));
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('W'));

    Send(WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(GameWindow.focused);
    Send(WM_KILLFOCUS);
    EXPECT_FALSE(GameWindow.focused);
    Send(WM_NCACTIVATE, 1, 0);
    EXPECT_TRUE(GameWindow.focused);
}

TEST_F(WindowProcTest, FullScreenAskedButNotInEffectResetsTheDisplay)
{
    GameWindow.fullscreenRequested = true;
    // stdout is captured so the test can check that the reset is reported when full screen was
    // asked for but is not in effect.
    testing::internal::CaptureStdout();
    Send(WM_NCACTIVATE, 1, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Trying to reset display as we're not in fullscreen\n"),
              std::string::npos);
    EXPECT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
}

TEST_F(WindowProcTest, AltEnterSwitchesFullScreenWhenTheOptionAllowsIt)
{
    Options_Game.altEnterFullScreen = false;
    // Alt+Enter arrives as WM_SYSCHAR with VK_RETURN. When the option is off it changes neither
    // the requested full screen nor the countdown.
    Send(WM_SYSCHAR, VK_RETURN, 1);
    EXPECT_FALSE(GameWindow.fullscreenRequested);
    EXPECT_EQ(GameWindow.resetCountdown, 0);
    Options_Game.altEnterFullScreen = true;
    Send(WM_SYSCHAR, VK_RETURN, 1);
    EXPECT_TRUE(GameWindow.fullscreen);
    EXPECT_TRUE(GameWindow.fullscreenRequested);
    EXPECT_EQ(GameWindow.resetCountdown, 1);  // the next frame switches
    // A system key menu with another character leaves full screen as it is, and the next Alt+Enter
    // switches it back off.
    Send(WM_SYSCOMMAND, SC_KEYMENU, 'x');     // another menu key
    EXPECT_TRUE(GameWindow.fullscreen);
    Send(WM_SYSCHAR, VK_RETURN, 1);           // and back
    EXPECT_FALSE(GameWindow.fullscreen);
    EXPECT_FALSE(GameWindow.fullscreenRequested);
}

TEST_F(WindowProcTest, MouseButtonsByMessageWithSignedPositions)
{
    const struct {
        uint32_t down;
        uint32_t up;
        int32_t button;
    } cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MOUSE_LEFT},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, MOUSE_RIGHT},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, MOUSE_MIDDLE},
        {WM_RBUTTONDOWN, WM_NCRBUTTONUP, MOUSE_RIGHT},
        {WM_MBUTTONDOWN, WM_NCMBUTTONUP, MOUSE_MIDDLE},
        {WM_LBUTTONDOWN, WM_NCLBUTTONUP, MOUSE_LEFT},
    };
    for (const auto& c : cases) {
        // Each button-down raises the capture count to 1, and its up message lowers it again,
        // including the non-client up messages. The packed -5 and -7 come back negative.
        Send(c.down, 0, Message_PackPoint(-5, -7));
        EXPECT_EQ(GameWindow.captureCount, 1);
        IO_Update();
        EXPECT_TRUE(IO_ButtonPressed(c.button, 0)) << c.button;
        EXPECT_EQ(IO_GetMouseButton(0), c.button);
        Send(c.up, 0, Message_PackPoint(-5, -7));
        EXPECT_EQ(GameWindow.captureCount, 0);
        IO_Update();
        EXPECT_TRUE(IO_ButtonReleased(c.button, 0)) << c.button;
    }
    Send(WM_LBUTTONDOWN, 0, Message_PackPoint(-5, -7));
    EXPECT_EQ(PointerTable_Window[0].x, -5);
    EXPECT_EQ(PointerTable_Window[0].y, -7);
    Send(WM_LBUTTONUP);
    Send(WM_LBUTTONUP);  // an extra release never drives the count below 0
    EXPECT_EQ(GameWindow.captureCount, 0);

    // A move to (-20, 300) reaches the step's mouse position only after IO_Update.
    Send(WM_MOUSEMOVE, 0, Message_PackPoint(-20, 300));
    IO_Update();
    EXPECT_EQ(IO_Step.mouseX, -20);
    EXPECT_EQ(IO_Step.mouseY, 300);
}

TEST_F(WindowProcTest, WheelDirectionAndResult)
{
    const struct {
        int32_t delta;
        intptr_t result;
        bool up, down;
    } cases[] = {
        {120, 0, true, false}, {1, 0, true, false}, {-240, 0, false, true}, {0, 1, false, false},
    };
    for (const auto& c : cases) {
        // The wheel delta goes in the high 16 bits of wParam and is read back signed, so -240
        // counts as down. A delta of 0 marks neither direction and the message returns 1.
        const auto wParam = static_cast<uintptr_t>((static_cast<uint32_t>(c.delta) & 0xFFFF) << 16);
        EXPECT_EQ(Send(WM_MOUSEWHEEL, wParam, 0), c.result) << c.delta;
        IO_Update();
        EXPECT_EQ(IO_WheelUp(0), c.up) << c.delta;
        EXPECT_EQ(IO_WheelDown(0), c.down) << c.delta;
    }
}

TEST_F(WindowProcTest, CharactersDeviceChangesAndTheCursor)
{
    EXPECT_EQ(Send(WM_SETCURSOR, 0, HTCLIENT), 1);  // the game's cursor over the client area
    EXPECT_EQ(Send(WM_SETCURSOR, 0, 2), 0);         // the system's over the caption
    Send(WM_CHAR, 'o');
    Send(WM_CHAR, 'k');
    Send(WM_DEVICECHANGE);
    IO_Update();
    // WM_DEVICECHANGE between the characters leaves the typed "ok" in the keyboard string.
    EXPECT_STREQ(IO_GetKeyboardString(), "ok");
}

TEST(WindowFitTest, TheWindowFitsTheScreen)
{
    const struct {
        int32_t width, height;
        uint32_t flags;
        int32_t caption, frame;
        WindowSize expected;
    } cases[] = {
        {640, 480, 0, 23, 8, {640, 480}},
        // Keep-aspect: the width fits first, then the usable height.
        {3000, 2000, WINDOW_FLAG_KEEP_ASPECT, 0, 0, {1620, 1080}},
        {3000, 2000, WINDOW_FLAG_KEEP_ASPECT, 20, 10, {1560, 1040}},
        {3000, 1000, WINDOW_FLAG_KEEP_ASPECT, 20, 10, {1920, 640}},
        {3000, 2000, 0, 20, 10, {1920, 1040}},
        // Borderless windows have no caption or frame to leave room for.
        {1000, 1200, WINDOW_FLAG_BORDERLESS, 20, 10, {1000, 1080}},
    };
    for (const auto& c : cases) {
        const WindowSize size = Window_FitToScreen(c.width, c.height, c.flags, 1920, 1080, c.caption, c.frame);
        EXPECT_EQ(size.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.expected.height) << c.width << "x" << c.height;
    }
    // A sizeable window gets the overlapped style, and borderless or full screen gets the popup
    // style even when it is also sizeable.
    EXPECT_EQ(Window_StyleFor(0), WindowStyle_Fixed);
    EXPECT_EQ(Window_StyleFor(WINDOW_FLAG_SIZEABLE), WindowStyle_Overlapped);
    EXPECT_EQ(Window_StyleFor(WINDOW_FLAG_SIZEABLE | WINDOW_FLAG_BORDERLESS), WindowStyle_Popup);
    EXPECT_EQ(Window_StyleFor(WINDOW_FLAG_FULLSCREEN), WindowStyle_Popup);
}

}  // namespace
