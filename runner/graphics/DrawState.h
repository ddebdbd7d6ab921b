#pragma once
// The draw state that every 2-D drawing call reads without being given it:
// the draw colour word (draw alpha in its top byte), the circle precision
// with its sine and cosine tables, the corner-id switch and the vector and
// skeleton drawing switches, with the colour-word helpers built on them.
// Values live for the whole run. Main thread only.

#include <cstdint>

// `shader_enable_corner_id`: the four corners of a quad carry their number
// in the lowest bits of red and blue, for shaders to read. Off at start.
extern bool Draw_CornerIds;
// Read by vector-sprite drawing: antialiasing on, and its level 0..1.
extern bool Draw_SwfAntialias;
extern float Draw_SwfAntialiasLevel;
// Read by skeleton drawing: the skeleton's own blend modes are used.
extern bool Draw_SkeletonBlendModes;

// Added to x and y by the 2-D shapes where each says so: it moves a shape
// onto the pixel centres the rasteriser samples.
inline constexpr float Draw_PrimitiveOffsetX = 1.0f;
inline constexpr float Draw_PrimitiveOffsetY = 1.0f;

// The low 24 bits of `colour` below the current draw alpha byte.
void Draw_SetColour(uint32_t colour);
// The whole colour word (0xAABBGGRR), alpha byte included.
uint32_t Draw_GetColour();
// `draw_set_alpha`: clamped to 0..1 and kept as a whole alpha byte, which
// also becomes the colour word's top byte.
void Draw_SetAlpha(float alpha);
// The alpha byte as a fraction (0.5 set reads back as 127 / 255).
float Draw_GetAlpha();
// The alpha byte itself.
uint32_t Draw_GetAlphaByte();
// Game start: the colour word becomes the default draw colour as a whole
// (the draw alpha is left alone).
void Draw_ResetColour();
// The options' draw colour: both the colour word and the default.
void Draw_SetColourAndDefault(uint32_t colour);
// The whole colour word set without touching the draw alpha (registration
// of the 3-D built-ins sets opaque white this way).
void Draw_SetColourWord(uint32_t word);
// Game end and shut-down: opaque black, draw alpha 255.
void Draw_ResetToBlack();

// Limited to 4..64 and rounded down to a multiple of 4; the tables are
// built again for the new precision.
void Draw_SetCirclePrecision(int32_t count);
int32_t Draw_GetCirclePrecision();
// Precision 24, as at start-up.
void Draw_ResetCirclePrecision();
// precision + 1 entries: entry i is the cosine (sine) of 2 pi i / precision,
// so the last one repeats the first.
const float* Draw_CircleCos();
const float* Draw_CircleSin();

// (colour AND 0xFFFFFF) with alpha × 255 truncated and limited to 0..255
// as its top byte; the alpha is not clamped first.
uint32_t Colour_WithAlpha(uint32_t colour, float alpha);
// (colour AND 0xFFFFFF) below the current draw alpha byte.
uint32_t Colour_WithDrawAlpha(uint32_t colour);

// The four colour words of a quad's corners (top-left, top-right,
// bottom-right, bottom-left) for the colour and alpha, corner ids included
// when they are on. The array is shared and overwritten by the next call.
const uint32_t* Colour_CornerColours(uint32_t colour, float alpha);
