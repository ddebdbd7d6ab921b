#pragma once
// The background assets (the BGND chunk): images that rooms tile and
// stretch, and the tile sets of tilemap layers. Main thread only.

#include <cstdint>

// The size of the background with the index; false when there is none.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
// The animation of a tile set: frames per tile and microseconds per frame;
// false when the tile set does not exist.
bool Tileset_GetAnimation(int32_t background, int32_t* framesPerTile, int64_t* frameTime);
// Makes the textures of every background (graphics start).
void Background_InitTextures();
// Shut-down: every background is freed.
void Background_FreeAll();

// Whether background `index` exists; the background slots and legacy
// tiles of rooms without layers draw only those that do.
bool Background_Exists(int32_t index);
// Tiled over the view rectangle, and a part of it, both at the current
// draw depth.
void Background_DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                          float left, float top, float width, float height, uint32_t colour, float alpha);
void Background_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, uint32_t colour, float alpha);
// The index of the background named exactly `name`; -1 for none.
int32_t Background_FindByName(const char* name);
