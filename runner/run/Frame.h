#pragma once
// How a frame is paced to its target rate, by the main loop's clock and
// the display settings of runner/core/FrameClock.h; the loop's turn itself
// (`Run_Frame`) stands above every subsystem it drives. Main thread only.

#include <cstdint>

#include "runner/core/FrameClock.h"

// The wait of one frame and the swap interval its present uses.
struct FramePlan {
    int64_t wait;
    int32_t swapInterval;
};
// The pacing rule: the budget of `target` frames per second less the time
// already used, clamped to 0..1,000,000; with `ratioMayApply` and a display
// that paces presents, a refresh rate within 0.1 of a small whole multiple
// (below 5) of the target lets presentation pace the frame instead.
// `noWait` is the newer object model without a set rate.
FramePlan Frame_Plan(int64_t elapsed, int32_t target, bool ratioMayApply, bool noWait,
                     const FrameDisplaySettings& display);

// One step of the target rate in whole microseconds: the game clock's
// advance per frame in fixed steps ("--fixed-step").
int64_t Frame_FixedStepLength(int32_t target);

// Once, when the run starts: the clock and the counters begin now.
void Run_EnterMainLoop();
