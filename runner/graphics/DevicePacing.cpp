/*
 * Decides how each frame is presented. It also lines frames up with the vertical blank when the
 * loop counts time in blanks. `SwapInterval` picks the interval. `WaitVBlank` runs `PlanWait`, a
 * sleep, the blank wait and `EndWait`. `m_last` and `m_carried` link one frame's timing to the
 * next. A ring of recent blank waits counts the long ones. Ten long waits, or a display that
 * cannot wait, switch on a fallback that stays until `ResetFallback`.
 */
#include "runner/graphics/DevicePacing.h"

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"

#include <algorithm>
#include <iterator>

int DisplayPacing::SwapInterval(const DisplayFrameTiming& timing, bool vsync, float refreshRate,
                                IVBlankOutput* output)
{
    // A frame that returns early leaves the wait time at 0.
    m_waitTime = 0;
    if (timing.resetCountdown == 1)
        return -1;
    // With sleep timing or after a fallback, no blank wait happens: the interval just follows the
    // vsync setting.
    if (timing.sleepTiming || m_fallback)
        return vsync ? 1 : 0;
    return IntervalAfterWait(timing, WaitVBlank(timing, refreshRate, output));
}

int DisplayPacing::IntervalAfterWait(const DisplayFrameTiming& timing, bool presentFree)
{
    // A frame that is not free needs vsync. A free frame gets interval 0 only when blanks are not
    // counted; a frame that is merely late still gets 1.
    if (!presentFree)
        return 1;
    return timing.vblanksPerFrame == 0 ? 0 : 1;
}

bool DisplayPacing::WaitVBlank(const DisplayFrameTiming& timing, float refreshRate, IVBlankOutput* output)
{
    const WaitPlan plan = PlanWait(timing, refreshRate, Timing_GetTime());
    // This stays -1 when no wait was planned or `output` is null. A planned wait with -1 makes
    // `EndWait` fall back.
    int64_t blankWait = -1;
    if (plan.waitBlank) {
        Timing_Sleep(plan.sleepFor);
        if (output != nullptr) {
            const int64_t before = Timing_GetTime();
            output->WaitForVBlank();
            blankWait = Timing_GetTime() - before;
        }
    }
    EndWait(timing, refreshRate, plan, blankWait, Timing_GetTime());
    return plan.presentFree;
}

namespace {

// Microseconds per refresh, with 60 Hz for a rate of 0 or below: 16666.67.
float DisplayPeriod(float refreshRate) { return 1000000.0f / (refreshRate > 0.0f ? refreshRate : 60.0f); }

int64_t TargetFrameTime(const DisplayFrameTiming& timing)
{
    // At 60 frames per second this is 16666 (truncated).
    return static_cast<int64_t>(1000000.0 / (timing.targetFrameRate > 0 ? timing.targetFrameRate : 60.0));
}

}  // namespace

DisplayPacing::WaitPlan DisplayPacing::PlanWait(const DisplayFrameTiming& timing, float refreshRate, int64_t now)
{
    WaitPlan plan;
    plan.now = now;
    plan.last = m_last;
    // On the first frame the elapsed time is 0. `plan.last` stays -1, so `EndWait` leaves the
    // carried error alone.
    if (m_last == -1)
        m_last = now;
    const float period = DisplayPeriod(refreshRate);
    const int64_t target = TargetFrameTime(timing);
    // A reset is due: the plan neither presents freely nor waits.
    if (timing.resetCountdown == 1) {
    } else if (timing.vblanksPerFrame <= 0) {
        plan.presentFree = true;
    } else if (const int64_t elapsed = now - m_last; elapsed - m_carried >= target) {
        ++m_attempts;
        plan.presentFree = true;
    } else {
        // Sleeps until 0.9 of a refresh before the target, then waits for the blank. Example:
        // target 16666, period 16666.67, elapsed 1000, carried 0 gives 666. A negative result
        // becomes 0, and the cap is one second.
        const double sleepFor = static_cast<double>(target) - 0.9 * period - static_cast<double>(elapsed) +
                                static_cast<double>(m_carried);
        plan.waitBlank = true;
        plan.sleepFor = static_cast<int64_t>(std::clamp(sleepFor, 0.0, 1000000.0));
    }
    return plan;
}

void DisplayPacing::EndWait(const DisplayFrameTiming& timing, float refreshRate, const WaitPlan& plan,
                            int64_t blankWait, int64_t end)
{
    const float period = DisplayPeriod(refreshRate);
    if (plan.waitBlank) {
        // -1 means the display has no blank wait, so pacing falls back at once.
        if (blankWait < 0) {
            MainConsole->Output(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
            m_fallback = true;
            ResetRing();
        } else {
            RecordWait(blankWait, period);
        }
        // `m_attempts` counts both late frames and frames that waited.
        ++m_attempts;
    }
    m_last = end;
    m_waitTime = end - plan.now;
    if (plan.last != -1) {
        const int64_t limit = static_cast<int64_t>(period);
        // The error adds the target and subtracts the frame's real length. Example: target 16666
        // and a frame of 17000 carry -334, which shortens the next sleep. It is clamped to plus or
        // minus one period.
        m_carried = std::clamp<int64_t>(m_carried + TargetFrameTime(timing) - (end - plan.last), -limit, limit);
    }
}

void DisplayPacing::RecordWait(int64_t duration, float period)
{
    const float longWait = 1.1f * period;
    // Once the write index reaches the read index, the oldest entry is dropped with its long
    // count, so the ring keeps the 60 latest waits.
    m_write = (m_write + 1) % kRingSize;
    if (m_write == m_read) {
        // At 60 Hz a wait longer than 18333 microseconds counts as long.
        if (static_cast<float>(m_ring[m_read]) > longWait)
            --m_longCount;
        m_read = (m_read + 1) % kRingSize;
    }
    m_ring[m_write] = duration;
    if (static_cast<float>(duration) > longWait)
        ++m_longCount;
    if (m_longCount >= 10) {
        MainConsole->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
        m_fallback = true;
        ResetRing();
    }
}

void DisplayPacing::ResetRing()
{
    // Clears the recorded waits and counts only; `m_fallback` is set by the callers.
    std::fill(std::begin(m_ring), std::end(m_ring), 0);
    m_write = m_read = 0;
    m_longCount = 0;
}

void DisplayPacing::ResetFallback()
{
    m_fallback = false;
    ResetRing();
}
