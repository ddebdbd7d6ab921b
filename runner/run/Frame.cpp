/*
 * Plans the pause after each frame and the swap interval, gives the fixed step length, and resets
 * the frame counters as the main loop starts.
 */
#include "runner/run/Frame.h"

#include <cmath>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/platform/EventPump.h"
#include "runner/run/Step.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

}  // namespace

// The wait is the rest of 1/target second, capped at one second: target 60 with 10000 µs elapsed
// leaves 6666 µs. With timingMethod 1 and a vblank, a refresh rate within 0.1 of a multiple below
// 5 of the target replaces the wait with that swap interval. So 120 Hz at 60 gives interval 2,
// while 144 Hz gives a ratio of 2.4 and keeps the wait.
FramePlan Frame_Plan(int64_t elapsed, int32_t target, bool ratioMayApply, bool noWait,
                     const FrameDisplaySettings& display)
{
    FramePlan plan{0, 0};
    if (!noWait && target > 0) {
        float budget = 1000000.0f / float(target) - float(elapsed);
        if (budget < 0.0f)
            budget = 0.0f;
        plan.wait = int64_t(budget);
        if (plan.wait > kMicrosPerSecond)
            plan.wait = kMicrosPerSecond;
    }
    if (display.timingMethod != 1 || !display.vblankAvailable)
        return plan;
    plan.swapInterval = display.vsync ? 1 : 0;
    if (!ratioMayApply || target <= 0)
        return plan;
    const float ratio = display.refreshRate / float(target);
    float n = std::floor(ratio);
    float distance = ratio - n;
    if (distance > 1.0f - distance) {
        n = std::ceil(ratio);
        distance = 1.0f - distance;
    }
    if (distance < 0.1f && n < 5.0f) {
        plan.wait = 0;
        if (int32_t(n) > plan.swapInterval)
            plan.swapInterval = int32_t(n);
    }
    return plan;
}

// A target of 60 gives 16666 µs; a target of 0 or less falls back to 60 per second.
int64_t Frame_FixedStepLength(int32_t target)
{
    return target > 0 ? kMicrosPerSecond / target : kMicrosPerSecond / 60;
}

void Run_EnterMainLoop()
{
    // Both marks start at the same game time, so the first frame and the first second are both
    // measured from here.
    Frame.frameMark = Timing_GameTime();
    Frame.secondMark = Frame.frameMark;
    Frame.fps = 0;
    Frame.frameCounter = 0;
    Frame.framesRun = 0;
    Frame.lateness = 0;
    EventPump_ProcessMessages();
    MainConsole->Output("**********************************.\n");
    MainConsole->Output("Entering main loop.\n");
    MainConsole->Output("**********************************.\n");
    Frame.loopEntryTime = Timing_GameTime();
    Step_Time = Frame.loopEntryTime;
}
