#pragma once
// The debug overlay's drawing, shared by the overlay and the views other
// subsystems draw into it (the audio views), and the overlay's switches as
// `CommandLine_Options.debugOverlayFlags` holds them. Draws into the
// current batch; main thread only.

#include <cstdint>

constexpr int32_t DEBUG_OVERLAY_TITLE = 0x1;
constexpr int32_t DEBUG_OVERLAY_FPS = 0x2;
constexpr int32_t DEBUG_OVERLAY_MENU = 0x8;
constexpr int32_t DEBUG_OVERLAY_AUDIO = 0x10;
constexpr int32_t DEBUG_OVERLAY_AUDIO_SYNC = 0x20;

// The texture-table id of the debug font's glyph image (made on first use
// while a device exists; -1 without one), shared with the "debug" font of
// the text drawing; the text's shut-down frees it.
int32_t Text_DebugFontTexture();
void Text_FreeDebugFontTexture();

// Text and shapes in window pixels, in the debug font (colours 0xAARRGGBB).
void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour);
float DebugOverlay_DrawText(float x, float y, uint32_t colour, const char* text);
void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The text four times one pixel off diagonally in `outline`, then in
// `colour`; its width + 2.
float DebugOverlay_Printf(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
float DebugOverlay_TextWidth(const char* text, int32_t length);
// A filled box from (x0, y0) to (x1, y1) at depth `z`.
void DebugOverlay_DrawBar(float x0, float y0, float x1, float y1, uint32_t colour, float z);
