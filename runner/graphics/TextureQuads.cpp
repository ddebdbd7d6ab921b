/*
 * Turns requests to draw a whole texture, a texture-page entry or part of either into textured
 * vertices in the vertex batch. Each public emitter first finds its texture: a table id, or a page
 * entry's page. It builds four corners with Placer from an anchor, a scale and an optional
 * rotation, and packs colour and alpha into one word per corner. It then writes two triangles
 * through EmitQuad or Texture_DrawQuad, or writes the vertices itself. A page entry is a cropped
 * image inside a larger frame, so its emitters offset by targetX/targetY and take UVs from the
 * source rectangle. The tiled emitters repeat the quad across the view, capped at kMaxTiles.
 */
#include "runner/graphics/TextureQuads.h"

#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/ActiveCamera.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

#include <algorithm>
#include <cmath>

namespace {

// An angle whose magnitude is below this, in radians, is drawn unrotated, which skips cos and sin.
// The general emitters use the finer kGeneralThreshold instead.
constexpr float kExtThreshold = 0.001f;
constexpr float kGeneralThreshold = 0.0001f;
// The largest triangle-list reservation, whole quads only.
constexpr uint32_t kTiledBatch = (VertexBatch_MaxVertices / 6) * 6;
// Beyond this many tiles a tiled draw is a scale that covers the view with
// dust; it is refused rather than left to run for minutes.
constexpr double kMaxTiles = double(1 << 22);

struct Point {
    float x, y;
};

float Depth() { return Graphics_GetDrawDepth(); }

float DrawAlpha() { return Draw_GetAlpha(); }

bool CornerIdsOn() { return Draw_CornerIds; }

// Copies the four corner words into the caller's own array; the tiled emitter later reorders them.
void CornerColours(uint32_t colour, float alpha, uint32_t out[4])
{
    const uint32_t* corners = Colour_CornerColours(colour, alpha);
    std::copy(corners, corners + 4, out);
}

// Places corners relative to an anchor, turned when the angle is not
// below the emitter's threshold.
struct Placer {
    // c and s hold the angle's cosine and sine only when turn is set; otherwise they stay 1 and 0
    // and are not read.
    float x, y, c = 1.0f, s = 0.0f;
    bool turn = false;
    Placer(float ax, float ay, float angle, float threshold) : x(ax), y(ay)
    {
        if (std::fabs(angle) >= threshold) {
            turn = true;
            c = std::cos(angle);
            s = std::sin(angle);
        }
    }
    // Worked example: angle pi/2 gives c=0 and s=1, so the offset (1,0) lands at (x, y-1), which
    // is upward on the y-down screen and so counter-clockwise. When turn is false the offset is
    // simply added.
    Point operator()(float dx, float dy) const
    {
        if (!turn)
            return {x + dx, y + dy};
        return {x + c * dx + s * dy, y - s * dx + c * dy};
    }
};

// Arguments are stored in TexturedVertex field order: u, v, colour, x, y, z.
void Put(TexturedVertex& v, Point p, float u, float tv, uint32_t colour, float z)
{
    v = TexturedVertex{u, tv, colour, p.x, p.y, z};
}

// Six vertices: top-left, top-right, bottom-right, bottom-right,
// bottom-left, top-left; corner colours in the same corner order.
void PutQuad(TexturedVertex* v, const Point corner[4], float u0, float v0, float u1, float v1,
             const uint32_t colour[4], float z)
{
    Put(v[0], corner[0], u0, v0, colour[0], z);
    Put(v[1], corner[1], u1, v0, colour[1], z);
    Put(v[2], corner[2], u1, v1, colour[2], z);
    // The shared corners are copied, so both triangles carry exactly the same position, UV and
    // colour along their common edge.
    v[3] = v[2];
    Put(v[4], corner[3], u0, v1, colour[3], z);
    v[5] = v[0];
}

// An upright rectangle from its top-left corner.
void PutRect(TexturedVertex* v, Point p, float w, float h, float u0, float v0, float u1, float v1,
             const uint32_t colour[4], float z)
{
    // Corners are in PutQuad's order; w and h are already-scaled sizes in screen units.
    const Point corner[4] = {p, {p.x + w, p.y}, {p.x + w, p.y + h}, {p.x, p.y + h}};
    PutQuad(v, corner, u0, v0, u1, v1, colour, z);
}

bool EmitQuad(GraphicsTexture* texture, const Point corner[4], float u0, float v0, float u1, float v1,
              const uint32_t colour[4])
{
    // Reserves six vertices with a 24-byte stride, the size of TexturedVertex. When the
    // reservation comes back null nothing is written, and the answer is still true, as for a drawn
    // quad.
    auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(Primitive_TriangleList, texture, 24, 6));
    if (v == nullptr)
        return true;
    PutQuad(v, corner, u0, v0, u1, v1, colour, Depth());
    return true;
}

