#include "runner/core/Timing.h"

#include <sys/prctl.h>
#include <time.h>

#include "runner/core/CommandLineOptions.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kNanosPerMicro = 1000;

int64_t g_startTime = 0;
// The game clock in fixed steps.
bool g_fixedStep = false;
int64_t g_fixedTime = 0;

int64_t MonotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kMicrosPerSecond + now.tv_nsec / kNanosPerMicro;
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

bool Timing_FixedStep() { return g_fixedStep; }

int64_t Timing_GameTime() { return g_fixedStep ? g_fixedTime : Timing_GetTime(); }

void Timing_AdvanceFixedStep(int64_t microseconds)
{
    if (g_fixedStep && microseconds > 0) g_fixedTime += microseconds;
}

int64_t Timing_SeedReading() { return g_fixedStep ? g_fixedTime : Timing_GetTime() + g_startTime; }
