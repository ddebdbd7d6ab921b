#pragma once
// The splash image as the start-up draws it: a texture made from the
// image file's bytes at the first draw, shown as one white quad over the
// window, and freed when the splash ends. Main thread only.

#include <cstdint>

// Draws the image over the rectangle of a window of the given size; an
// image that cannot be decoded draws nothing (and is not tried again
// until the splash is freed).
void Splash_DrawImage(const uint8_t* file, uint32_t size, int32_t windowWidth, int32_t windowHeight, float left,
                      float top, float right, float bottom);
// Frees the texture.
void Splash_FreeImage();
