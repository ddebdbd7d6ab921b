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
