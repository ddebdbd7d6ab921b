/*
 * Collects 3-D vertices in one global builder between D3DPrimitive_Begin and D3DPrimitive_End. It
 * hands them to the graphics recorder while one is active, and otherwise into space reserved in
 * the vertex batch. When the builder fills up in the middle of a primitive, Continue submits what
 * is there and seeds the builder with the vertices a strip or fan needs to carry on. Texture-page
 * entries are resolved at begin to their page texture and size, and each vertex's coordinates are
 * then mapped into the entry's area.
 */
#include "runner/graphics/D3DPrimitive.h"

#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GraphicsRecorder.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"

#include <algorithm>

namespace {

struct D3DBuilder {
    D3DVertex vertices[D3DPrimitive_MaxVertices];
    uint32_t count = 0;
    // For triangle lists the capacity is one less than the array, so every full part ends on a
    // whole triangle: 999 = 333 x 3.
    uint32_t capacity = D3DPrimitive_MaxVertices;
    int32_t kind = 0;
    int32_t texture = -1;
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 1.0f, pageHeight = 1.0f;
};

D3DBuilder g_builder;

bool KnownKind(int32_t kind) { return kind >= Primitive_PointList && kind <= Primitive_TriangleFan; }

void Submit()
{
    D3DBuilder& b = g_builder;
    // A kind outside the known range, or an empty builder, is never submitted.
    if (!KnownKind(b.kind) || b.count == 0)
        return;
    // While a model is being recorded, the vertices go only to the recorder and not to the batch.
    if (GraphicsRecorder* recording = GraphicsRecorder_Active()) {
        GraphicsRecorder_Record(*recording, b.kind, b.count, b.vertices);
        return;
    }
    void* out = VertexBatchReserve(b.kind, D3DPrimitive_TextureObject(b.texture), D3DVertex_Format, b.count);
    if (out != nullptr)
        std::copy(b.vertices, b.vertices + b.count, static_cast<D3DVertex*>(out));
}

// The builder is full: what is built goes out, and what a strip or fan needs
// to go on is kept, so the parts join without a gap and with their winding.
void Continue()
{
    D3DBuilder& b = g_builder;
    const uint32_t submitted = b.count;
    const D3DVertex first = b.vertices[0];
    // The index is guarded for a builder with fewer than two vertices, where there is no vertex
    // before the last.
    const D3DVertex secondLast = b.vertices[submitted >= 2 ? submitted - 2 : 0];
    const D3DVertex last = b.vertices[submitted - 1];
    Submit();
    b.count = 0;
    switch (b.kind) {
    // A line strip carries on from the last point sent. Lists carry nothing over, because a full
    // part already ends on a whole element.
    case Primitive_LineStrip: b.vertices[b.count++] = last; break;
    case Primitive_TriangleStrip:
        // A strip's winding alternates from one triangle to the next. After an odd count, the
        // vertex before the last goes in twice, adding a degenerate triangle so the next part
        // keeps the original alternation.
        if (submitted % 2 == 1)
            b.vertices[b.count++] = secondLast;
        b.vertices[b.count++] = secondLast;
        b.vertices[b.count++] = last;
        break;
    case Primitive_TriangleFan:
        // A fan restarts from its centre and its last rim vertex, so the next triangle joins the
        // last one sent.
        b.vertices[b.count++] = first;
        b.vertices[b.count++] = last;
        break;
    default: break;
    }
}

}  // namespace

GraphicsTexture* D3DPrimitive_TextureObject(int32_t texture)
{
    return Texture_Exists(texture) ? Texture_GetObject(texture) : nullptr;
}

void D3DPrimitive_Begin(int32_t kind, int32_t texture)
{
    D3DBuilder& b = g_builder;
    b.count = 0;
    b.kind = kind;
    b.texture = -1;
    b.entry = nullptr;
    // Capacity is reset on every begin, because it depends on the kind.
    b.capacity = kind == Primitive_TriangleList ? D3DPrimitive_MaxVertices - 1 : D3DPrimitive_MaxVertices;
    // A live texture id takes precedence over reading the number as an entry handle.
    if (Texture_Exists(texture)) {
        b.texture = texture;
        return;
    }
    if (texture == -1)
        return;
    // Anything else that is no live entry of a page draws untextured.
    const TexturePageEntry* entry = TexturePage_FromHandle(texture);
    const GraphicsTexture* page = entry != nullptr ? D3DPrimitive_TextureObject(entry->texturePage) : nullptr;
    if (page == nullptr || page->width <= 0 || page->height <= 0)
        return;
    b.entry = entry;
    b.texture = entry->texturePage;
    b.pageWidth = static_cast<float>(page->width);
    b.pageHeight = static_cast<float>(page->height);
}

void D3DPrimitive_Vertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    D3DBuilder& b = g_builder;
    // A full builder is sent out before the new vertex is added; End later submits whatever
    // remains.
    if (b.count >= b.capacity)
        Continue();
    if (b.entry != nullptr) {
        u = (static_cast<float>(b.entry->targetWidth) * u + static_cast<float>(b.entry->sourceX)) / b.pageWidth;
        v = (static_cast<float>(b.entry->targetHeight) * v + static_cast<float>(b.entry->sourceY)) / b.pageHeight;
    }
    b.vertices[b.count++] = D3DVertex{x, y, z, nx, ny, nz, colour, u, v};
}

void D3DPrimitive_End() { Submit(); }

// Clearing bit 0 marks the vertex as following the draw colour. This changes red by at most one
// step.
uint32_t D3DPrimitive_DrawColour() { return Draw_GetColour() & ~1u; }

uint32_t D3DPrimitive_OwnColour(uint32_t colour, float alpha)
{
    // Setting bit 0 marks the vertex's own colour. Example: 0xFF with alpha 0.5 gives 0x7F0000FF.
    return ((colour | 1u) & 0xFFFFFFu) | (static_cast<uint32_t>(Colour_FloatToByte(alpha)) << 24);
}