void Same(uint32_t colour, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = colour; }

TextureEntry* PageTexture(TexturePageEntry* entry)
{
    // A null entry gives null, and so does a page id that has no live table entry.
    return entry != nullptr ? Texture_GetEntry(entry->texturePage) : nullptr;
}

// Writes through the entry, so a zero target size becomes 1 on the page entry itself and stays
// that way after the draw.
void FixTargetSize(TexturePageEntry* entry)
{
    if (entry->targetWidth == 0)
        entry->targetWidth = 1;
    if (entry->targetHeight == 0)
        entry->targetHeight = 1;
}

// Clips a part rectangle given in the full frame to the cropped image,
// moving the anchor by whole units as the left and top edges move.
void ClipToCrop(const TexturePageEntry& e, float angle, float xscale, float yscale, float& left, float& top,
                float& width, float& height, float& x, float& y)
{
    // Worked example: with targetX 4, left 0, angle 0 and xscale 2, d is 4, width shrinks by 4, x
    // moves right by 8 and left becomes 0. With left 10 instead, the else branch makes left 6, now
    // relative to the cropped image.
    if (left < e.targetX) {
        const float d = float(e.targetX) - left;
        width -= d;
        // The anchor moves along the rotated axes, truncated to whole units, so the clipped part
        // stays where it sat in the full frame.
        x += std::trunc(d * std::cos(angle) * xscale);
        y -= std::trunc(d * std::sin(angle) * yscale);
        left = 0;
    } else {
        left -= float(e.targetX);
    }
    if (top < e.targetY) {
        const float d = float(e.targetY) - top;
        height -= d;
        x += std::trunc(d * std::sin(angle) * xscale);
        y += std::trunc(d * std::cos(angle) * yscale);
        top = 0;
    } else {
        top -= float(e.targetY);
    }
}

void Corners(const Placer& at, float left, float top, float right, float bottom, Point out[4])
{
    out[0] = at(left, top);
    out[1] = at(right, top);
    out[2] = at(right, bottom);
    out[3] = at(left, bottom);
}

}  // namespace

// Both packings settle the range before converting, so that an alpha far
// outside 0..1 (or NaN, which packs as 0) never reaches an integer
// conversion that cannot hold it. Rounding is the default one, ties to
// even.
uint32_t TextureQuad_PackPlain(uint32_t colour, float alpha)
{
    const float a = alpha * 255.0f;
    // Worked example: alpha 0.5 gives 127.5, which packs as 127; alpha 1.2 gives 255 and any
    // negative alpha gives 0. The colour's own top byte is always replaced.
    const uint32_t byte = a >= 255.0f ? 255u : (a > 0.0f ? uint32_t(a) : 0u);
    return (colour & 0xFFFFFFu) | byte << 24;
}

uint32_t TextureQuad_PackRounded(uint32_t colour, float alpha)
{
    const float a = alpha * 255.0f;
    const float clamped = a >= 255.0f ? 255.0f : (a > 0.0f ? a : 0.0f);
    // Worked example: 127.5 rounds to 128 and 126.5 to 126, where PackPlain would give 127 and
    // 126.
    return (colour & 0xFFFFFFu) | uint32_t(std::lrint(clamped)) << 24;
}

