#pragma once
// The drawing of one frame of the current room (`DrawRoom`): Pre-Draw into
// the window, every enabled view (or the whole room once) into the
// application surface, Post-Draw, the application surface scaled into the
// window, then the GUI events on top. The game step's draw stage calls it
// once per frame. Main thread only.

#include <cstdint>

// The index of the view being drawn or updated (`view_current`); 0 at other
// times.
extern int32_t View_Current;
// Microseconds spent in view clears and in releasing the application
// surface target since the frame-rate display last read it.
extern int64_t Graphics_GPUWaitTotal;

// One frame of the current room.
void DrawRoom();
// At room start and after a loaded game: the frame size from the enabled
// views' ports (or the room size).
void Graphics_UpdateScreenSize();
