// Drawing vector sprites and testing points against their shapes. The
// shapes are triangles already (cut when the sprite was authored): drawing
// transforms their points and copies them into the vertex batch as
// triangle lists of position-colour vertices; clip layers mask the objects
// above them through the stencil buffer. The point test of
// `collision_shape` uses the same fill triangles.
//
// Solid fills, strokes, gradient fills (from a small texture of the
// gradient's own or, from data version 8 on, a texture-page entry of the
// sprite) and bitmap fills (inline bitmaps from their own texture, later
// ones from a page entry) are drawn, each with its anti-aliasing fringe
// when asked.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/data/VectorSprite.h"
#include "runner/data/VectorSpriteData.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

namespace vector_draw {
namespace {

constexpr size_t kMaxPoints = 65536;
constexpr int kTriangleList = 4;
constexpr uint32_t kCompareEqual = 3, kCompareAlways = 8;
constexpr uint32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;

// The render and sampler states a vector drawing changes, kept to be put back.
struct SavedStates {
    uint32_t render[6];
    uint32_t sampler[2];
    static constexpr int kRender[6] = {RS_StencilRef, RS_StencilEnable, RS_StencilFunc,
                                       RS_StencilPass, RS_ColourWriteEnable, RS_ZWriteEnable};

    void Save()
    {
        for (int i = 0; i < 6; ++i)
            render[i] = RenderState_Get(kRender[i]);
        sampler[0] = SamplerState_Get(0, 2);
        sampler[1] = SamplerState_Get(0, 3);
    }
    void Restore() const
    {
        for (int i = 0; i < 6; ++i)
            RenderState_Set(kRender[i], render[i]);
        SamplerState_Set(0, 2, sampler[0]);
        SamplerState_Set(0, 3, sampler[1]);
    }
    uint32_t ColourWrites() const { return render[4]; }
    uint32_t DepthWrites() const { return render[5]; }
};

// A placed shape's colour transform: channels 0 red ... 3 alpha.
struct ColourTransform {
    uint8_t draw[4];
    int32_t multiply[4];
    int32_t add[4];
};

uint8_t Clamp255(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// The vertex colour of a solid fill or a stroke of colour `c`.
uint32_t SolidColour(uint32_t c, const ColourTransform& t)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int64_t v = (int64_t((c >> (8 * k)) & 0xFF) * t.draw[k]) >> 8;
        out |= uint32_t(Clamp255(t.add[k] + ((int64_t(t.multiply[k]) * v) >> 8))) << (8 * k);
    }
    return out;
}

Matrix4x4 FromAffine(const VectorAffine& a)
{
    Matrix4x4 m;
    Matrix_SetIdentity(m);
    m.m[0] = a.m00;
    m.m[4] = a.m10;
    m.m[12] = a.m30;
    m.m[1] = a.m01;
    m.m[5] = a.m11;
    m.m[13] = a.m31;
    return m;
}

// scale (0.05 xscale, 0.05 yscale), turned by `angle` degrees, moved to
// (x, y); with the origin (in pixels) moved to (0, 0) first.
Matrix4x4 Placement(float xOrigin, float yOrigin, float x, float y, float xscale, float yscale, float angle)
{
    Matrix4x4 m, step;
    Matrix_BuildTranslation(m, -xOrigin / VectorSprite_TwipScale, -yOrigin / VectorSprite_TwipScale, 0);
    Matrix_BuildScale(step, VectorSprite_TwipScale * xscale, VectorSprite_TwipScale * yscale, 1);
    Matrix_Multiply(m, m, step);
    Matrix_BuildRotationZ(step, angle);
    Matrix_Multiply(m, m, step);
    Matrix_BuildTranslation(step, x, y, 0);
    Matrix_Multiply(m, m, step);
    return m;
}

void Transform(const Matrix4x4& m, float x, float y, float& ox, float& oy)
{
    ox = x * m.m[0] + y * m.m[4] + m.m[12];
    oy = x * m.m[1] + y * m.m[5] + m.m[13];
}

// While a user shader draws, the solid fills and strokes of a sprite with
// page entries are textured from the page of its first entry, every vertex
// at the entry's corner, so the shader's base texture is the sprite's page;
// otherwise they are untextured (the white texture).
struct SolidTexture {
    GraphicsTexture* page = nullptr;
    float u = 0, v = 0;
};

SolidTexture SolidTextureOf(const VectorData& data)
{
    SolidTexture solid;
    if (!Shader_IsUserShaderActive() || data.entries.empty() || data.entries[0] == nullptr)
        return solid;
    const TexturePageEntry& entry = *data.entries[0];
    const TextureEntry* page = Texture_GetEntry(entry.texturePage);
    if (page == nullptr || page->texture == nullptr)
        return solid;
    solid.page = page->texture;
    solid.u = float(entry.sourceX) * page->texelWidth;
    solid.v = float(entry.sourceY) * page->texelHeight;
    return solid;
}

// Room for `count` vertices of a solid triangle list; null when the batch
// gives none.
void* ReserveSolid(const SolidTexture& solid, size_t count)
{
    if (solid.page != nullptr)
        return VertexBatchReserve(kTriangleList, solid.page, 24, uint32_t(count));
    return VertexBatchReserve(kTriangleList, Texture_GetObject(Graphics_GetWhiteTexture()), 16, uint32_t(count));
}

void PutSolid(void* vertices, size_t i, const SolidTexture& solid, float x, float y, float z, uint32_t colour)
{
    if (solid.page != nullptr)
        static_cast<TexturedVertex*>(vertices)[i] = TexturedVertex{solid.u, solid.v, colour, x, y, z};
    else
        static_cast<PlainVertex*>(vertices)[i] = PlainVertex{x, y, z, colour};
}

// The triangles over `points` (pairs), transformed, in one colour; longer
// lists go in several reservations.
void EmitTriangles(const Matrix4x4& m, const std::vector<float>& points, const std::vector<uint16_t>& triangles,
                   uint32_t colour, const SolidTexture& solid)
{
    static std::vector<float> placed;
    const size_t count = std::min(points.size() / 2, kMaxPoints);
    placed.resize(count * 2);
    for (size_t i = 0; i < count; ++i)
        Transform(m, points[2 * i], points[2 * i + 1], placed[2 * i], placed[2 * i + 1]);
    const float z = Graphics_GetDrawDepth();
    const size_t perReservation = VertexBatch_GetMaxVertices() / 3;
    const size_t total = triangles.size() / 3;
    for (size_t first = 0; first < total; first += perReservation) {
        const size_t n = std::min(perReservation, total - first);
        void* v = ReserveSolid(solid, n * 3);
        if (v == nullptr)
            return;
        for (size_t i = 0; i < n * 3; ++i) {
            // Indexes were checked against the points when they were read
            // and are 16 bits, so the cut to 65536 points keeps them all.
            const size_t k = triangles[first * 3 + i];
            PutSolid(v, i, solid, placed[2 * k], placed[2 * k + 1], z, colour);
        }
    }
}

// The anti-aliasing fringe of a placed shape: how far its offsets reach
// (`scale`) and the colour transform of its outer edge, whose draw colour
// has alpha 0 and whose adds are the fringe adds.
struct Fringe {
    float scale;
    ColourTransform outer;
};

// Every fringe edge (i, j) becomes the triangles (inner i, inner j, outer i)
// and (outer i, inner j, outer j); an outer point is its inner point moved
// by the scaled offset through the matrix's 2 x 2 part.
void EmitFringe(const Matrix4x4& m, const std::vector<float>& points, const std::vector<uint16_t>& edges,
                const std::vector<float>& offsets, float scale, uint32_t inner, uint32_t outer,
                const SolidTexture& solid)
{
    const float z = Graphics_GetDrawDepth();
    const size_t perReservation = VertexBatch_GetMaxVertices() / 6;
    const size_t total = edges.size() / 2;
    auto innerAt = [&](size_t k) {
        PlainVertex v{0, 0, z, inner};
        Transform(m, points[2 * k], points[2 * k + 1], v.x, v.y);
        return v;
    };
    auto outerAt = [&](size_t k) {
        PlainVertex v = innerAt(k);
        const float ox = offsets[2 * k] * scale, oy = offsets[2 * k + 1] * scale;
        v.x += ox * m.m[0] + oy * m.m[4];
        v.y += ox * m.m[1] + oy * m.m[5];
        v.colour = outer;
        return v;
    };
    for (size_t first = 0; first < total; first += perReservation) {
        const size_t n = std::min(perReservation, total - first);
        void* v = ReserveSolid(solid, n * 6);
        if (v == nullptr)
            return;
        for (size_t e = 0; e < n; ++e) {
            const size_t i = edges[2 * (first + e)], j = edges[2 * (first + e) + 1];
            const PlainVertex ii = innerAt(i), ij = innerAt(j), oi = outerAt(i), oj = outerAt(j);
            const PlainVertex quad[6] = {ii, ij, oi, oi, ij, oj};
            for (size_t q = 0; q < 6; ++q)
                PutSolid(v, 6 * e + q, solid, quad[q].x, quad[q].y, quad[q].z, quad[q].colour);
        }
    }
}

// The vertex colour of a gradient or bitmap fill, whose own colour is white.
uint32_t GradientVertexColour(const ColourTransform& t)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
        out |= uint32_t(Clamp255(t.add[k] + (int64_t(t.draw[k]) * t.multiply[k]) / 256)) << (8 * k);
    return out;
}

