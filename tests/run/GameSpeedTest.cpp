// The game-speed clock and the frame pacing rule.
#include <gtest/gtest.h>

#include "runner/core/Timing.h"
#include "runner/run/Frame.h"
#include "runner/core/GameSpeed.h"

namespace {

// With a rate set, each Tick moves lastStamp and accumulated by one whole frame of 1000000 / 60
// microseconds, truncated to 16666, however long the frame really took; lastDelta reports that
// same frame length.
TEST(GameSpeedTest, WithARateEveryTickAdvancesByOneFrameWhateverTheFrameTook)
{
    Timing_Init();
    CGameSpeed speed;
    speed.SetFPS(60.0);
    // The start stamp is read after SetFPS, so the three ticks below are counted from the clock's
    // restart.
    const int64_t start = speed.lastStamp;
    for (int i = 0; i < 3; ++i)
        speed.Tick();
    EXPECT_EQ(speed.lastDelta, 16666);
    EXPECT_EQ(speed.lastStamp, start + 3 * 16666);
    EXPECT_EQ(speed.accumulated, 3 * 16666);
    EXPECT_DOUBLE_EQ(speed.GetFPS(), 60.0);

    // A paused tick still advances lastStamp by a frame, to start plus four frames, but leaves
    // accumulated at three frames.
    speed.paused = true;
    speed.Tick();
    EXPECT_EQ(speed.accumulated, 3 * 16666);
    EXPECT_EQ(speed.lastStamp, start + 4 * 16666);
}

// With rate 0 the reported rate is 30 until a delta has been measured, then 1000000 / lastDelta,
// so 20000 microseconds would give 50.
TEST(GameSpeedTest, WithoutARateTheRateComesFromTheLastDeltaOr30)
{
    Timing_Init();
    CGameSpeed speed;
    speed.SetFPS(0.0);
    // Unlike a positive rate, SetFPS(0) leaves the stamp at 0.
    EXPECT_EQ(speed.lastStamp, 0);
    EXPECT_DOUBLE_EQ(speed.GetFPS(), 30.0);
    // Backdating the stamp makes the next tick measure a real, nonzero delta from the clock.
    speed.lastStamp = Timing_GetTime() - 20000;
    speed.Tick();
    ASSERT_GT(speed.lastDelta, 0);
    EXPECT_DOUBLE_EQ(speed.GetFPS(), 1000000.0 / double(speed.lastDelta));
}

TEST(GameSpeedTest, SetFPSRestartsTheClock)
{
    CGameSpeed speed;
    speed.SetFPS(30.0);
    speed.Tick();
    speed.paused = true;
    // SetFPS clears accumulated, lastDelta and paused whatever the earlier rate and state were.
    speed.SetFPS(50.0);
    EXPECT_EQ(speed.accumulated, 0);
    EXPECT_EQ(speed.lastDelta, 0);
    EXPECT_FALSE(speed.paused);
}

// One Frame_Plan input row with the expected wait in microseconds and the expected swap interval.
struct PlanCase {
    const char* what;
    int32_t target;
    int64_t elapsed;
    bool vsync;
    int32_t timingMethod;
    bool vblankAvailable;
    int64_t wait;
    int32_t swapInterval;
};

// The refresh rate is fixed at 60, so each row's ratio is 60 / target: 30 gives 2, paced by a swap
// interval of 2 with no sleep; 50 is no whole ratio, so it sleeps 1000000 / 50 = 20000, less the
// 5000 already elapsed (15000), or nothing after a 30000 overrun; 10 gives 6, which is not below
// 5, so it sleeps 100000; 700 gives 0.
TEST(FramePlanTest, TheRatioRuleLetsPresentationPaceWholeMultiplesOfTheRefreshRate)
{
    const PlanCase cases[] = {
        {"60 on 60 Hz with vsync", 60, 0, true, 1, true, 0, 1},
        {"30 on 60 Hz", 30, 0, true, 1, true, 0, 2},
        {"30 on 60 Hz without vsync", 30, 0, false, 1, true, 0, 2},
        {"50 on 60 Hz sleeps", 50, 0, true, 1, true, 20000, 1},
        {"10 on 60 Hz: n is not below 5", 10, 0, true, 1, true, 100000, 1},
        {"700 on 60 Hz: n = 0", 700, 0, false, 1, true, 0, 0},
        {"timing method 0 always sleeps", 60, 0, true, 0, true, 16666, 0},
        {"no display to pace with", 60, 0, true, 1, false, 16666, 0},
        {"part of the budget used", 50, 5000, true, 1, true, 15000, 1},
        {"an overrun frame does not wait", 50, 30000, true, 1, true, 0, 1},
        {"the wait is capped at a second", 1, 0, false, 0, false, 1000000, 0},
    };
    for (const PlanCase& c : cases) {
        FrameDisplaySettings display;
        display.refreshRate = 60.0f;
        display.vsync = c.vsync;
        display.timingMethod = c.timingMethod;
        display.vblankAvailable = c.vblankAvailable;
        const FramePlan plan = Frame_Plan(c.elapsed, c.target, true, false, display);
        EXPECT_EQ(plan.wait, c.wait) << c.what;
        EXPECT_EQ(plan.swapInterval, c.swapInterval) << c.what;
    }
}

// Default display settings with the two flags reversed from the rows above give no wait even at a
// target of 60.
TEST(FramePlanTest, NewerObjectModelWithoutARateNeverWaits)
{
    FrameDisplaySettings display;
    const FramePlan plan = Frame_Plan(0, 60, false, true, display);
    EXPECT_EQ(plan.wait, 0);
}

}  // namespace
