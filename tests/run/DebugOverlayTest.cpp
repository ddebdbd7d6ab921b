// The debug overlay: its frame timers (the "Total" one always, at most
// 1,024, the extra pops closing the open ones), its clicks (CLOSE, the
// menu switches reachable only with the menu open, the tap patterns), and
// in the real runner `show_debug_overlay(true)` drawing the timing bars and
// their tick lines into the last frame's screenshot.

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "common/ScreenshotFile.h"
#include "runner/graphics/Image.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DebugOverlay.h"
#include "vm/VmTestSupport.h"

namespace debug_overlay_test {

class DebugOverlayTimers : public ::testing::Test {
protected:
    void SetUp() override { CommandLine_Options.debugOverlayFlags = 0; }
    void TearDown() override { CommandLine_Options.debugOverlayFlags = 0; }
};

TEST_F(DebugOverlayTimers, AFrameWithoutTimersStillHasItsTotal)
{
    DebugOverlay_DrawFPS();
    DebugOverlay_DrawFPS();
    EXPECT_EQ(DebugOverlay_TimerCount(), 1);
    EXPECT_EQ(DebugOverlay_OpenTimerCount(), 0);
}

TEST_F(DebugOverlayTimers, TimersPastTheLimitAreDroppedAndTheirPopsCloseTheOpenOnes)
{
    DebugOverlay_StartFrame();
    for (int i = 0; i < DEBUG_OVERLAY_MAX_TIMERS + 10; ++i)
        DebugOverlay_PushTimer(0xFFFF0000, "deep");
    EXPECT_EQ(DebugOverlay_TimerCount(), DEBUG_OVERLAY_MAX_TIMERS);
    EXPECT_EQ(DebugOverlay_OpenTimerCount(), DEBUG_OVERLAY_MAX_TIMERS);
    for (int i = 0; i < 10; ++i)
        DebugOverlay_PopTimer();
    EXPECT_EQ(DebugOverlay_OpenTimerCount(), DEBUG_OVERLAY_MAX_TIMERS - 10);
    DebugOverlay_DrawFPS();
    EXPECT_EQ(DebugOverlay_OpenTimerCount(), 0);
    // The next frame starts afresh.
    DebugOverlay_PushTimer(0xFFFF0000, "step");
    EXPECT_EQ(DebugOverlay_TimerCount(), 2);
    DebugOverlay_DrawFPS();
}

constexpr int kW = 400, kH = 300;

// A click in the middle of grid cell (column, row).
void Tap(int column, int row) { DebugOverlay_Click(column * kW / 10 + 20, row * kH / 10 + 15, kW, kH); }

void TapAll(std::initializer_list<std::pair<int, int>> cells)
{
    for (auto [column, row] : cells)
        Tap(column, row);
}

const std::initializer_list<std::pair<int, int>> kTitleTaps = {{0, 0}, {9, 0}, {9, 9}, {0, 9},
                                                               {0, 0}, {9, 0}, {9, 9}};
const std::initializer_list<std::pair<int, int>> kMenuTaps = {{0, 0}, {9, 9}, {0, 9}, {9, 0},
                                                              {0, 0}, {9, 9}, {0, 9}, {9, 0}};

TEST_F(DebugOverlayTimers, TapPatternsOpenTheTitleBarThenTheMenu)
{
    TapAll({{0, 0}, {9, 0}, {9, 9}, {5, 5}});  // a wrong tap restarts the pattern
    TapAll({{0, 9}, {0, 0}, {9, 0}, {5, 5}});
    EXPECT_EQ(CommandLine_Options.debugOverlayFlags, 0);
    TapAll(kTitleTaps);
    EXPECT_EQ(CommandLine_Options.debugOverlayFlags, DEBUG_OVERLAY_TITLE);
    // With the menu closed the FPS switch is not there.
    DebugOverlay_Click(20, 15, kW, kH);
    EXPECT_EQ(CommandLine_Options.debugOverlayFlags, DEBUG_OVERLAY_TITLE);
    Tap(5, 5);
    TapAll(kMenuTaps);
    EXPECT_EQ(CommandLine_Options.debugOverlayFlags, DEBUG_OVERLAY_TITLE | DEBUG_OVERLAY_MENU);
}

TEST_F(DebugOverlayTimers, MenuClicksSwitchTheFrameRateAndAudioAndCloseHidesBoth)
{
    struct Case {
        int x, y;
        int32_t after;
    };
    const int32_t open = DEBUG_OVERLAY_TITLE | DEBUG_OVERLAY_MENU;
    const Case cases[] = {
        {11, 11, open | DEBUG_OVERLAY_FPS},
        {73, 25, open | DEBUG_OVERLAY_FPS},
        {11, 31, open | DEBUG_OVERLAY_AUDIO},
        {10, 31, open},  // on the audio switch's edge
        {200, 200, open},
        {kW - 79, 81, 0},  // CLOSE
        {kW - 16, 90, open},  // just past CLOSE
    };
    for (const Case& c : cases) {
        CommandLine_Options.debugOverlayFlags = open;
        DebugOverlay_Click(c.x, c.y, kW, kH);
        EXPECT_EQ(CommandLine_Options.debugOverlayFlags, c.after) << c.x << ", " << c.y;
    }
}

struct Shot : ScreenshotPixels {
    const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    bool White(int x, int y) const { return At(x, y)[0] > 200 && At(x, y)[1] > 200 && At(x, y)[2] > 200; }
    bool Lit(int x, int y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2] > 0; }
};

