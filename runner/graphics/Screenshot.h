#pragma once
// `--screenshot FILE`: the last drawn frame as a PNG file; and the grab of
// that frame for `screen_save`. With a window the file holds the frame as
// the window shows it (the GUI layer and overlays are drawn over the
// window, not into the application surface); without one, and for
// `screen_save`, the application surface as the views left it.
// The file is written beside its final name and renamed over it, so a
// failed write never leaves a partial image. Main thread only.

#include <cstdint>

// False, with a line on the main console, when there is no application
// surface or the file cannot be written.
bool Graphics_SaveScreenshot(const char* path);
// Keeps the frame as the window will show it, GUI layer and overlays
// included, for the next `Graphics_SaveScreenshot` in place of the
// application surface; the frame's end calls it while a screenshot is asked
// for. Nothing without a device.
void Graphics_CaptureShownFrame();
// Forgets a kept frame (a later frame drew no overlay).
void Graphics_ForgetShownFrame();
// While a screenshot is asked for, the application surface's picture is
// copied before a display reset takes it: a last frame that draws nothing
// (its step changed the room) then still has the frame drawn before it to
// save.
void Graphics_SetScreenshotWanted(bool wanted);
void Graphics_KeepFrameBeforeSurfaceLoss();

// The picture of the current frame as 4-byte pixels, blue first, in a new
// memory-manager block the caller frees, with its size; null (and a size
// of 0 x 0) when there is no application surface to read.
uint8_t* Graphics_GrabScreen(int32_t* width, int32_t* height);

class TBitmap;
// A rectangle of the current frame, clipped to it, as a new 32-bit bitmap
// the caller deletes; null when nothing of it lies on the frame or there is
// no application surface.
TBitmap* Graphics_GrabScreenBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
