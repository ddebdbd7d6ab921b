/*
 * Defines the single game-speed clock. The rate, stamp and delta it keeps are what each tick and
 * the rate query read.
 */
#include "runner/core/GameSpeed.h"

#include "runner/core/Timing.h"

CGameSpeed GameSpeed;

void CGameSpeed::SetFPS(double rate)
{
    fps = rate;
    Reset();
}

void CGameSpeed::Reset()
{
    accumulated = 0;
    lastDelta = 0;
    paused = false;
    lastStamp = fps > 0.0 ? Timing_GameTime() : 0;
}

void CGameSpeed::Tick()
{
    // At a rate of 60, each tick adds 1,000,000 / 60 truncated to 16,666 microseconds.
    const int64_t next = fps > 0.0 ? lastStamp + int64_t(1000000.0 / fps) : Timing_GameTime();
    lastDelta = next - lastStamp;
    if (!paused)
        accumulated += lastDelta;
    lastStamp = next;
}

double CGameSpeed::GetFPS() const
{
    if (fps > 0.0)
        return fps;
    if (lastDelta > 0)
        return 1000000.0 / double(lastDelta);
    // The value of 30 is reached only when no rate is set and no positive delta has been measured
    // yet.
    return 30.0;
}
