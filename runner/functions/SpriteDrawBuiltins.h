#pragma once
// The built-ins that draw sprites, backgrounds, surfaces, vector shapes
// and paths, and the sprite drawing forms compiled code calls directly.

#include <cstdint>

class CInstance;

// The instance's sprite at its position with its image index, scales,
// angle, blend and alpha; a missing sprite is a non-fatal report.
void Draw_Self(CInstance* self);
// Compiled code's forms: a sub-image below 0 is the instance's image index
// truncated; a missing sprite stops the game ("Unable to render sprite").
void Draw_Sprite(CInstance* self, int32_t sprite, int32_t subimage, float x, float y);
void Draw_SpriteExt(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);

void SpriteDraw_RegisterBuiltins();