// A textured fill's triangles: `uvOf` gives a local point's texture
// coordinate.
template <class UvOf>
void EmitTextured(const Matrix4x4& m, const VectorGeometry& g, GraphicsTexture* texture, uint32_t colour,
                  const UvOf& uvOf)
{
    const std::vector<float>& points = g.fillPoints;
    const float z = Graphics_GetDrawDepth();
    const size_t perReservation = VertexBatch_GetMaxVertices() / 3;
    const size_t total = g.fillTriangles.size() / 3;
    for (size_t first = 0; first < total; first += perReservation) {
        const size_t n = std::min(perReservation, total - first);
        auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(kTriangleList, texture, 24, uint32_t(n * 3)));
        if (v == nullptr)
            return;
        for (size_t i = 0; i < n * 3; ++i) {
            // Indexes were checked against the points when they were read.
            const size_t k = g.fillTriangles[first * 3 + i];
            const float x = points[2 * k], y = points[2 * k + 1];
            float px = 0, py = 0, u = 0, w = 0;
            Transform(m, x, y, px, py);
            uvOf(x, y, u, w);
            v[i] = TexturedVertex{u, w, colour, px, py, z};
        }
    }
}

// A textured fill's fringe, as `EmitFringe`: an outer vertex is the local
// point moved by the scaled offset, placed and textured from there.
template <class UvOf>
void EmitTexturedFringe(const Matrix4x4& m, const VectorGeometry& g, GraphicsTexture* texture, float scale,
                        uint32_t inner, uint32_t outer, const UvOf& uvOf)
{
    const std::vector<float>& points = g.fillPoints;
    const std::vector<float>& offsets = g.fillFringeOffsets;
    const float z = Graphics_GetDrawDepth();
    auto vertexAt = [&](size_t k, bool isOuter) {
        float x = points[2 * k], y = points[2 * k + 1];
        if (isOuter) {
            x += offsets[2 * k] * scale;
            y += offsets[2 * k + 1] * scale;
        }
        TexturedVertex v{0, 0, isOuter ? outer : inner, 0, 0, z};
        Transform(m, x, y, v.x, v.y);
        uvOf(x, y, v.u, v.v);
        return v;
    };
    const size_t perReservation = VertexBatch_GetMaxVertices() / 6;
    const size_t total = g.fillFringeEdges.size() / 2;
    for (size_t first = 0; first < total; first += perReservation) {
        const size_t n = std::min(perReservation, total - first);
        auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(kTriangleList, texture, 24, uint32_t(n * 6)));
        if (v == nullptr)
            return;
        for (size_t e = 0; e < n; ++e) {
            const size_t i = g.fillFringeEdges[2 * (first + e)], j = g.fillFringeEdges[2 * (first + e) + 1];
            const TexturedVertex ii = vertexAt(i, false), ij = vertexAt(j, false), oi = vertexAt(i, true),
                                 oj = vertexAt(j, true);
            TexturedVertex* t = v + 6 * e;
            t[0] = ii, t[1] = ij, t[2] = oi, t[3] = oi, t[4] = ij, t[5] = oj;
        }
    }
}

