// The window_ built-ins on the headless video driver, called as scripts
// call them: caption, colour, cursor constants, sizes that wait for the
// frame loop, position, and the mouse read through a view. (The offscreen
// driver has no window manager: focus, warping the pointer and the border
// sizes cannot be seen here.)
#include <gtest/gtest.h>

#include <SDL.h>

#include "run/InputTestSupport.h"
#include "runner/functions/WindowBuiltins.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Transform.h"
#include "runner/platform/Window.h"
#include "runner/room/Room.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/WindowFunctions.h"
#include "tests/functions/BuiltinCalls.h"

namespace {

class WindowFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the video driver could not be kept up, SetUp stops early and no window is created.
        KeepVideoUp();
        if (HasFatalFailure()) return;
        ResetInputAndWindow();
        Window_ResetDefaults();
        GameHeader.infoFlags = WINDOW_FLAG_SHOW_CURSOR;
        ASSERT_TRUE(Window_Create(320, 240));
    }
    void TearDown() override
    {
        Window_Destroy();
        // Events left queued by the destroyed window are flushed so that they cannot reach the
        // next test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputAndWindow();
        Window_ResetDefaults();
        Window_ResetViewPorts();
        Room_SetCurrent(nullptr);
    }

    // A getter's number; setters answer nothing (NaN here).
    double N(const char* name, const std::vector<double>& args = {})
    {
        // Calls the built-in by name with number arguments. Any result that is not a number
        // becomes NaN, which lets setters be called through the same helper.
        RValue r = calls.Call(name, args);
        const double x = Value_Kind(&r) == VALUE_NUMBER ? r.val : std::nan("");
        Value_Release(&r);
        return x;
    }

    BuiltinCalls calls{Window_RegisterBuiltins};
};

TEST_F(WindowFunctionsTest, CaptionAndColourAreKept)
{
    // The caption, with its non-ASCII characters, comes back unchanged from the getter and also
    // reaches the SDL window title. A null caption reads back as an empty string.
    calls.Call("window_set_caption", Args(Text("Level 3 – späť")));
    RValue caption = calls.Call("window_get_caption");
    EXPECT_STREQ(Value_GetCString(&caption), "Level 3 – späť");
    Value_Release(&caption);
    EXPECT_STREQ(SDL_GetWindowTitle(Window_GetSDLWindow()), "Level 3 – späť");
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");

    EXPECT_EQ(N("window_get_colour"), 0);
    // The top byte 0x7F is dropped: the getter gives 0x123456, and the stored colour is
    // 0xFF123456. Both spellings, colour and color, read the same value.
    N("window_set_colour", {double(0x7F123456)});
    EXPECT_EQ(N("window_get_color"), 0x123456);
    EXPECT_EQ(WindowFunctions.colour, 0xFF123456u) << "kept opaque";
}

TEST_F(WindowFunctionsTest, CursorConstantsChooseTheirSlotAndOthersAreOnlyRemembered)
{
    struct Case {
        int32_t constant;
        int32_t shown;  // the cursor slot over the client area, -1 none
    } cases[] = {{-20, 13}, {-2, 0}, {-1, -1}, {-5, -1}, {-21, 10}, {-16, 11}, {-22, 14}, {-3, 2}, {0, 0}};
    for (const Case& c : cases) {
        N("window_set_cursor", {double(c.constant)});
        EXPECT_EQ(N("window_get_cursor"), c.constant);
        EXPECT_EQ(GameWindow.cursor, c.shown) << c.constant;
    }
    // -4 selects a slot. 5 is then remembered for the getter but leaves the shown slot as it was,
    // and -23 also leaves it.
    N("window_set_cursor", {-4});
    N("window_set_cursor", {5});
    EXPECT_EQ(N("window_get_cursor"), 5);
    EXPECT_EQ(GameWindow.cursor, 3) << "the I-beam stays";
    N("window_set_cursor", {-23});
    EXPECT_EQ(GameWindow.cursor, 3);
}

