#include "runner/graphics/DevicePacing.h"

#include "runner/core/Console.h"

#include <algorithm>
#include <iterator>

DisplayPacing::DisplayPacing(DisplayPacingClock clock) : m_clock(clock) {}

int DisplayPacing::SwapInterval(const DisplayFrameTiming& timing, bool vsync, float refreshRate,
                                IVBlankOutput* output)
{
    m_waitTime = 0;
    if (timing.resetCountdown == 1)
        return -1;
    if (timing.sleepTiming || m_fallback)
        return vsync ? 1 : 0;
    const int64_t start = m_clock.now();
    const bool free = WaitVBlank(timing, refreshRate, output);
    m_waitTime = m_clock.now() - start;
    if (!free)
        return 1;
    return timing.vblanksPerFrame == 0 ? 0 : 1;
}

bool DisplayPacing::WaitVBlank(const DisplayFrameTiming& timing, float refreshRate, IVBlankOutput* output)
{
    const int64_t last = m_last;
    const int64_t now = m_clock.now();
    if (m_last == -1)
        m_last = now;
    const float period = 1000000.0f / (refreshRate > 0.0f ? refreshRate : 60.0f);
    const int64_t target = static_cast<int64_t>(1000000.0 / (timing.targetFrameRate > 0 ? timing.targetFrameRate : 60.0));

    bool result = false;
    if (timing.resetCountdown == 1) {
    } else if (timing.vblanksPerFrame <= 0) {
        result = true;
    } else if (const int64_t elapsed = now - m_last; elapsed - m_carried >= target) {
        ++m_attempts;
        result = true;
    } else {
        const double sleepFor = static_cast<double>(target) - 0.9 * period - static_cast<double>(elapsed) +
                                static_cast<double>(m_carried);
        m_clock.sleep(static_cast<int64_t>(std::clamp(sleepFor, 0.0, 1000000.0)));
        if (output == nullptr) {
            MainConsole->Output(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
            m_fallback = true;
            ResetRing();
        } else {
            const int64_t before = m_clock.now();
            output->WaitForVBlank();
            RecordWait(m_clock.now() - before, period);
        }
        ++m_attempts;
    }

    const int64_t end = m_clock.now();
    m_last = end;
    if (last != -1) {
        const int64_t limit = static_cast<int64_t>(period);
        m_carried = std::clamp<int64_t>(m_carried + target - (end - last), -limit, limit);
    }
    return result;
}

void DisplayPacing::RecordWait(int64_t duration, float period)
{
    const float longWait = 1.1f * period;
    m_write = (m_write + 1) % kRingSize;
    if (m_write == m_read) {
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
    std::fill(std::begin(m_ring), std::end(m_ring), 0);
    m_write = m_read = 0;
    m_longCount = 0;
}

void DisplayPacing::ResetFallback()
{
    m_fallback = false;
    ResetRing();
}
