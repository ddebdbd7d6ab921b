#pragma once
// The sleep that paces frames, on the engine clock of runner/core/Timing.h;
// the main thread's last stretch of it pumps the window's events.

#include <cstdint>

// Sleeps until `microseconds` after the call (at most 3,000,000) and answers
// the time reached. All but the sleep margin is slept by the system in one
// sleep; the margin in another, which ends as long before the target as the
// calling thread's wake-ups lately came late, and the rest is spent checking
// the clock, so the wake-up lands within microseconds of the target. The main
// thread pumps its window events once before that last stretch. Zero or
// negative requests answer 0 at once.
int64_t Timing_SleepPrecise(int64_t microseconds);
// The same up to the engine time `target` (microseconds on the engine
// clock), so that the time spent before the call does not add to the wait.
int64_t Timing_SleepUntil(int64_t target);
int64_t Timing_Sleep(int64_t microseconds);
