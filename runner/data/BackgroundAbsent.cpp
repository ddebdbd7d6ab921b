// The background assets as they are until their chunk is read: the table is
// empty, so no index names a background or a tile set.
#include "runner/data/Background.h"

// Answers for backgrounds, whose table comes later: no such background.
bool Background_GetSize(int32_t, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    return false;
}

// Answers for tile sets, whose table comes later: no such tile set.
bool Tileset_GetAnimation(int32_t, int32_t* framesPerTile, int64_t* frameTime)
{
    *framesPerTile = 0;
    *frameTime = 0;
    return false;
}

// Answers for backgrounds, whose table comes later: no texture to make.
void Background_InitTextures() {}

// Answers for backgrounds, whose table comes later: nothing to free.
void Background_FreeAll() {}

// Answers for backgrounds, whose table comes later: no such background.
bool Background_Exists(int32_t) { return false; }

// Answers for backgrounds, whose table comes later: there is nothing to draw.
void Background_DrawTiled(int32_t, float, float, float, float, bool, bool, float, float, float, float, uint32_t,
                          float)
{
}

// Answers for backgrounds, whose table comes later: there is nothing to draw.
void Background_DrawPart(int32_t, float, float, float, float, float, float, float, float, uint32_t, float) {}

// Answers for backgrounds, whose table comes later: no name is known.
int32_t Background_FindByName(const char*) { return -1; }