// A textured fill with its fringe when `fringe` is given and the record
// has fringe offsets; the fill itself is white, so only the colour
// transform colours it.
template <class UvOf>
void DrawTexturedFill(const Matrix4x4& m, const VectorGeometry& g, GraphicsTexture* texture,
                      const ColourTransform& colour, const Fringe* fringe, const UvOf& uvOf)
{
    const uint32_t inner = GradientVertexColour(colour);
    EmitTextured(m, g, texture, inner, uvOf);
    if (fringe != nullptr && !g.fillFringeOffsets.empty())
        EmitTexturedFringe(m, g, texture, fringe->scale, inner, GradientVertexColour(fringe->outer), uvOf);
}

// The page texture of page entry `index` of the data, or null when the
// entry or its page does not exist.
const TextureEntry* EntryPage(const VectorData& data, int32_t index, const TexturePageEntry** entry)
{
    *entry = index >= 0 && size_t(index) < data.entries.size() ? data.entries[size_t(index)] : nullptr;
    return *entry != nullptr ? Texture_GetEntry((*entry)->texturePage) : nullptr;
}

// What drawing a textured fill came to: drawn (or nothing to draw for this
// record), or its texture page is missing, which ends the subshape.
enum class FillDrawn { Done, PageMissing };

// A gradient fill: a point's texture coordinate is the point through the
// fill's matrix, gradient space -16384 .. 16384 mapped to 0 .. 1, on the
// gradient's own texture or, when it lies on a page entry, into the
// entry's rectangle of the page. Clamped sampling.
FillDrawn DrawGradientFill(const VectorData& data, const Matrix4x4& m, const VectorGeometry& g,
                           const VectorFill& fill, const ColourTransform& colour, const Fringe* fringe)
{
    float scaleU = 1, scaleV = 1, moveU = 0, moveV = 0;
    GraphicsTexture* texture = nullptr;
    if (fill.pageEntry >= 0) {
        const TexturePageEntry* entry = nullptr;
        const TextureEntry* page = EntryPage(data, fill.pageEntry, &entry);
        if (page == nullptr || page->texture == nullptr)
            return FillDrawn::PageMissing;
        texture = page->texture;
        scaleU = float(entry->sourceWidth - 1) * page->texelWidth;
        scaleV = float(entry->sourceHeight - 1) * page->texelHeight;
        moveU = float(entry->sourceX) * page->texelWidth;
        moveV = float(entry->sourceY) * page->texelHeight;
    } else {
        const int32_t id = VectorGradient_Texture(fill);
        texture = id >= 0 ? Texture_GetObject(id) : nullptr;
        if (texture == nullptr)
            return FillDrawn::Done;
    }
    SamplerState_Set(0, 2, 1);
    SamplerState_Set(0, 3, 1);
    const VectorAffine& f = fill.matrix;
    DrawTexturedFill(m, g, texture, colour, fringe, [&](float x, float y, float& u, float& v) {
        u = ((f.m00 * x + f.m10 * y + f.m30) / 32768.0f + 0.5f) * scaleU + moveU;
        v = ((f.m01 * x + f.m11 * y + f.m31) / 32768.0f + 0.5f) * scaleV + moveV;
    });
    return FillDrawn::Done;
}

