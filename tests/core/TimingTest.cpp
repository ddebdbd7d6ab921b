// The engine clock and the precise sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runner/core/EngineHooks.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"

namespace {

std::atomic<int> g_pumps{0};

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timing_Init();
        g_pumps = 0;
        EngineHooks.ProcessMessages = [] { ++g_pumps; };
    }
    void TearDown() override
    {
        EngineHooks_Reset();
        Thread_MarkMain(false);
    }
};

TEST_F(TimingTest, ClockNeverRunsBackwards)
{
    int64_t last = Timing_GetTime();
    EXPECT_GE(last, 0);
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = Timing_GetTime();
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST_F(TimingTest, EmptyRequestsReturnZeroAtOnce)
{
    Thread_MarkMain(true);
    for (int64_t request : {int64_t{0}, int64_t{-1}, INT64_MIN}) EXPECT_EQ(Timing_SleepPrecise(request), 0);
    EXPECT_EQ(g_pumps.load(), 0);
}

TEST_F(TimingTest, SleepReachesItsTargetPumpingOnlyOnTheMainThread)
{
    Thread_MarkMain(true);
    const int64_t before = Timing_GetTime();
    EXPECT_GE(Timing_SleepPrecise(2000), before + 2000);  // shorter than the margin: spin only
    EXPECT_GT(g_pumps.load(), 0);

    g_pumps = 0;
    int64_t reached = 0;
    int64_t start = 0;
    std::thread worker([&] {
        start = Timing_GetTime();
        reached = Timing_Sleep(15000);  // longer than the margin: sleep, then spin
    });
    worker.join();
    EXPECT_GE(reached, start + 15000);
    EXPECT_EQ(g_pumps.load(), 0);
}

TEST_F(TimingTest, LongRequestsAreCutToThreeSeconds)
{
    const int64_t before = Timing_GetTime();
    const int64_t reached = Timing_SleepPrecise(5000000);
    EXPECT_GE(reached, before + 3000000);
    EXPECT_LT(reached, before + 5000000);
}

}  // namespace