bool Texture_DrawQuad(GraphicsTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, float leftU, float topV, float rightU, float bottomV, uint32_t colour1,
                      uint32_t colour2, uint32_t colour3, uint32_t colour4)
{
    // Corners arrive in the order top-left, top-right, bottom-right, bottom-left, which is
    // PutQuad's order.
    const Point corner[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    const uint32_t colour[4] = {colour1, colour2, colour3, colour4};
    return EmitQuad(texture, corner, leftU, topV, rightU, bottomV, colour);
}

bool Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e == nullptr)
        return false;
    // A zero-sized entry is rewritten in the table as 8x8 with texel 0.125, so its UV extent is 8
    // * 0.125 = 1, the whole texture.
    if (e->width == 0 || e->height == 0) {
        e->width = e->height = 8;
        e->texelWidth = e->texelHeight = 0.125f;
    }
    // Worked example: xOrigin 16 at xscale 2 gives left -32, which puts the origin on the anchor
    // before rotation.
    const float left = -xOrigin * xscale, top = -yOrigin * yscale;
    Point corner[4];
    Corners(Placer(x, y, angle, kExtThreshold), left, top, left + float(e->width) * xscale,
            top + float(e->height) * yscale, corner);
    uint32_t colours[4];
    Same(TextureQuad_PackPlain(colour, alpha), colours);
    // The UV extent is width * texelWidth. For an entry from Texture_Register that is 1.0; for one
    // from RegisterSized it can be below 1 when the texture object is larger than the requested
    // size.
    return EmitQuad(e->texture, corner, 0, 0, float(e->width) * e->texelWidth, float(e->height) * e->texelHeight,
                    colours);
}

bool PageEntry_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha)
{
    TextureEntry* t = PageTexture(entry);
    if (t == nullptr)
        return false;
    FixTargetSize(entry);
    const TexturePageEntry& e = *entry;
    // Adding targetX places the cropped image where it sat in the full frame. Worked example:
    // targetX 4, xOrigin 10 and xscale 2 give left -12.
    const float left = (float(e.targetX) - xOrigin) * xscale, top = (float(e.targetY) - yOrigin) * yscale;
    Point corner[4];
    Corners(Placer(x, y, angle, kExtThreshold), left, top, left + float(e.targetWidth) * xscale,
            top + float(e.targetHeight) * yscale, corner);
    uint32_t colours[4];
    CornerColours(colour, alpha, colours);
    // The quad takes its size from the target rectangle and its UVs from the source rectangle; the
    // two can differ when the frame was scaled on the page.
    return EmitQuad(t->texture, corner, float(e.sourceX) * t->texelWidth, float(e.sourceY) * t->texelHeight,
                    float(e.sourceX + e.sourceWidth) * t->texelWidth, float(e.sourceY + e.sourceHeight) * t->texelHeight,
                    colours);
}

bool Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e == nullptr)
        return false;
    Point corner[4];
    // The part hangs from the anchor by its top-left corner with no origin. left, top, width and
    // height are in the entry's own size units and map to UVs through the texel sizes.
    Corners(Placer(x, y, angle, kExtThreshold), 0, 0, width * xscale, height * yscale, corner);
    uint32_t colours[4];
    Same(TextureQuad_PackPlain(colour, alpha), colours);
    return EmitQuad(e->texture, corner, left * e->texelWidth, top * e->texelHeight, (left + width) * e->texelWidth,
                    (top + height) * e->texelHeight, colours);
}

