/*
 * Keeps one global builder. Draw_PrimitiveBegin resets it and picks its texture, the Draw_Vertex
 * forms append to it, and Draw_PrimitiveEnd copies it into space reserved in the vertex batch. A
 * texture-page entry is resolved at begin time to its page's texture and the page size, so later
 * textured vertices can map their 0..1 coordinates into the entry's area of the page. Each vertex
 * takes the current draw depth at the moment it is added.
 */
#include "runner/graphics/CustomPrimitive.h"

#include "runner/core/Error.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"

#include <algorithm>

namespace {

// State kept from one begin to the next. `texture` holds the id that is actually drawn with, which
// is the page's id when an entry was given.
struct PrimitiveBuilder {
    int32_t kind = 0;
    int32_t texture = -1;
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 1.0f;
    float pageHeight = 1.0f;
    uint32_t count = 0;
    TexturedVertex vertices[CustomPrimitive_MaxVertices];
};

PrimitiveBuilder g_primitive;

// Counts the points, lines or triangles the vertices make. Example: 7 vertices make 2 triangles as
// a list but 5 as a strip or fan. An unknown kind makes none, so end submits nothing.
uint32_t ElementCount(int32_t kind, uint32_t count)
{
    switch (kind) {
    case Primitive_PointList: return count;
    case Primitive_LineList: return count / 2;
    case Primitive_LineStrip: return count == 0 ? 0 : count - 1;
    case Primitive_TriangleList: return count / 3;
    case Primitive_TriangleStrip:
    case Primitive_TriangleFan: return count < 2 ? 0 : count - 2;
    default: return 0;
    }
}

void AddVertex(float x, float y, float u, float v, uint32_t colour)
{
    PrimitiveBuilder& b = g_primitive;
    // Vertices past the array's end are dropped rather than written beyond it.
    if (b.count >= CustomPrimitive_MaxVertices)
        return;
    b.vertices[b.count++] = TexturedVertex{u, v, colour, x, y, Graphics_GetDrawDepth()};
}

// Texture coordinates 0..1 over a page entry's image.
void AddTextured(float x, float y, float u, float v, uint32_t colour)
{
    const PrimitiveBuilder& b = g_primitive;
    if (b.entry != nullptr) {
        // Example: an entry 32 wide at sourceX 64 on a 256-wide page maps u = 0.5 to (32*0.5 +
        // 64)/256 = 0.3125.
        u = (float(b.entry->targetWidth) * u + float(b.entry->sourceX)) / b.pageWidth;
        v = (float(b.entry->targetHeight) * v + float(b.entry->sourceY)) / b.pageHeight;
    }
    AddVertex(x, y, u, v, colour);
}

uint32_t WordOf(uint32_t colour, float alpha)
{
    // Red, green and blue stay in the low 24 bits. An alpha of 0.5 becomes byte 127 above them.
    return (colour & 0xFFFFFFu) | (uint32_t(Colour_FloatToByte(alpha)) << 24);
}

}  // namespace


void Draw_PrimitiveBegin(int32_t kind, int32_t texture)
{
    PrimitiveBuilder& b = g_primitive;
    b.count = 0;
    b.kind = kind;
    b.entry = nullptr;
    b.texture = texture;
    // A live texture id, or -1, is used as it is. Only other numbers are looked up as entry
    // handles.
    if (texture == -1 || Texture_Exists(texture))
        return;
    const TexturePageEntry* entry = TexturePage_FromHandle(texture);
    const GraphicsTexture* page = entry != nullptr ? Texture_GetObject(entry->texturePage) : nullptr;
    // Only a page with a positive size is accepted, so AddTextured never divides by zero. After
    // the error the builder keeps the rejected number and no entry, and end then draws untextured.
    if (page == nullptr || page->width <= 0 || page->height <= 0) {
        Error_Show("Illegal texture supplied.", true);
        return;
    }
    b.entry = entry;
    b.texture = entry->texturePage;
    b.pageWidth = float(page->width);
    b.pageHeight = float(page->height);
}

void Draw_Vertex(float x, float y) { AddVertex(x, y, 0.0f, 0.0f, Draw_GetColour()); }

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha) { AddVertex(x, y, 0.0f, 0.0f, WordOf(colour, alpha)); }

void Draw_VertexTexture(float x, float y, float u, float v) { AddTextured(x, y, u, v, Draw_GetColour()); }

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    AddTextured(x, y, u, v, WordOf(colour, alpha));
}

void Draw_PrimitiveEnd()
{
    const PrimitiveBuilder& b = g_primitive;
    if (ElementCount(b.kind, b.count) < 1)
        return;
    // A texture id that no longer exists by end time draws untextured.
    GraphicsTexture* texture = Texture_Exists(b.texture) ? Texture_GetObject(b.texture) : nullptr;
    // The stride is the 24-byte vertex. Nothing is copied if the batch reserves no room.
    void* out = VertexBatchReserve(b.kind, texture, int32_t(sizeof(TexturedVertex)), b.count);
    if (out != nullptr)
        std::copy(b.vertices, b.vertices + b.count, static_cast<TexturedVertex*>(out));
}

uint32_t CustomPrimitive_Count() { return g_primitive.count; }

const TexturedVertex* CustomPrimitive_Vertices() { return g_primitive.vertices; }
