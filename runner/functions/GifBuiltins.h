#pragma once
// The GIF recording built-ins: `gif_open` starts a recording of a fixed
// size, `gif_add_surface` adds a surface's pixels as a frame (with its own
// quantised palette, or the fixed 256-colour palette for quality 0),
// `gif_save` writes the animation to a file and `gif_save_buffer` hands it
// over in a buffer. A recording id is a slot of one table; slots are reused
// from the lowest. The data stream is giflib's, written into a grow buffer
// as it is encoded. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

namespace gif_builtins {

void F_GifOpen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GifAddSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GifSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GifSaveBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace gif_builtins

// The fixed palette's index of a colour: 32 x (red >> 5) + 4 x (green >> 5)
// + (blue >> 6).
int32_t Gif_PaletteIndex(uint32_t red, uint32_t green, uint32_t blue);

// Recordings still open (never saved).
int32_t Gif_CountOpen();
// Shut-down: every recording still open is dropped with its buffer.
void Gif_FreeAll();
