#pragma once
// The main loop's step clock: when the last step began, the time between
// the last two steps and the number of steps run. The step (run/Step.h)
// advances it; every layer may read it. Main thread only.

#include <cstdint>

// The microsecond time at which the last step began, and the time between
// the starts of the last two steps (`delta_time`).
extern int64_t Step_Time;
extern int64_t Step_DeltaTime;
// Steps since the game started.
extern int32_t Step_Counter;