bool PageEntry_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    TextureEntry* t = PageTexture(entry);
    if (t == nullptr)
        return false;
    const TexturePageEntry& e = *entry;
    // After clipping, left and top are relative to the cropped image, and x and y have been moved
    // to compensate.
    ClipToCrop(e, angle, xscale, yscale, left, top, width, height, x, y);
    // These checks trim the part so it does not run past the right or bottom edge of the cropped
    // image.
    if (left + width > e.targetWidth)
        width = float(e.targetWidth) - left;
    if (top + height > e.targetHeight)
        height = float(e.targetHeight) - top;
    // A part clipped away entirely draws nothing but still answers true.
    if (width <= 0 || height <= 0 || e.targetWidth <= 0 || e.targetHeight <= 0)
        return true;
    // Worked example: sourceWidth 50 with targetWidth 100 gives rx 0.5, so left 20 and width 40
    // sample from sourceX+10 to sourceX+30.
    const float rx = float(e.sourceWidth) / float(e.targetWidth), ry = float(e.sourceHeight) / float(e.targetHeight);
    const float u0 = (float(e.sourceX) + rx * left) * t->texelWidth;
    const float u1 = (float(e.sourceX) + rx * (left + width)) * t->texelWidth;
    const float v0 = (float(e.sourceY) + ry * top) * t->texelHeight;
    const float v1 = (float(e.sourceY) + ry * (top + height)) * t->texelHeight;
    Point c[4];
    Corners(Placer(x, y, angle, kExtThreshold), 0, 0, width * xscale, height * yscale, c);
    uint32_t k[4];
    CornerColours(colour, alpha, k);
    // Writes its own vertices because its triangle split differs from PutQuad's.
    auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(Primitive_TriangleList, t->texture, 24, 6));
    if (v == nullptr)
        return true;
    const float z = Depth();
    // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
    Put(v[0], c[0], u0, v0, k[0], z);
    Put(v[1], c[1], u1, v0, k[1], z);
    Put(v[2], c[3], u0, v1, k[3], z);
    v[3] = v[1];
    Put(v[4], c[2], u1, v1, k[2], z);
    v[5] = v[2];
    return true;
}

bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e == nullptr)
        return false;
    Point corner[4];
    // Uses kGeneralThreshold, so smaller angles still rotate here than in the Ext and Part
    // emitters.
    Corners(Placer(x, y, angle, kGeneralThreshold), 0, 0, width * xscale, height * yscale, corner);
    const uint32_t colours[4] = {TextureQuad_PackPlain(colour1, alpha), TextureQuad_PackPlain(colour2, alpha),
                                 TextureQuad_PackPlain(colour3, alpha), TextureQuad_PackPlain(colour4, alpha)};
    return EmitQuad(e->texture, corner, left * e->texelWidth, top * e->texelHeight, (left + width) * e->texelWidth,
                    (top + height) * e->texelHeight, colours);
}

bool PageEntry_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                           float y, float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                           uint32_t colour3, uint32_t colour4, float alpha)
{
    TextureEntry* t = PageTexture(entry);
    if (t == nullptr)
        return false;
    const TexturePageEntry& e = *entry;
    ClipToCrop(e, angle, xscale, yscale, left, top, width, height, x, y);
    // The part is capped at the target size; its UVs add left and top directly to the source
    // origin.
    const float w = std::min(float(e.targetWidth), width), h = std::min(float(e.targetHeight), height);
    uint32_t k[4] = {TextureQuad_PackRounded(colour1, alpha), TextureQuad_PackRounded(colour2, alpha),
                     TextureQuad_PackRounded(colour3, alpha), TextureQuad_PackRounded(colour4, alpha)};
    // Each corner's identity goes into the low bit of red (bit 0) and the low bit of blue (bit
    // 16). Top-left gets 0,0; top-right gets red 1; bottom-right gets blue 1; bottom-left gets
    // both.
    if (CornerIdsOn()) {
        k[0] &= ~0x10001u;
        k[1] = (k[1] & ~0x10001u) + 1;
        k[2] = (k[2] & ~0x10001u) + 0x10000;
        k[3] |= 0x10001u;
    }
    Point c[4];
    Corners(Placer(x, y, angle, kGeneralThreshold), 0, 0, w * xscale, h * yscale, c);
    // Goes through Texture_DrawQuad, which takes corners and colours in top-left, top-right,
    // bottom-right, bottom-left order.
    return Texture_DrawQuad(t->texture, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y,
                            (float(e.sourceX) + left) * t->texelWidth, (float(e.sourceY) + top) * t->texelHeight,
                            (float(e.sourceX) + left + w) * t->texelWidth,
                            (float(e.sourceY) + top + h) * t->texelHeight, k[0], k[1], k[2], k[3]);
}