// A bitmap fill: a point's texture coordinate is the point through the
// fill's matrix (bitmap pixels) over the bitmap's size on its own texture
// or, on a page entry, scaled by the entry's share of the bitmap and moved
// to the entry's rectangle of the page. Repeat kinds 0 and 2 repeat, 1 and
// 3 clamp. A fill whose bitmap was not found or has no picture draws
// nothing.
FillDrawn DrawBitmapFill(const VectorData& data, const Matrix4x4& m, const VectorGeometry& g, const VectorFill& fill,
                         const ColourTransform& colour, const Fringe* fringe)
{
    if (fill.bitmapItem < 0)
        return FillDrawn::Done;
    const VectorItem& bitmap = data.items[size_t(fill.bitmapItem)];
    float scaleU = 0, scaleV = 0, moveU = 0, moveV = 0;
    GraphicsTexture* texture = nullptr;
    if (data.version >= 8) {
        if (bitmap.pageEntry < 0)
            return FillDrawn::Done;
        const TexturePageEntry* entry = nullptr;
        const TextureEntry* page = EntryPage(data, bitmap.pageEntry, &entry);
        if (page == nullptr || page->texture == nullptr)
            return FillDrawn::PageMissing;
        if (entry->boundingWidth <= 0 || entry->boundingHeight <= 0)
            return FillDrawn::Done;
        texture = page->texture;
        scaleU = float(entry->sourceWidth) / float(entry->boundingWidth) * page->texelWidth;
        scaleV = float(entry->sourceHeight) / float(entry->boundingHeight) * page->texelHeight;
        moveU = float(entry->sourceX) * page->texelWidth;
        moveV = float(entry->sourceY) * page->texelHeight;
    } else {
        const int32_t id = VectorBitmap_Texture(bitmap);
        texture = id >= 0 ? Texture_GetObject(id) : nullptr;
        if (texture == nullptr || bitmap.width <= 0 || bitmap.height <= 0)
            return FillDrawn::Done;
        scaleU = 1.0f / float(bitmap.width);
        scaleV = 1.0f / float(bitmap.height);
    }
    const uint32_t address = fill.repeat == 0 || fill.repeat == 2 ? 0 : 1;
    SamplerState_Set(0, 2, address);
    SamplerState_Set(0, 3, address);
    const VectorAffine& f = fill.matrix;
    DrawTexturedFill(m, g, texture, colour, fringe, [&](float x, float y, float& u, float& v) {
        u = (f.m00 * x + f.m10 * y + f.m30) * scaleU + moveU;
        v = (f.m01 * x + f.m11 * y + f.m31) * scaleV + moveV;
    });
    return FillDrawn::Done;
}

