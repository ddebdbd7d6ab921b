#pragma once
// The main loop's clock and the display settings it paces by: the frame
// loop (runner/run/Frame.h) keeps them, every layer may read them (the
// measured frame rate, the display's refresh). Main thread only.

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
