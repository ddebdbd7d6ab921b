#pragma once
// Textured quads: the emitters that turn a request to draw a texture (or a
// texture-page entry) at a place, scaled, rotated and coloured, into
// vertices of the batch. Every emitter answers true when it drew, or had
// nothing to draw, for a valid texture, and false for an invalid id or
// entry. Angles are radians, counter-clockwise on the y-down screen.

#include <cstdint>

struct GraphicsTexture;
struct TexturePageEntry;

// The 24-byte vertex of textured drawing.
struct TexturedVertex {
    float u, v;
    uint32_t colour;  // 0xAABBGGRR
    float x, y, z;
};

// Alpha packings: truncated (0 below 0, 255 from 256 up) and rounded.
uint32_t TextureQuad_PackPlain(uint32_t colour, float alpha);
uint32_t TextureQuad_PackRounded(uint32_t colour, float alpha);

bool Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
bool PageEntry_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha);
bool Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha);
bool PageEntry_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha);
bool PageEntry_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                           float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                           uint32_t colour3, uint32_t colour4, float alpha);
bool PageEntry_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, uint32_t colour, float alpha);
bool Texture_DrawSimple(int32_t id, float x, float y);
bool PageEntry_DrawSimple(TexturePageEntry* entry, float x, float y);
bool Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                       bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                       uint32_t colour, float alpha);
bool PageEntry_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                         float yscale, bool htiled, bool vtiled, float, float, float, float, uint32_t colour,
                         float alpha);
// Corners top-left, top-right, bottom-right, bottom-left.
bool Texture_DrawQuad(GraphicsTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, float leftU, float topV, float rightU, float bottomV, uint32_t colour1,
                      uint32_t colour2, uint32_t colour3, uint32_t colour4);