constexpr int kShotW = 512, kShotH = 64;

// A black room of the screenshot's size whose creation code is `creation`.
Shot RunAndCapture(const std::string& creation, const std::string& name, std::string* output)
{
    AsmGame game;
    game.desc.header.windowWidth = kShotW;
    game.desc.header.windowHeight = kShotH;
    datafile::RoomDesc& room = game.AddRoom(creation);
    room.width = kShotW;
    room.height = kShotH;
    // A loaded machine runs late frames back to back with no wait in them,
    // and an empty room's frame can then be shorter than the pixels the
    // tests look at: the step's own loop gives every frame a few
    // milliseconds of work.
    datafile::ObjectDesc busy;
    busy.name = "o_busy";
    const uint32_t step = game.AddCode("kwl_Object_o_busy_Step_0", "push.i.e 0\n"
                                                                   "conv.i.v\n"
                                                                   "pop.v.v local.i\n"
                                                                   "spin:\n"
                                                                   "push.v local.i\n"
                                                                   "push.i 100000\n"
                                                                   "set.i.v lt\n"
                                                                   "bf done\n"
                                                                   "push.v local.i\n"
                                                                   "push.i.e 1\n"
                                                                   "add.i.v\n"
                                                                   "pop.v.v local.i\n"
                                                                   "b spin\n"
                                                                   "done:\n");
    busy.events.push_back({3, 0, step});
    game.desc.objects = {busy};
    game.desc.header.lastInstanceId = 100001;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    const std::string shot = Screenshot_Path("debug_overlay_" + name);
    *output = vm_test::RunRunner(game.Assemble(), "overlay_" + name,
                                 "-noerrors --frames 3 --screenshot '" + shot + "'", "SDL_VIDEODRIVER=offscreen")
                  .output;
    Shot frame{Screenshot_Read(shot)};
    return frame;
}

TEST(DebugOverlayRunner, ShowDebugOverlayDrawsTheTimingBarsAndTicks)
{
    struct Case {
        const char* name;
        double flag;
        bool shown;
    };
    for (const Case& c : {Case{"on", 1, true}, Case{"off", 0, false}}) {
        std::string output;
        const Shot shot = RunAndCapture(
            asm_calls::Call("show_debug_overlay", {asm_calls::Num(c.flag)}) + "popz.v\n", c.name, &output);
        ASSERT_EQ(shot.width, kShotW) << output;
        ASSERT_EQ(shot.height, kShotH) << output;
        // Tick lines at three quarters and the right edge, from y 8 to 20,
        // clear of the frame-rate text.
        for (int x : {kShotW * 3 / 4, kShotW - 1})
            for (int y = 8; y < 20; ++y)
                EXPECT_EQ(shot.White(x, y), c.shown) << c.name << " tick at " << x << ", " << y << "\n" << output;
        // Above the bars beside a tick: nothing.
        EXPECT_FALSE(shot.Lit(kShotW * 3 / 4 - 4, 8)) << c.name;
        // The frame's bars start at the left edge, below the text (a frame
        // of this run takes more than the 260 microseconds that two pixels
        // stand for).
        EXPECT_EQ(shot.Lit(2, 19), c.shown) << c.name;
        // Below the bars and the text the room is untouched.
        EXPECT_FALSE(shot.Lit(kShotW / 2, 40)) << c.name;
    }
}

}  // namespace debug_overlay_test