// A geometry record's solid fill (with its fringe).
void DrawSolidFill(const VectorGeometry& g, const VectorFill& fill, const Matrix4x4& m,
                   const ColourTransform& colour, const Fringe* fringe, const SolidTexture& solid)
{
    const uint32_t inner = SolidColour(fill.colour, colour);
    EmitTriangles(m, g.fillPoints, g.fillTriangles, inner, solid);
    if (fringe != nullptr && !g.fillFringeOffsets.empty())
        EmitFringe(m, g.fillPoints, g.fillFringeEdges, g.fillFringeOffsets, fringe->scale, inner,
                   SolidColour(fill.colour, fringe->outer), solid);
}

// With `fringe`, fills and strokes get their anti-aliasing fringes.
void DrawShapeItem(const VectorData& data, const VectorItem& item, const Matrix4x4& m, const ColourTransform& colour,
                   const Fringe* fringe = nullptr)
{
    const SolidTexture solid = SolidTextureOf(data);
    for (const VectorSubshape& shape : item.subshapes) {
        for (const VectorGeometry& g : shape.records) {
            if (g.fillStyle >= 0 && !g.fillTriangles.empty()) {
                const VectorFill& fill = shape.fills[size_t(g.fillStyle)];
                if (g.fillPoints.size() / 2 > kMaxPoints) {
                    MainConsole->Output("SWF subshape has too many verts!!\n");
                    continue;
                }
                if (fringe != nullptr && g.fillFringeOffsets.size() / 2 > kMaxPoints) {
                    MainConsole->Output("SWF subshape has too many aa verts!!\n");
                    continue;
                }
                if (fill.kind == VectorFill_Solid)
                    DrawSolidFill(g, fill, m, colour, fringe, solid);
                FillDrawn drawn = FillDrawn::Done;
                if (fill.kind == VectorFill_Gradient)
                    drawn = DrawGradientFill(data, m, g, fill, colour, fringe);
                if (fill.kind == VectorFill_Bitmap)
                    drawn = DrawBitmapFill(data, m, g, fill, colour, fringe);
                if (drawn == FillDrawn::PageMissing)
                    break;  // the rest of this subshape goes with it
            }
            if (g.lineStyle >= 0 && !g.strokeTriangles.empty()) {
                const uint32_t line = shape.lineColours[size_t(g.lineStyle)];
                const uint32_t inner = SolidColour(line, colour);
                EmitTriangles(m, g.strokePoints, g.strokeTriangles, inner, solid);
                if (fringe != nullptr && !g.strokeFringeOffsets.empty() &&
                    g.strokeFringeOffsets.size() / 2 <= kMaxPoints)
                    EmitFringe(m, g.strokePoints, g.strokeFringeEdges, g.strokeFringeOffsets, fringe->scale, inner,
                               SolidColour(line, fringe->outer), solid);
            }
        }
    }
}