TEST_F(WindowFunctionsTest, SizesWaitForTheFrameLoopAndHalfSizesChangeNothing)
{
    EXPECT_EQ(N("window_get_width"), 320);
    EXPECT_EQ(N("window_get_height"), 240);
    // A zero width is ignored: nothing becomes pending and no reset is counted down. Asking for
    // the current size of 320 by 240 starts no countdown either.
    N("window_set_size", {0, 100});
    EXPECT_EQ(GameWindow.pendingWidth, -1);
    EXPECT_EQ(GameWindow.resetCountdown, 0);
    N("window_set_size", {320, 240});
    EXPECT_EQ(GameWindow.resetCountdown, 0) << "the size it has already";
    // A new size is held as pending, and the countdown starts at WINDOW_RESET_COUNTDOWN. The size
    // itself changes only once the frame loop counts it down.
    N("window_set_size", {400, 300});
    EXPECT_EQ(GameWindow.pendingWidth, 400);
    EXPECT_EQ(GameWindow.pendingHeight, 300);
    EXPECT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
    GameWindow.resetCountdown = 1;
    N("window_set_size", {500, 300});
    EXPECT_EQ(GameWindow.resetCountdown, 1) << "a reset about to happen is not put off";

    N("window_set_min_width", {100});
    N("window_set_max_height", {900});
    EXPECT_EQ(GameWindow.minWidth, 100);
    EXPECT_EQ(GameWindow.maxHeight, 900);
    // Setting only the min width and the max height leaves minHeight at -1.
    EXPECT_EQ(GameWindow.minHeight, -1);

    N("window_set_fullscreen", {1});
    EXPECT_EQ(N("window_get_fullscreen"), 1);
    GameWindow.resetCountdown = 0;
    N("window_set_size", {640, 480});
    EXPECT_EQ(GameWindow.resetCountdown, 0) << "not while full screen";
}

TEST_F(WindowFunctionsTest, DisplayResetAsksTheNextFrameForAReset)
{
    GameWindow.resetCountdown = 0;
    // display_reset asks for a reset on the next frame with a countdown of 1, and it takes its
    // first argument as the antialias level.
    N("display_reset", {0, 0});
    EXPECT_EQ(GameWindow.resetCountdown, 1);
    EXPECT_EQ(Display_GetAntialias(), 0);
    GameWindow.resetCountdown = 0;
    N("display_reset", {0});  // the vsync flag may be left out
    EXPECT_EQ(GameWindow.resetCountdown, 1);
    GameWindow.resetCountdown = 0;
}

TEST_F(WindowFunctionsTest, PositionsAreThoseOfTheClientArea)
{
    N("window_set_position", {37, 59});
    EXPECT_EQ(N("window_get_x"), 37);
    EXPECT_EQ(N("window_get_y"), 59);
    // The position changes at once, while the 330 by 250 size only becomes pending. window_center
    // therefore still centres the current 320 by 240.
    N("window_set_rectangle", {11, 12, 330, 250});
    EXPECT_EQ(N("window_get_x"), 11);
    EXPECT_EQ(GameWindow.pendingWidth, 330);
    EXPECT_TRUE(GameWindow.windowChanged);
    int32_t screenW = 0, screenH = 0;
    ASSERT_TRUE(SDLWindow_ScreenSize(&screenW, &screenH));
    N("window_center");
    EXPECT_EQ(N("window_get_x"), (screenW - 320) / 2);
    EXPECT_EQ(N("window_get_y"), (screenH - 240) / 2);
    for (const char* fixed : {"window_get_showborder", "window_get_sizeable", "window_get_stayontop"})
        EXPECT_EQ(N(fixed), 0) << fixed;
    EXPECT_EQ(N("window_get_visible"), 1);
}

TEST_F(WindowFunctionsTest, TheMouseIsReadInTheWindowThroughOneViewAndThroughAll)
{
    CRoom room;
    room.width = room.height = 1000;
    room.views[0].enabled = true;
    Room_SetCurrent(&room);
    GameHeader.newObjectModel = false;
    Graphics_SetScreenSize(320, 240);
    // The port is (0, 0, 320, 240) and the view is (100, 200, 160, 120). The window mouse at (40,
    // 30) maps to x = 100 + 40 * 160 / 320 = 120 and y = 200 + 30 * 120 / 240 = 215.
    Window_SetViewPort(0, 0, 0, 320, 240, 100, 200, 160, 120, 0, -1, -1);
    IO_Step.windowX[0] = 40;
    IO_Step.windowY[0] = 30;
    EXPECT_EQ(N("window_mouse_get_x"), 40);
    EXPECT_EQ(N("window_view_mouse_get_x", {0}), 120);
    EXPECT_EQ(N("window_view_mouse_get_y", {0}), 215);
    // Only view 0 is set up, so reading through all views gives the same point.
    EXPECT_EQ(N("window_views_mouse_get_x"), 120);
    EXPECT_EQ(N("window_views_mouse_get_y"), 215);
    EXPECT_EQ(N("window_view_mouse_get_x", {5}), 0) << "an unmapped slot";
}

}  // namespace
