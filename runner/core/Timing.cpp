#include "runner/core/Timing.h"

#include <time.h>

#include <cerrno>

#include "runner/core/Thread.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kNanosPerMicro = 1000;
constexpr int64_t kMicrosPerMilli = 1000;
constexpr int64_t kLongestSleep = 3000000;
// Inside the margin the wait still pumps messages, but in sleeps rather
// than a busy loop: a sleep this short wakes within a few tens of
// microseconds here, so only the last stretch needs real spinning.
constexpr int64_t kMarginSlice = 200;
constexpr int64_t kSpinTail = 300;

int64_t g_startTime = 0;

int64_t MonotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kMicrosPerSecond + now.tv_nsec / kNanosPerMicro;
}

// Sleeps until the monotonic clock reaches `deadline` (microseconds on the
// engine clock). A signal does not cut the sleep short.
void SleepUntil(int64_t deadline)
{
    const int64_t absolute = deadline + g_startTime;
    timespec until{};
    until.tv_sec = static_cast<time_t>(absolute / kMicrosPerSecond);
    until.tv_nsec = static_cast<long>((absolute % kMicrosPerSecond) * kNanosPerMicro);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

void Timing_Init() { g_startTime = MonotonicMicros(); }

int64_t Timing_GetTime() { return MonotonicMicros() - g_startTime; }

int64_t Timing_GetStartCount() { return g_startTime; }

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

    // Window events belong to the main thread; other callers just watch the
    // clock. Inside the margin each sleep covers half of what is left above
    // the spun tail, so a wake-up that comes late still lands before the
    // target and the margin costs a handful of wake-ups, not a busy loop.
    // The spun tail only watches the clock: pumping on every turn of it
    // cost more than the rest of an idle frame's wait, and a message that
    // arrives in its last few hundred microseconds waits for the next frame's
    // pump either way.
    bool pump = Thread_IsMain();
    int64_t now;
    do {
        if (pump) EventPump_ProcessMessages();
        now = Timing_GetTime();
        const int64_t left = target - now;
        if (left <= kSpinTail) pump = false;
        if (left > kSpinTail && now >= start) {
            int64_t slice = (left - kSpinTail) / 2;
            if (slice < kMarginSlice) slice = left - kSpinTail < kMarginSlice ? left - kSpinTail : kMarginSlice;
            SleepUntil(now + slice);
        }
    } while (now < target && now >= start);
    return now;
}

int64_t Timing_Sleep(int64_t microseconds) { return Timing_SleepPrecise(microseconds); }