bool PageEntry_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, uint32_t colour, float alpha)
{
    TextureEntry* t = PageTexture(entry);
    if (t == nullptr)
        return false;
    const TexturePageEntry& e = *entry;
    uint32_t k[4];
    CornerColours(colour, alpha, k);
    // The caller supplies the four positions directly; the UVs always cover the entry's whole
    // source rectangle.
    return Texture_DrawQuad(t->texture, x1, y1, x2, y2, x3, y3, x4, y4, float(e.sourceX) * t->texelWidth,
                            float(e.sourceY) * t->texelHeight, float(e.sourceX + e.sourceWidth) * t->texelWidth,
                            float(e.sourceY + e.sourceHeight) * t->texelHeight, k[0], k[1], k[2], k[3]);
}

bool Texture_DrawSimple(int32_t id, float x, float y)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e == nullptr)
        return false;
    Point corner[4];
    // A threshold of 1 with angle 0 never rotates. The colour is white and the alpha is the
    // current global draw alpha.
    Corners(Placer(x, y, 0, 1), 0, 0, float(e->width), float(e->height), corner);
    uint32_t k[4];
    CornerColours(0xFFFFFF, DrawAlpha(), k);
    return EmitQuad(e->texture, corner, 0, 0, float(e->width) * e->texelWidth, float(e->height) * e->texelHeight, k);
}

bool PageEntry_DrawSimple(TexturePageEntry* entry, float x, float y)
{
    TextureEntry* t = PageTexture(entry);
    if (t == nullptr)
        return false;
    FixTargetSize(entry);
    const TexturePageEntry& e = *entry;
    Point corner[4];
    // The anchor is moved by the target offset, so the cropped image sits where it did in the full
    // frame.
    Corners(Placer(x + float(e.targetX), y + float(e.targetY), 0, 1), 0, 0, float(e.targetWidth),
            float(e.targetHeight), corner);
    uint32_t k[4];
    CornerColours(0xFFFFFF, DrawAlpha(), k);
    return EmitQuad(t->texture, corner, float(e.sourceX) * t->texelWidth, float(e.sourceY) * t->texelHeight,
                    float(e.sourceX + e.sourceWidth) * t->texelWidth, float(e.sourceY + e.sourceHeight) * t->texelHeight,
                    k);
}

namespace {

// The first tile position of a tiled axis: the anchor wrapped to the tile
// size and moved up to the view.
// Nearest is the default rounding, ties to even.
int64_t FirstTile(float anchor, int64_t tile, bool tiled, float viewStart)
{
    // Worked example: anchor 10, tile 32, viewStart 100. The modulo gives 10, which is shifted to
    // -22. The jump adds (100+22-32)/32*32 = 64, giving 42. The loop then adds 32 once more,
    // giving 74, so the tile 74..106 covers 100.
    int64_t c = std::llrint(anchor);
    if (!tiled)
        return c;
    // The C++ remainder keeps the anchor's sign, and a positive result is moved down by one tile.
    // The first tile therefore starts at or before the view, for example -10 stays -10.
    c %= tile;
    if (c >= 1)
        c -= tile;
    // The integer jump skips most whole tiles at once; the loop then finishes the stepping tile by
    // tile.
    if (viewStart > float(c + tile))
        c += (int64_t(viewStart) - c - tile) / tile * tile;
    while (viewStart > float(c + tile))
        c += tile;
    return c;
}

}  // namespace

