/*
 * Keeps the global table of texture entries. Each id indexes a heap-allocated TextureEntry holding
 * the texture object, its requested size clamped to 16 bits, and the texel sizes that turn sizes
 * into UVs. The creators build a GraphicsTexture from raw pixels, encoded data, a bitmap, an alpha
 * mask or nothing, then register it through RegisterSized, which takes a slot from
 * Texture_AllocSlot. Texture_Free resets a slot so it can be reused. Entries are deleted only by
 * Texture_ClearTable, which Texture_FreeAll calls after freeing every object still in use.
 */
#include "runner/graphics/TextureTable.h"

#include "runner/core/NoDestructor.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/RenderTarget.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"

#include <cstring>
#include <vector>

namespace {

// Emptied by Texture_FreeAll in the shut-down, never at exit: the tables of
// fonts, sprites, backgrounds and surfaces hold ids into it until then.
NoDestructor<std::vector<TextureEntry*>> g_textureStorage;
std::vector<TextureEntry*>& g_table = *g_textureStorage;
// When set, render targets created afterwards also get a depth buffer.
bool g_surfaceDepth = true;

// A non-positive size gives texel 0, so its UV extent is 0 rather than a division by zero.
float Reciprocal(int32_t size) { return size > 0 ? 1.0f / float(size) : 0.0f; }

// Worked example: 40000 stores as 32767 and -40000 as -32768.
int16_t Clamp16(int32_t v) { return int16_t(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v)); }

// The entry keeps the size asked for; the texel sizes follow the object,
// which may be larger.
int32_t RegisterSized(GraphicsTexture* t, int32_t width, int32_t height)
{
    const int32_t id = Texture_AllocSlot();
    TextureEntry* e = g_table[size_t(id)];
    e->texture = t;
    e->width = Clamp16(width);
    e->height = Clamp16(height);
    e->texelWidth = Reciprocal(t->width);
    e->texelHeight = Reciprocal(t->height);
    e->inUse = 1;
    // The object records its own id, linking it back to the table.
    t->tableId = id;
    return id;
}

}  // namespace

int32_t Texture_AllocSlot()
{
    // The first free slot is reused, so ids stay small and stable. A new entry is appended only
    // when every slot is taken.
    for (size_t i = 0; i < g_table.size(); ++i)
        if (!g_table[i]->inUse)
            return int32_t(i);
    g_table.push_back(new TextureEntry{});
    return int32_t(g_table.size() - 1);
}

int32_t Texture_Register(GraphicsTexture* t, int32_t width, int32_t height)
{
    if (t == nullptr)
        return -1;
    const int32_t id = RegisterSized(t, width, height);
    // Texel sizes are taken from the requested size, so width * texelWidth is exactly 1 and the
    // whole object is sampled.
    g_table[size_t(id)]->texelWidth = Reciprocal(width);
    g_table[size_t(id)]->texelHeight = Reciprocal(height);
    return id;
}

int32_t Texture_CreateFromData(int32_t width, int32_t height, const uint8_t* data, uint32_t size)
{
    if (data == nullptr || width < 0 || height < 0)
        return -1;
    GraphicsTexture* t = nullptr;
    // Worked example: a 2x2 image with size 16 is taken as raw RGBA pixels. Any other size is
    // treated as encoded image data.
    if (uint64_t(size) == uint64_t(width) * uint64_t(height) * 4) {
        t = Graphics_CreateTextureFromPixels(data, width, height);
    } else {
        // The caller's bytes may go away; the object keeps its own copy.
        auto* copy = new uint8_t[size];
        std::memcpy(copy, data, size);
        t = Graphics_CreateTextureFromData(copy, size, true, true);
        if (t == nullptr)
            delete[] copy;
    }
    return t != nullptr ? RegisterSized(t, width, height) : -1;
}

