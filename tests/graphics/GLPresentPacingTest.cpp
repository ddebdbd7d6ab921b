// Pacing of the present step, its waits planned and ended at simulated
// times: swap intervals, the carried timing error, and the fall-back to
// sleep-based timing.
#include "runner/graphics/DevicePacing.h"

#include <gtest/gtest.h>

namespace {

int64_t g_now = 0;
int64_t g_slept = 0;

// A display whose vertical-blank waits take a set time.
struct FakeOutput : IVBlankOutput {
    void WaitForVBlank() override
    {
        ++waits;
        g_now += waitFor;
    }
    int64_t waitFor = 1000;
    int waits = 0;
};

class PresentPacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000000;
        g_slept = 0;
    }

    // A frame's wait at the simulated time, made as `WaitVBlank` makes it
    // on the engine's clock; true when the frame may present without vsync.
    bool Wait(IVBlankOutput* output)
    {
        const DisplayPacing::WaitPlan plan = pacing.PlanWait(timing, 60.0f, g_now);
        int64_t blankWait = -1;
        if (plan.waitBlank) {
            g_slept += plan.sleepFor;
            g_now += plan.sleepFor;
            if (output != nullptr) {
                const int64_t before = g_now;
                output->WaitForVBlank();
                blankWait = g_now - before;
            }
        }
        pacing.EndWait(timing, 60.0f, plan, blankWait, g_now);
        return plan.presentFree;
    }

    DisplayPacing pacing;
    DisplayFrameTiming timing;  // 60 frames per second, one blank per frame
};

TEST_F(PresentPacing, SwapIntervalRules)
{
    struct Case {
        const char* name;
        int resetCountdown;
        bool sleepTiming;
        int vblanksPerFrame;
        bool vsync;
        int expected;
    };
    const Case cases[] = {
        {"display reset due: not presented", 1, false, 1, true, -1},
        {"sleep timing, vsync on", 0, true, 1, true, 1},
        {"sleep timing, vsync off", 0, true, 1, false, 0},
        {"no blanks counted", 0, false, 0, true, 0},
    };
    for (const Case& c : cases) {
        DisplayPacing fresh;
        DisplayFrameTiming t;
        t.resetCountdown = c.resetCountdown;
        t.sleepTiming = c.sleepTiming;
        t.vblanksPerFrame = c.vblanksPerFrame;
        FakeOutput output;
        EXPECT_EQ(fresh.SwapInterval(t, c.vsync, 60.0f, &output), c.expected) << c.name;
    }
}

TEST_F(PresentPacing, OnTimeFrameSleepsThenWaitsForTheBlank)
{
    FakeOutput output;
    Wait(&output);  // first frame: starts the clock
    g_now += 100;   // a quick frame
    g_slept = 0;
    EXPECT_EQ(DisplayPacing::IntervalAfterWait(timing, Wait(&output)), 1);
    EXPECT_EQ(output.waits, 2);
    // Until 0.9 display periods before the target: 16,666 - 15,000 - 100.
    EXPECT_NEAR(g_slept, 1566, 1);
    EXPECT_EQ(pacing.LastWaitTime(), g_slept + output.waitFor);
}

TEST_F(PresentPacing, LateFramePresentsWithoutSleeping)
{
    FakeOutput output;
    Wait(&output);
    g_now += 40000;  // more than a whole frame late
    g_slept = 0;
    const bool free = Wait(&output);
    EXPECT_TRUE(free);
    EXPECT_EQ(g_slept, 0);
    EXPECT_EQ(output.waits, 1);
    EXPECT_EQ(DisplayPacing::IntervalAfterWait(timing, free), 1);
}

TEST_F(PresentPacing, CarriedErrorStaysWithinOneDisplayPeriod)
{
    FakeOutput output;
    for (int frame = 0; frame < 20; ++frame) {
        g_now += frame % 2 ? 100000 : 10;
        Wait(&output);
        EXPECT_LE(pacing.CarriedError(), 16666);
        EXPECT_GE(pacing.CarriedError(), -16666);
    }
}

TEST_F(PresentPacing, NoVBlankWaitFallsBackToSleepTiming)
{
    Wait(nullptr);
    g_now += 1000;
    EXPECT_FALSE(Wait(nullptr));
    EXPECT_TRUE(pacing.Fallback());
    EXPECT_EQ(pacing.SwapInterval(timing, false, 60.0f, nullptr), 0);
    pacing.ResetFallback();
    EXPECT_FALSE(pacing.Fallback());
}

TEST_F(PresentPacing, TenLongWaitsSwitchToSleepTiming)
{
    FakeOutput output;
    output.waitFor = 20000;  // longer than 1.1 display periods
    for (int frame = 0; frame < 11 && !pacing.Fallback(); ++frame) {
        g_now += 100;
        Wait(&output);
    }
    EXPECT_TRUE(pacing.Fallback());
    EXPECT_EQ(output.waits, 10);
    EXPECT_EQ(pacing.LongWaits(), 0);  // the ring starts afresh
}

}  // namespace