bool Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                       bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                       uint32_t colour, float alpha)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e == nullptr)
        return false;
    // Tile sizes are truncated to whole units. For example, width 8 at xscale 0.1 gives 0, and the
    // draw is refused.
    const int64_t tileW = int64_t(float(e->width) * xscale), tileH = int64_t(float(e->height) * yscale);
    if (tileW <= 0 || tileH <= 0)
        return false;
    const int64_t c0 = FirstTile(x, tileW, htiled, viewLeft), r0 = FirstTile(y, tileH, vtiled, viewTop);
    // These counts only guard the kMaxTiles cap; the loops below stop at the view's far edge.
    const double columns = htiled ? std::ceil((double(viewLeft) + viewWidth - double(c0)) / double(tileW)) : 1;
    const double rows = vtiled ? std::ceil((double(viewTop) + viewHeight - double(r0)) / double(tileH)) : 1;
    if (columns * rows > kMaxTiles)
        return false;
    const uint32_t word = TextureQuad_PackRounded(colour, alpha);
    const float w = float(e->width) * xscale, h = float(e->height) * yscale;
    const float u1 = float(e->width) * e->texelWidth, v1 = float(e->height) * e->texelHeight;
    const float z = Depth();
    // On an untiled axis the loop runs exactly once, at llrint of the anchor.
    for (int64_t r = r0; vtiled ? float(r) < viewTop + viewHeight : r == r0; r += tileH) {
        for (int64_t c = c0; htiled ? float(c) < viewLeft + viewWidth : c == c0; c += tileW) {
            // Each tile takes its own four-vertex triangle-fan reservation; a null reservation
            // ends the draw with true.
            auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(Primitive_TriangleFan, e->texture, 24, 4));
            if (v == nullptr)
                return true;
            // The origin offset is applied after the tile grid is laid out, so the whole grid
            // moves by it.
            const float left = float(c) - xOrigin * xscale, top = float(r) - yOrigin * yscale;
            Put(v[0], {left, top}, 0, 0, word, z);
            Put(v[1], {left + w, top}, u1, 0, word, z);
            Put(v[2], {left + w, top + h}, u1, v1, word, z);
            Put(v[3], {left, top + h}, 0, v1, word, z);
        }
    }
    return true;
}

// A frame one texel wide with no padding across, drawn with point
// sampling, no shader of the game's and the same colour at both ends of
// each edge: its horizontal tiles abut and show one texel column each, so
// a whole row of them draws the same pixels as a single quad.
namespace {

bool RowOfOneTexel(const TexturePageEntry& e, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br)
{
    return e.sourceWidth == 1 && e.targetWidth == 1 && e.boundingWidth == 1 && e.targetX == 0 && tl == tr &&
           bl == br && !RenderState_GetInterpolation() && !Shader_IsUserShaderActive();
}

}  // namespace

