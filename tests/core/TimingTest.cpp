// The engine clock, the precise sleep and how early its last sleep ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/core/WakeLateness.h"
#include "runner/platform/EventPump.h"

namespace {

// Messages the event pump handed to the window procedure: a sleep that
// pumps takes the mouse moves queued before it.
std::atomic<int> g_pumps{0};

// Installed as the window procedure in SetUp; it ignores the message's contents and only counts
// how many are delivered.
intptr_t CountingProc(void*, uint32_t, uintptr_t, intptr_t)
{
    ++g_pumps;
    return 0;
}

class TimingTest : public ::testing::Test {
protected:
    // The clock is initialised, the counter zeroed and the queue flushed before the counting
    // procedure is installed, so only the mouse moves a test queues are counted.
    void SetUp() override
    {
        Timing_Init();
        g_pumps = 0;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EventPump_SetWindowProc(CountingProc);
    }
    // Undoes SetUp in reverse order and clears the main mark, which several tests set and which
    // would otherwise carry into the next test.
    void TearDown() override
    {
        EventPump_SetWindowProc(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        Thread_MarkMain(false);
    }

    static void QueueMouseMove()
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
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

// Zero, negative and the most negative request return 0 at once without pumping, so the queued
// mouse move stays undelivered.
TEST_F(TimingTest, EmptyRequestsReturnZeroAtOnce)
{
    Thread_MarkMain(true);
    QueueMouseMove();
    for (int64_t request : {int64_t{0}, int64_t{-1}, INT64_MIN}) EXPECT_EQ(Timing_SleepPrecise(request), 0);
    EXPECT_EQ(g_pumps.load(), 0);
}

TEST_F(TimingTest, SleepReachesItsTargetPumpingOnlyOnTheMainThread)
{
    // The main thread pumps while it sleeps, so the queued move reaches CountingProc. The worker
    // below sleeps with a queued move too, and the count stays 0.
    Thread_MarkMain(true);
    QueueMouseMove();
    const int64_t before = Timing_GetTime();
    EXPECT_GE(Timing_SleepPrecise(2000), before + 2000);  // shorter than the margin: spin only
    EXPECT_GT(g_pumps.load(), 0);

    g_pumps = 0;
    QueueMouseMove();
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

// A request of 5000000 clock units is capped: the test expects the sleep to end at least 3000000
// units after it began and before the 5000000 it asked for.
TEST_F(TimingTest, LongRequestsAreCutToThreeSeconds)
{
    const int64_t before = Timing_GetTime();
    const int64_t reached = Timing_SleepPrecise(5000000);
    EXPECT_GE(reached, before + 3000000);
    EXPECT_LT(reached, before + 5000000);
}

// The expected guard is the lateness that no more than kUncovered of the last kSamples records
// exceed, plus kPad, held between kLeast and kMost, with kFirstGuess standing in before any
// records. With kSamples records of 100 followed by kUncovered records of 450, the 450s are all
// uncovered, so the guard is 100+kPad. One more late record of 300 makes 300 the highest covered
// value.
TEST(WakeLatenessTest, GuardCoversAllButTheFewLatestOfTheRecentWakeUps)
{
    constexpr int n = CWakeLateness::kSamples;
    constexpr int strays = CWakeLateness::kUncovered;
    constexpr int64_t pad = CWakeLateness::kPad;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int64_t>> runs;  // (count, microseconds late)
        int64_t guard;
    };
    const Case cases[] = {
        {"nothing seen yet", {}, CWakeLateness::kFirstGuess + pad},
        {"steady wake-ups", {{n, 100}}, 100 + pad},
        {"a few strays among them", {{n, 100}, {strays, 450}, {5, 100}}, 100 + pad},
        {"one stray more", {{n, 100}, {strays, 450}, {1, 300}}, 300 + pad},
        {"strays age out", {{n, 100}, {strays + 1, 450}, {n, 60}}, 60 + pad},
        {"the first guess ages out too", {{n - strays, 80}}, 80 + pad},
        {"the guard's least", {{n, 0}}, CWakeLateness::kLeast},
        {"a clock read before the deadline counts as on time", {{n, -50}}, CWakeLateness::kLeast},
        {"the guard's most", {{n, 5000}}, CWakeLateness::kMost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWakeLateness lateness;
        for (const auto& [count, late] : c.runs)
            for (int i = 0; i < count; ++i)
                lateness.Record(late);
        EXPECT_EQ(lateness.Guard(), c.guard);
    }
}

}  // namespace
