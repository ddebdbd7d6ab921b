#pragma once
// Vector sprites: the shapes a kind-1 sprite record carries beside its
// page entries, their bounds, and their drawing. Main thread only.

#include <cstdint>
#include <string>

class CSprite;

// Builds the vector data of a kind-1 record from `size` bytes at `data`
// (copied: the bytes may go after the call) with the record's origin into
// the sprite's `vectorData`, and sets the sprite's size, masks, box, frame
// count and cull radius from it; false, with the reason in `why`, when the
// data is damaged (the sprite's vector data is then left as it was).
bool VectorSprite_Load(CSprite* sprite, const uint8_t* data, uint32_t size, int32_t xOrigin, int32_t yOrigin,
                       std::string* why = nullptr);
void VectorSprite_Free(CSprite* sprite);
// The frame's bounds (left, top, right, bottom); false without data.
bool VectorSprite_FrameBounds(const CSprite* sprite, int32_t frame, float bounds[4]);
// The bounds of the whole timeline; false without data.
bool VectorSprite_Bounds(const CSprite* sprite, float bounds[4]);
void VectorSprite_Draw(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha);
void VectorSprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                            bool vtiled, float left, float top, float width, float height, uint32_t colour,
                            float alpha);
// Whether the point lies inside a fill triangle of the shape item with the
// id `shapeId` placed at (x, y) with the angle (degrees) and scales.
bool VectorSprite_ContainsPoint(const CSprite* sprite, int32_t shapeId, float x, float y, float angle, float xscale,
                                float yscale, float px, float py);
// The shape item with the id `shapeId`; ids -1 and -2 save and restore
// the render states around a run of clipped shapes.
void VectorSprite_DrawShape(CSprite* sprite, int32_t shapeId, int32_t depth, int32_t clipDepth, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2, float alpha);