int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    const uint32_t* words = bitmap->Pixels();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        // Each 32-bit pixel is read with alpha in the top byte, red in the next, then green, then
        // blue. It is written as R, G, B, A bytes, so 0x80FF0000 becomes FF 00 00 80.
        rgba[i * 4 + 0] = uint8_t(words[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(words[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(words[i]);
        rgba[i * 4 + 3] = uint8_t(words[i] >> 24);
    }
    return Texture_CreateFromData(w, h, rgba.data(), uint32_t(rgba.size()));
}

int32_t Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, bool special, int32_t formatKind)
{
    // formatKind 1 and 2 pick float formats; any other value gives 8-bit RGBA.
    const int32_t format = formatKind == 1 ? TextureFormat_RGBA16F
                           : formatKind == 2 ? TextureFormat_RGBA32F
                                             : TextureFormat_RGBA8;
    uint32_t flags = 0;
    if (renderTarget) {
        flags = TextureCreate_RenderTarget;
        if (g_surfaceDepth)
            flags |= TextureCreate_Depth;
        if (special)
            flags |= 0x8;
    }
    GraphicsTexture* t = GraphicsTexture_Create(width, height, 0, flags, format);
    return RegisterSized(t, width, height);
}

int32_t Texture_CreateFromPageData(const uint8_t* data, uint32_t size, bool allowDownscale)
{
    GraphicsTexture* t = Graphics_CreateTextureFromData(data, size, allowDownscale);
    return t != nullptr ? RegisterSized(t, t->width, t->height) : -1;
}

int32_t Texture_CreateFromImageData(const uint8_t* data, uint32_t size)
{
    return Texture_CreateFromPageData(data, size, false);
}

int32_t Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alpha)
{
    if (alpha == nullptr || width <= 0 || height <= 0)
        return -1;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0xFF);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        rgba[i * 4 + 3] = alpha[i];
    GraphicsTexture* t = GraphicsTexture_Create(width, height, 0, 0, TextureFormat_RGBA8);
    const int32_t id = RegisterSized(t, width, height);
    // If the pixels cannot be set, the newly registered id is released again and -1 is returned.
    if (!GraphicsTexture_SetPixels(t, width, height, rgba.data())) {
        Texture_Free(id);
        return -1;
    }
    return id;
}

bool Texture_Exists(int32_t id) { return id >= 0 && size_t(id) < g_table.size() && g_table[size_t(id)]->inUse; }

TextureEntry* Texture_GetEntry(int32_t id) { return Texture_Exists(id) ? g_table[size_t(id)] : nullptr; }

GraphicsTexture* Texture_GetObject(int32_t id) { return Texture_Exists(id) ? g_table[size_t(id)]->texture : nullptr; }

float Texture_GetUExtent(int32_t id)
{
    const TextureEntry* e = Texture_GetEntry(id);
    // A missing id reports an extent of 1.0, the whole texture.
    return e != nullptr ? float(e->width) * e->texelWidth : 1.0f;
}

float Texture_GetVExtent(int32_t id)
{
    const TextureEntry* e = Texture_GetEntry(id);
    return e != nullptr ? float(e->height) * e->texelHeight : 1.0f;
}

int32_t Texture_Count() { return int32_t(g_table.size()); }

void Texture_Free(int32_t id)
{
    TextureEntry* e = Texture_GetEntry(id);
    // An object still drawn into is not freed; its id stays taken so that
    // it is neither lost nor handed to another texture.
    if (e == nullptr || !Graphics_FreeTexture(e->texture))
        return;
    *e = TextureEntry{};
}

TextureEntry* Texture_Preload(int32_t id)
{
    TextureEntry* e = Texture_GetEntry(id);
    if (e != nullptr)
        Graphics_PreloadTexture(e->texture);
    return e;
}

void Texture_SetPriority(int32_t id, int priority)
{
    if (TextureEntry* e = Texture_GetEntry(id))
        Graphics_SetTexturePriority(e->texture, priority);
}

void Texture_FlushAll(bool all) { GraphicsTexture_FlushAll(all); }

void Texture_ClearTable()
{
    // Deletes the entries only; their texture objects are not freed here.
    for (TextureEntry* e : g_table)
        delete e;
    g_table.clear();
}

void Texture_FreeAll()
{
    // At shut-down nothing is drawn any more: a surface still bound as a
    // target would otherwise refuse to be freed and be lost.
    Graphics_ResetTargets();
    for (TextureEntry* e : g_table)
        if (e->inUse)
            Graphics_FreeTexture(e->texture);
    Texture_ClearTable();
    // Surface records go last, after every texture they refer to has been freed.
    Surface_DeleteAllRecords();
}

void Texture_SetSurfaceDepthEnabled(bool on) { g_surfaceDepth = on; }

bool Texture_SurfaceDepthEnabled() { return g_surfaceDepth; }
