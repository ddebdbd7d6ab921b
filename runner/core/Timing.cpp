#include "runner/core/Timing.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "runner/core/Thread.h"
#include "runner/core/WakeLateness.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kNanosPerMicro = 1000;
constexpr int64_t kMicrosPerMilli = 1000;
constexpr int64_t kLongestSleep = 3000000;

int64_t g_startTime = 0;
// The game clock in fixed steps.
bool g_fixedStep = false;
int64_t g_fixedTime = 0;
thread_local CWakeLateness t_wakeLateness;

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

void Timing_Init()
{
    g_startTime = MonotonicMicros();
    g_fixedStep = CommandLine_Options.fixedStep;
    g_fixedTime = 0;
    // The system may put a sleeping thread's wake-up off by its timer slack
    // (50 microseconds unless set), to wake it together with others; every
    // microsecond of that the precise sleep would spin instead. Threads
    // started later inherit the setting.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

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

bool Timing_FixedStep() { return g_fixedStep; }

int64_t Timing_GameTime() { return g_fixedStep ? g_fixedTime : Timing_GetTime(); }

void Timing_AdvanceFixedStep(int64_t microseconds)
{
    if (g_fixedStep && microseconds > 0) g_fixedTime += microseconds;
}

int64_t Timing_SeedReading() { return g_fixedStep ? g_fixedTime : Timing_GetTime() + g_startTime; }
