#pragma once
// The draw state that the quad emitters read without being given it: the
// draw alpha and the corner-id switch, with the colour-word helpers built
// on them. Main thread only.

#include <cstdint>

// `shader_enable_corner_id`: the four corners of a quad carry their number
// in the lowest bits of red and blue, for shaders to read. Off at start.
extern bool Draw_CornerIds;

// `draw_set_alpha`: clamped to 0..1 and kept as a whole alpha byte.
void Draw_SetAlpha(float alpha);
// The alpha byte as a fraction (0.5 set reads back as 127 / 255).
float Draw_GetAlpha();

// (colour AND 0xFFFFFF) with alpha × 255 truncated and limited to 0..255
// as its top byte; the alpha is not clamped first.
uint32_t Colour_WithAlpha(uint32_t colour, float alpha);

// The four colour words of a quad's corners (top-left, top-right,
// bottom-right, bottom-left) for the colour and alpha, corner ids included
// when they are on. The array is shared and overwritten by the next call.
const uint32_t* Colour_CornerColours(uint32_t colour, float alpha);
