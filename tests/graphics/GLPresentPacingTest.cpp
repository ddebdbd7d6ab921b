// Pacing of the present step on a simulated clock: swap intervals, the
// carried timing error, and the fall-back to sleep-based timing.
#include "runner/graphics/DevicePacing.h"

#include <gtest/gtest.h>

namespace {

int64_t g_now = 0;
int64_t g_slept = 0;

const DisplayPacingClock kSimulatedClock = {
    [] { return g_now; },
    [](int64_t micro) {
        g_slept += micro;
        g_now += micro;
    },
};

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
    DisplayPacing pacing{kSimulatedClock};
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
        DisplayPacing fresh{kSimulatedClock};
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
    pacing.WaitVBlank(timing, 60.0f, &output);  // first frame: starts the clock
    g_now += 100;                               // a quick frame
    g_slept = 0;
    EXPECT_EQ(pacing.SwapInterval(timing, true, 60.0f, &output), 1);
    EXPECT_EQ(output.waits, 2);
    // Until 0.9 display periods before the target: 16,666 - 15,000 - 100.
    EXPECT_NEAR(g_slept, 1566, 1);
    EXPECT_EQ(pacing.LastWaitTime(), g_slept + output.waitFor);
}

TEST_F(PresentPacing, LateFramePresentsWithoutSleeping)
{
    FakeOutput output;
    pacing.WaitVBlank(timing, 60.0f, &output);
    g_now += 40000;  // more than a whole frame late
    g_slept = 0;
    EXPECT_TRUE(pacing.WaitVBlank(timing, 60.0f, &output));
    EXPECT_EQ(g_slept, 0);
    EXPECT_EQ(output.waits, 1);
    EXPECT_EQ(pacing.SwapInterval(timing, true, 60.0f, &output), 1);
}

TEST_F(PresentPacing, CarriedErrorStaysWithinOneDisplayPeriod)
{
    FakeOutput output;
    for (int frame = 0; frame < 20; ++frame) {
        g_now += frame % 2 ? 100000 : 10;
        pacing.WaitVBlank(timing, 60.0f, &output);
        EXPECT_LE(pacing.CarriedError(), 16666);
        EXPECT_GE(pacing.CarriedError(), -16666);
    }
}

TEST_F(PresentPacing, NoVBlankWaitFallsBackToSleepTiming)
{
    pacing.WaitVBlank(timing, 60.0f, nullptr);
    g_now += 1000;
    EXPECT_FALSE(pacing.WaitVBlank(timing, 60.0f, nullptr));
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
        pacing.WaitVBlank(timing, 60.0f, &output);
    }
    EXPECT_TRUE(pacing.Fallback());
    EXPECT_EQ(output.waits, 10);
    EXPECT_EQ(pacing.LongWaits(), 0);  // the ring starts afresh
}

}  // namespace
