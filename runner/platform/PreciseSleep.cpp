#include "runner/platform/PreciseSleep.h"

#include <time.h>

#include <cerrno>

#include "runner/core/CommandLineOptions.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/core/WakeLateness.h"
#include "runner/platform/EventPump.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kNanosPerMicro = 1000;
constexpr int64_t kMicrosPerMilli = 1000;
constexpr int64_t kLongestSleep = 3000000;

thread_local CWakeLateness t_wakeLateness;

// Sleeps until the monotonic clock reaches `deadline` (microseconds on the
// engine clock). A signal does not cut the sleep short.
void SleepUntil(int64_t deadline)
{
    const int64_t absolute = deadline + Timing_GetStartCount();
    timespec until{};
    until.tv_sec = static_cast<time_t>(absolute / kMicrosPerSecond);
    until.tv_nsec = static_cast<long>((absolute % kMicrosPerSecond) * kNanosPerMicro);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

int64_t Timing_SleepPrecise(int64_t microseconds)
{
    if (microseconds <= 0) return 0;
    if (microseconds > kLongestSleep) microseconds = kLongestSleep;
    return Timing_SleepUntil(Timing_GetTime() + microseconds);
}

int64_t Timing_SleepUntil(int64_t target)
{
    const int64_t start = Timing_GetTime();
    if (target <= start) return 0;
    if (target - start > kLongestSleep) target = start + kLongestSleep;
    const int64_t margin = static_cast<int64_t>(CommandLine_Options.sleepMargin) * kMicrosPerMilli;
    // The system sleeps on the absolute target less the margin, which
    // absorbs a late wake-up.
    if (target - margin > start) SleepUntil(target - margin);

    // The margin is waited out in one more sleep, which ends as long before
    // the target as this thread's wake-ups have lately come late, and then
    // by watching the clock: every wake-up and every turn of the watch costs
    // an idle frame more than anything else it does. Window events belong to
    // the main thread, which pumps them once, as late as it can before the
    // watch; a message that arrives during the watch waits for the next
    // frame's pump, as one that arrives during the frame's own work does.
    int64_t now = Timing_GetTime();
    const int64_t wake = target - t_wakeLateness.Guard();
    if (now < wake && now >= start) {
        SleepUntil(wake);
        now = Timing_GetTime();
        t_wakeLateness.Record(now - wake);
    }
    if (Thread_IsMain()) {
        EventPump_ProcessMessages();
        now = Timing_GetTime();
    }
    while (now < target && now >= start) now = Timing_GetTime();
    return now;
}

int64_t Timing_Sleep(int64_t microseconds) { return Timing_SleepPrecise(microseconds); }