// How far a fringe offset of 1 reaches: the SWF level over half the
// longer of the on-screen lengths of the object's unit vectors.
float FringeScale(const Matrix4x4& object)
{
    Matrix4x4 all, r;
    Graphics_GetMatrix(4, all.m);
    Matrix_Multiply(r, object, all);
    const float z = Graphics_GetDrawDepth();
    const GraphicsViewport& target = Graphics_GetViewport();
    auto screen = [&](float x, float y, float& sx, float& sy) {
        const float cx = x * r.m[0] + y * r.m[4] + z * r.m[8] + r.m[12];
        const float cy = x * r.m[1] + y * r.m[5] + z * r.m[9] + r.m[13];
        const float cw = x * r.m[3] + y * r.m[7] + z * r.m[11] + r.m[15];
        sx = cx / cw * float(target.width);
        sy = cy / cw * float(target.height);
    };
    float x0, y0, x1, y1, x2, y2;
    screen(0, 0, x0, y0);
    screen(1, 0, x1, y1);
    screen(0, 1, x2, y2);
    const float n = std::max(std::hypot(x1 - x0, y1 - y0), std::hypot(x2 - x0, y2 - y0));
    return n * 0.5f > 0 ? Draw_SwfAntialiasLevel * (1.0f / (n * 0.5f)) : Draw_SwfAntialiasLevel;
}

ColourTransform TransformOf(uint32_t drawColour, const std::array<int32_t, 4>& multiply,
                            const std::array<int32_t, 4>& add)
{
    ColourTransform t{};
    for (int k = 0; k < 4; ++k) {
        t.draw[k] = uint8_t(drawColour >> (8 * k));
        t.multiply[k] = multiply[size_t(k)];
        t.add[k] = add[size_t(k)];
    }
    return t;
}

// With `fringes`, fills and strokes get their anti-aliasing fringes.
void DrawPlaced(const VectorData& data, const VectorPlaced& o, const Matrix4x4& placement, uint32_t drawColour,
                bool fringes)
{
    if (o.visible == 0)
        return;
    const VectorItem& item = data.items[size_t(o.item)];
    if (item.kind != VectorItem_Shape)
        return;
    Matrix4x4 m = FromAffine(o.matrix);
    Matrix_Multiply(m, m, placement);
    const ColourTransform colour = TransformOf(drawColour, o.multiply, o.add);
    if (!fringes) {
        DrawShapeItem(data, item, m, colour);
        return;
    }
    const Fringe fringe{FringeScale(m), TransformOf(drawColour & 0x00FFFFFFu, o.multiply, o.fringeAdd)};
    DrawShapeItem(data, item, m, colour, &fringe);
}

// Stencil states while a clip layer is drawn into the stencil (colour and
// depth writes off) and while the objects it masks are drawn.
void StencilWriting(uint32_t operation)
{
    RenderState_Set(RS_StencilEnable, 1);
    RenderState_Set(RS_StencilFunc, kCompareAlways);
    RenderState_Set(RS_StencilPass, operation);
    RenderState_Set(RS_ColourWriteEnable, 0);
    RenderState_Set(RS_ZWriteEnable, 0);
}

void StencilTesting(size_t openLayers, const SavedStates& saved)
{
    RenderState_Set(RS_StencilRef, uint32_t(openLayers));
    RenderState_Set(RS_StencilFunc, kCompareEqual);
    RenderState_Set(RS_StencilPass, kStencilKeep);
    RenderState_Set(RS_ColourWriteEnable, saved.ColourWrites());
    RenderState_Set(RS_ZWriteEnable, saved.DepthWrites());
}

const VectorItem* FindItem(const VectorData& data, int32_t id)
{
    for (const VectorItem& item : data.items)
        if (item.id == id && item.kind != VectorItem_Empty)
            return &item;
    return nullptr;
}

// The clip shapes `draw_shape` keeps between calls, drawn again to take
// them out of the stencil. They are found again by sprite and id, so a
// sprite deleted in between leaves nothing to draw rather than a dangling
// shape.
struct QueuedClip {
    int32_t sprite;
    int32_t id;
    int32_t clipDepth;
    Matrix4x4 placement;
    ColourTransform colour;
};

