#pragma once
// Drawing a sprite: each operation picks the frame, decides whether the
// sprite can be seen at all (culling against the view, for the operations
// that draw at a position) and hands the frame to a quad emitter of the
// graphics layer: the texture-page entry emitter when the sprite has page
// entries, else the texture-table emitter for its run-time textures.
// Vector and skeleton frames go to their own layers (VectorSprite.h,
// Skeleton.h). Nothing here touches the device. Every operation does
// nothing for a null sprite or one without frames; a frame argument may be
// any integer and is taken into 0 .. count - 1. Angles are degrees
// counter-clockwise. Main thread only.

#include <cstdint>

class CInstance;
class CSkeletonSprite;
class CSprite;

// The instance whose draw event (or sprite) is being drawn; null otherwise.
// Skeleton sprites take their animation from it.
extern CInstance* Draw_CurrentInstance;

// Set while scripts draw through an orthographic projection of their own:
// nothing is culled then.
extern bool Graphics_ScriptOrthoProjection;

void SpriteDraw(CSprite* sprite, float subimage, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha);
// The instance form with the instance's fields as numbers
// (runner/object/InstanceDraw.h reads them from the instance): the frame
// is the whole image index, truncated; a skeleton sprite is drawn at
// `skeletonTime`, which only skeleton sprites read.
void Sprite_DrawInstanceFields(CSprite* sprite, float imageIndex, float x, float y, float xscale, float yscale,
                               float angle, uint32_t blend, float alpha, float skeletonTime);
// Unscaled and unturned, at the origin.
void Sprite_Draw(CSprite* sprite, int32_t frame, float x, float y);
// As `Sprite_Draw` at the instance's position and image index.
void Sprite_DrawInstanceFieldsSimple(CSprite* sprite, float imageIndex, float x, float y, float skeletonTime);
void Sprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha);
void Sprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, uint32_t colour, float alpha);
// Corners top-left, top-right, bottom-right, bottom-left; page entries only.
void Sprite_DrawPos(CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);
// The frame's top-left corner at (x, y), stretched to width x height.
void Sprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                          uint32_t colour, float alpha);
void Sprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                      float alpha);

// The view test: whether a circle of `radius` around (cx, cy) reaches the
// cull bounds. Out of view, a sprite is still drawn in the newer object
// model while a camera that is not 2-D is active.
bool Sprite_CircleInView(float cx, float cy, float radius);
