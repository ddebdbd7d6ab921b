#pragma once
// The main loop's clock and the display settings it paces by, and how a
// frame is paced to its target rate; the loop's turn itself (`Run_Frame`)
// stands above every subsystem it drives. Main thread only.

#include <cstdint>

// What the display tells the frame loop; owned by the graphics device,
// which fills it once a display exists. Until then no vertical blank can be
// waited for and every frame sleeps.
struct FrameDisplaySettings {
    float refreshRate = 60.0f;
    bool vsync = false;
    int32_t timingMethod = 1;        // 0 sleeps, 1 counts vertical blanks
    bool vblankAvailable = false;    // the display can pace presents
    bool pacing = true;              // frame pacing on (the debugger switches it)
};
extern FrameDisplaySettings FrameDisplay;

// The frame clock.
struct FrameClock {
    int64_t frameMark = 0;   // when the previous frame's work began
    int64_t secondMark = 0;  // start of the current counting second
    int32_t frameCounter = 0;
    int32_t fps = 0;         // frames of the last whole second (`fps`)
    int32_t targetFps = 60;  // this frame's rate, for the vertical-blank wait
    int32_t swapInterval = 0;
    int64_t loopEntryTime = 0;
    int64_t framesRun = 0;   // frames since the loop began
    // How late the last wait's wake-up came (0 when it did not wait, or was
    // later than a whole frame): taken out of the next wait, so that late
    // wake-ups do not add up and slow the game.
    int64_t lateness = 0;
};
extern FrameClock Frame;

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
