#pragma once
// The debug overlay, drawn over the finished frame: the frame rate with
// coloured timing bars of the frame's stages, a title bar with the runner
// and game versions, and a small menu that switches the frame-rate display
// and the audio view. Its flags are `CommandLine_Options.debugOverlayFlags`
// ("-debug", "-audiodebug", `show_debug_overlay`); hidden tap patterns on
// the window open the title bar and the menu. Main thread only.

#include <cstdint>

#include "runner/graphics/OverlayText.h"

// At most this many timers are kept per frame; later ones are dropped.
constexpr int32_t DEBUG_OVERLAY_MAX_TIMERS = 1024;

// Empties the frame's timers and opens "Total".
void DebugOverlay_StartFrame();
// Opens a timer of `colour` (0xAARRGGBB) named `label` (kept, not copied).
void DebugOverlay_PushTimer(uint32_t colour, const char* label);
// Closes the innermost open timer, if any.
void DebugOverlay_PopTimer();
// The end of the frame: closes the timers, takes the overlay's clicks and
// draws what the flags ask for.
void DebugOverlay_DrawFPS();

// A click at window position (x, y) in a window of `width` x `height`, as
// the overlay's input sees it: the title bar's CLOSE, the menu's switches
// and the tap patterns.
void DebugOverlay_Click(int32_t x, int32_t y, int32_t width, int32_t height);

// Figures for tests.
int32_t DebugOverlay_TimerCount();
int32_t DebugOverlay_OpenTimerCount();
