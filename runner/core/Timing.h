#pragma once
// The engine's one clock (the sleep that paces frames is
// runner/platform/PreciseSleep.h).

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
