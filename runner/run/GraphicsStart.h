#pragma once
// The start-up step "Init Graphics": the full-screen display mode the game
// options ask for, then the graphics device and the textures of the
// backgrounds and sprites.

#include <cstdint>

// False when the graphics device cannot start.
bool Graphics_InitDevice();

// The display settings of the options' codes: resolution codes 1 to 6,
// frequency codes 1 to 5 and depth codes 1 and 2; -1 for any other code.
struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t frequency;
    int32_t bitsPerPixel;
};
DisplayMode Display_ModeForCodes(int32_t resolution, int32_t frequency, int32_t depth);