struct ShapeQueue {
    std::vector<QueuedClip> clips;
    SavedStates saved{};
};

ShapeQueue& Queue()
{
    static ShapeQueue queue;
    return queue;
}

}  // namespace
}  // namespace vector_draw

void VectorSprite_Draw(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha)
{
    using namespace vector_draw;
    const VectorData* data = VectorSprite_Data(sprite);
    if (data == nullptr || data->items.empty() || data->frames.empty())
        return;
    SavedStates saved;
    saved.Save();
    const VectorFrame& f = data->frames[size_t(Sprite_WrapFrame(frame, int32_t(data->frames.size())))];
    const uint32_t drawColour = Colour_WithAlpha(colour, alpha);
    const Matrix4x4 placement = Placement(xOrigin, yOrigin, x, y, xscale, yscale, angle);
    std::vector<const VectorPlaced*> open;
    auto closeClip = [&](const VectorPlaced* clip) {
        StencilWriting(kStencilDecrement);
        DrawPlaced(*data, *clip, placement, drawColour, false);
    };
    for (const VectorPlaced& o : f.objects) {
        bool closed = false;
        for (size_t i = 0; i < open.size();) {
            if (open[i]->clipDepth < o.depth) {
                closeClip(open[i]);
                open.erase(open.begin() + std::ptrdiff_t(i));
                closed = true;
            } else {
                ++i;
            }
        }
        if (closed)
            StencilTesting(open.size(), saved);
        if (o.clipDepth > 0) {
            open.push_back(&o);
            StencilWriting(kStencilIncrement);
        }
        if (open.empty())
            RenderState_Set(RS_StencilEnable, 0);
        DrawPlaced(*data, o, placement, drawColour, Draw_SwfAntialias && o.clipDepth <= 0);
        if (o.clipDepth > 0)
            StencilTesting(open.size(), saved);
    }
    for (const VectorPlaced* clip : open)
        closeClip(clip);
    saved.Restore();
}

void VectorSprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                            bool vtiled, float left, float top, float width, float height, uint32_t colour,
                            float alpha)
{
    if (xscale == 0 || yscale == 0)
        return;
    struct Axis {
        float start;
        int64_t copies;
        float size;
    };
    auto axis = [](bool tiled, float position, float scale, int32_t extent, int32_t origin, float areaStart,
                   float areaSize) {
        const float size = std::fabs(scale) * float(extent);
        float offset = float(origin) * scale;
        if (scale < 0)
            offset += size;
        if (!tiled || !(size > 0))
            return Axis{position, 1, size};
        float start = offset + areaStart + Sprite_WrapTime(position - areaStart - offset, size);
        if (start - areaStart - offset > 0)
            start -= size;
        const double copies = std::ceil(double(areaSize) / double(size)) + 1;
        // A tile far smaller than the area would make copies without end.
        return Axis{start, copies > 0 && copies < 65536 ? int64_t(copies) : 1, size};
    };
    const Axis h = axis(htiled, x, xscale, sprite->width, sprite->xOrigin, left, width);
    const Axis v = axis(vtiled, y, yscale, sprite->height, sprite->yOrigin, top, height);
    for (int64_t i = 0; i < h.copies; ++i)
        for (int64_t j = 0; j < v.copies; ++j)
            VectorSprite_Draw(sprite, frame, float(sprite->xOrigin), float(sprite->yOrigin),
                              h.start + float(i) * h.size, v.start + float(j) * v.size, xscale, yscale, 0, colour,
                              alpha);
}

