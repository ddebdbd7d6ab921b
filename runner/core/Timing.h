#pragma once
// The engine's one clock and the sleep that paces frames.

#include <cstdint>

// Starts the clock; called once at start-up, before anything reads the time.
// Also starts the game clock below, in fixed steps when the command line
// asks for them ("--fixed-step").
void Timing_Init();

// Microseconds since `Timing_Init`, from a monotonic clock.
int64_t Timing_GetTime();

// The clock's raw reading taken by `Timing_Init` (microseconds on the
// monotonic clock), so that `Timing_GetTime` plus it is the raw clock now.
int64_t Timing_GetStartCount();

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

// The game clock: the time the game's logic reads (the step clock and
// `delta_time`, `get_timer`, `current_time`, the seed of `randomize`). It
// is the engine clock, unless fixed steps are on: then it stands at 0 from
// start-up and moves only when the frame loop advances it by one step, so
// that every run counts the same times.
bool Timing_FixedStep();
int64_t Timing_GameTime();
// Moves the game clock on by one step's microseconds (fixed steps only).
void Timing_AdvanceFixedStep(int64_t microseconds);
// The reading `randomize` seeds from: the raw clock (time since start plus
// the start reading), or the game clock in fixed steps.
int64_t Timing_SeedReading();
