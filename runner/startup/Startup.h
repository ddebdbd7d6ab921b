#pragma once
// Bringing the runner up: `Runner_InitSubsystems` prepares the process-wide
// services and connects the subsystems present in this build to each
// other; `StartupSequence` loads the game, opens the window and the
// graphics device, shows the splash image and starts the game, announcing
// every step on the debug console. Main thread only.

#include <cstdint>

// Connects the subsystems of this build and prepares the process. False,
// with the exit code 1 and a line naming it, when a registration a lower
// layer needs was not made (Registrations.h).
bool Runner_InitSubsystems();
// Loads and starts the game named by the command line (or data.win beside
// the program). Stops early, leaving the run stopped, when the game cannot
// be loaded or the graphics device cannot start, and before loading when a
// lower layer lacks a registration (Registrations.h).
void StartupSequence();
// The last start-up step: the second pass over the data file, the
// preparation of the game and the start of the run.
bool Runner_DoTheWork();

// A fatal report on the error console when `count` skeleton animations
// failed to load with the game (their last message is in
// `Skeleton_ErrorBuffer`); nothing for 0.
void Startup_ReportSkeletonErrors(int32_t count);

// Registers every built-in function group by group, in the fixed order that
// gives each built-in its index (the data file's first pass calls it).
void InitKWLFunctions();

// The groups `InitKWLFunctions` registers, as (label, registrar) rows; an
// absent group has no registrar.
struct BuiltinGroup {
    const char* label;
    void (*registrar)();
};
int32_t Startup_BuiltinGroupCount();
const BuiltinGroup& Startup_BuiltinGroup(int32_t index);

// The splash image.
bool Splash_IsAvailable();
void Splash_Show();
// Frame index 0 and up draws the image (read on the first call); -1
// releases it.
void Splash_Draw(int32_t frame);

// Where a splash image of w × h lands in a window of ww × wh, keeping its
// aspect ratio: the margins on each side as fractions of the window size.
struct SplashRect {
    float left, top, right, bottom;  // window pixels
};
SplashRect Splash_Fit(float windowWidth, float windowHeight, float imageWidth, float imageHeight);
// The size in a PNG file's header; false for anything that is not a PNG
// file with a header chunk.
bool Splash_PngSize(const uint8_t* file, uint32_t size, uint32_t* width, uint32_t* height);
