// Vector sprites as they are until their shapes are read: a kind-1 record
// keeps its page entries and builds no vector data, so it has no bounds of
// its own and draws nothing.
#include "runner/data/VectorSprite.h"

// Answers for vector shapes, which come later: nothing is built, nothing is damaged.
bool VectorSprite_Load(CSprite*, const uint8_t*, uint32_t, int32_t, int32_t) { return true; }

// Answers for vector shapes, which come later: no data to free.
void VectorSprite_Free(CSprite*) {}

// Answers for vector shapes, which come later: no data, no bounds.
bool VectorSprite_FrameBounds(const CSprite*, int32_t, float*) { return false; }

// Answers for vector shapes, which come later: no data, no bounds.
bool VectorSprite_Bounds(const CSprite*, float*) { return false; }

// Answers for vector shapes, which come later: nothing to draw.
void VectorSprite_Draw(CSprite*, int32_t, float, float, float, float, float, float, float, uint32_t, float) {}

// Answers for vector shapes, which come later: nothing to draw.
void VectorSprite_DrawTiled(CSprite*, int32_t, float, float, float, float, bool, bool, float, float, float, float,
                            uint32_t, float)
{
}

// Answers for vector shapes, which come later: no shapes hold a point.
bool VectorSprite_ContainsPoint(const CSprite*, int32_t, float, float, float, float, float, float, float)
{
    return false;
}

// Answers for vector shapes, which come later: nothing to draw.
void VectorSprite_DrawShape(CSprite*, int32_t, int32_t, int32_t, float, float, float, float, float, uint32_t,
                            uint32_t, float)
{
}