bool PageEntry_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                         float yscale, bool htiled, bool vtiled, float, float, float, float, uint32_t colour,
                         float alpha)
{
    TextureEntry* t = PageTexture(entry);
    // Any scale below 0.0001 is refused, so mirrored (negative) scales are refused too.
    if (t == nullptr || xscale < 0.0001f || yscale < 0.0001f)
        return false;
    const bool camera2D = Camera_ActiveIs2D();
    // With neither axis tiled, or a camera that is not 2D, a single unrotated quad is drawn, and
    // the answer is true whatever PageEntry_DrawExt returned.
    if ((!htiled && !vtiled) || !camera2D) {
        PageEntry_DrawExt(entry, xOrigin, yOrigin, x, y, xscale, yscale, 0, colour, alpha);
        return true;
    }
    const TexturePageEntry& e = *entry;
    // Tiles step by the frame's bounding size, while each quad has the target size and is offset
    // by targetX/targetY inside its cell.
    const float cw = float(e.boundingWidth) * xscale, ch = float(e.boundingHeight) * yscale;
    // A frame without a bounding size covers nothing; tiling it would never end.
    if (!(cw > 0) || !(ch > 0))
        return false;
    const GraphicsRect& view = Graphics_GetViewBounds();
    const float left = float(view.left), top = float(view.top);
    // Worked example: x 50, view left 0, cw 32. fmod gives 18, so the first tile starts at -14,
    // one cell before the view.
    const float firstX = htiled ? std::fmod(x - left, cw) + left - cw : x;
    const float firstY = vtiled ? std::fmod(y - top, ch) + top - ch : y;
    // Worked example: view width 640 with cw 32 gives trunc(671/32 + 2) = 22 columns. The extra
    // cells cover the first tile starting left of the view.
    const double columns = htiled ? std::trunc((double(view.right) - left + cw - 1) / cw + 2) : 1;
    const double rows = vtiled ? std::trunc((double(view.bottom) - top + ch - 1) / ch + 2) : 1;
    if (columns <= 0 || rows <= 0)
        return true;
    if (columns * rows > kMaxTiles)
        return false;
    uint32_t k[4];
    CornerColours(colour, alpha, k);
    // Tiled corners 1-4 are bottom-left, top-left, top-right, bottom-right.
    const uint32_t tl = k[1], tr = k[2], br = k[3], bl = k[0];
    // Reordered into PutQuad's top-left, top-right, bottom-right, bottom-left order.
    const uint32_t corners[4] = {tl, tr, br, bl};
    const float u0 = float(e.sourceX) * t->texelWidth, v0 = float(e.sourceY) * t->texelHeight;
    const float u1 = float(e.sourceX + e.sourceWidth) * t->texelWidth;
    const float v1 = float(e.sourceY + e.sourceHeight) * t->texelHeight;
    const float w = float(e.targetWidth) * xscale, h = float(e.targetHeight) * yscale;
    const float z = Depth();
    if (htiled && RowOfOneTexel(e, tl, tr, bl, br)) {
        // Every column of a row samples the one texel column: the row is
        // one quad with the same pixels (point sampling, colours that do
        // not change across it), rather than a quad per column.
        const float rowWidth = float(columns) * cw;
        // Each reservation holds up to kTiledBatch/6 rows, each one quad wide.
        for (uint64_t j = 0; j < uint64_t(rows); j += kTiledBatch / 6) {
            const uint32_t quads = uint32_t(std::min<uint64_t>(uint64_t(rows) - j, kTiledBatch / 6));
            auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(Primitive_TriangleList, t->texture, 24, quads * 6));
            if (v == nullptr)
                return true;
            for (uint32_t q = 0; q < quads; ++q, v += 6) {
                // Row j+q of the grid; the row quad spans every column, so it is columns * cw
                // wide.
                const float py = firstY + float(e.targetY) * yscale + float(j + q) * ch;
                PutRect(v, {firstX, py}, rowWidth, h, u0, v0, u1, v1, corners, z);
            }
        }
        return true;
    }
    // Tiles are numbered row by row: with 22 columns, tile 23 is column 1 of row 1. A null
    // reservation stops the draw with true.
    uint64_t remaining = uint64_t(columns) * uint64_t(rows);
    uint64_t tile = 0;
    while (remaining > 0) {
        const uint32_t quads = uint32_t(std::min<uint64_t>(remaining, kTiledBatch / 6));
        auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(Primitive_TriangleList, t->texture, 24, quads * 6));
        if (v == nullptr)
            return true;
        for (uint32_t q = 0; q < quads; ++q, ++tile, v += 6) {
            const uint64_t k0 = tile % uint64_t(columns), j = tile / uint64_t(columns);
            const float px = firstX + float(e.targetX) * xscale + float(k0) * cw;
            const float py = firstY + float(e.targetY) * yscale + float(j) * ch;
            PutRect(v, {px, py}, w, h, u0, v0, u1, v1, corners, z);
        }
        remaining -= quads;
    }
    return true;
}