bool VectorSprite_ContainsPoint(const CSprite* sprite, int32_t shapeId, float x, float y, float angle, float xscale,
                                float yscale, float px, float py)
{
    using namespace vector_draw;
    const VectorData* data = VectorSprite_Data(sprite);
    const VectorItem* item = data != nullptr ? FindItem(*data, shapeId) : nullptr;
    if (item == nullptr || item->kind != VectorItem_Shape || item->subshapes.empty())
        return false;
    const Matrix4x4 m = Placement(0, 0, x, y, xscale, yscale, angle);
    for (const VectorSubshape& shape : item->subshapes) {
        for (const VectorGeometry& g : shape.records) {
            if (g.fillStyle < 0 || g.fillTriangles.empty())
                continue;
            const size_t count = std::min(g.fillPoints.size() / 2, kMaxPoints);
            std::vector<float> placed(count * 2);
            for (size_t i = 0; i < count; ++i)
                Transform(m, g.fillPoints[2 * i], g.fillPoints[2 * i + 1], placed[2 * i], placed[2 * i + 1]);
            for (size_t t = 0; t + 2 < g.fillTriangles.size(); t += 3) {
                const size_t a = g.fillTriangles[t], b = g.fillTriangles[t + 1], c = g.fillTriangles[t + 2];
                if (a >= count || b >= count || c >= count)
                    continue;
                const float e0x = placed[2 * b] - placed[2 * a], e0y = placed[2 * b + 1] - placed[2 * a + 1];
                const float e1x = placed[2 * c] - placed[2 * a], e1y = placed[2 * c + 1] - placed[2 * a + 1];
                const float e2x = px - placed[2 * a], e2y = py - placed[2 * a + 1];
                const float d00 = e0x * e0x + e0y * e0y, d01 = e0x * e1x + e0y * e1y;
                const float d11 = e1x * e1x + e1y * e1y;
                const float d20 = e2x * e0x + e2y * e0y, d21 = e2x * e1x + e2y * e1y;
                const float denominator = d00 * d11 - d01 * d01;
                const float u = (d11 * d20 - d01 * d21) / denominator;
                const float v = (d00 * d21 - d01 * d20) / denominator;
                if (u >= 0 && v >= 0 && u + v < 1)
                    return true;
            }
        }
    }
    return false;
}

void VectorSprite_DrawShape(CSprite* sprite, int32_t shapeId, int32_t depth, int32_t clipDepth, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2, float alpha)
{
    using namespace vector_draw;
    ShapeQueue& queue = Queue();
    auto takeOut = [](const QueuedClip& clip) {
        StencilWriting(kStencilDecrement);
        const CSprite* owner = Sprite_Get(clip.sprite);
        const VectorData* data = owner != nullptr ? VectorSprite_Data(owner) : nullptr;
        if (const VectorItem* item = data != nullptr ? FindItem(*data, clip.id) : nullptr)
            DrawShapeItem(*data, *item, clip.placement, clip.colour);
    };
    if (shapeId == -1) {
        queue.saved.Save();
        return;
    }
    if (shapeId == -2) {
        for (const QueuedClip& clip : queue.clips)
            takeOut(clip);
        queue.clips.clear();
        queue.saved.Restore();
        return;
    }
    const VectorData* data = VectorSprite_Data(sprite);
    const VectorItem* item = data != nullptr ? FindItem(*data, shapeId) : nullptr;
    const uint32_t drawColour = Colour_WithAlpha(colour1, alpha), addColour = Colour_WithAlpha(colour2, alpha);
    ColourTransform colour{};
    for (int k = 0; k < 4; ++k) {
        colour.draw[k] = uint8_t(drawColour >> (8 * k));
        colour.multiply[k] = 255;
        colour.add[k] = int32_t((addColour >> (8 * k)) & 0xFF);
    }
    const Matrix4x4 placement = Placement(0, 0, x, y, xscale, yscale, angle);
    const uint32_t samplers[2] = {SamplerState_Get(0, 2), SamplerState_Get(0, 3)};
    bool closed = false;
    for (size_t i = 0; i < queue.clips.size();) {
        if (queue.clips[i].clipDepth < depth) {
            takeOut(queue.clips[i]);
            queue.clips.erase(queue.clips.begin() + std::ptrdiff_t(i));
            closed = true;
        } else {
            ++i;
        }
    }
    if (closed)
        StencilTesting(queue.clips.size(), queue.saved);
    if (item != nullptr && item->kind == VectorItem_Shape && clipDepth >= 1) {
        queue.clips.push_back({sprite->index, shapeId, clipDepth, placement, colour});
        StencilWriting(kStencilIncrement);
    }
    if (queue.clips.empty())
        RenderState_Set(RS_StencilEnable, 0);
    if (item != nullptr && item->kind == VectorItem_Shape) {
        DrawShapeItem(*data, *item, placement, colour);
        if (clipDepth >= 1)
            StencilTesting(queue.clips.size(), queue.saved);
    }
    SamplerState_Set(0, 2, samplers[0]);
    SamplerState_Set(0, 3, samplers[1]);
}
