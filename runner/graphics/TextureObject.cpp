/*
 * Owns the chain of all texture objects and the record of what each of the eight texture stages
 * shows. Objects are made from a size (zeroed CPU pixels, or none for render targets) or from
 * image data they point to. Their GPU copy is made through the texture device only when bound or
 * prepared, and Graphics_PrepareTexture rebuilds it when the mip mode no longer fits. Flushing
 * drops the GPU copy but keeps the object; freeing first makes the batch, the binding levels and
 * the stages forget it, then unlinks and deletes it. Stage records hold only within the batch
 * frame they were made in.
 */
#include "runner/graphics/TextureObject.h"

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/graphics/TextureLog.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/PageDecode.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/RenderTarget.h"
#include "runner/graphics/TextureDevice.h"

#include <algorithm>
#include <cstring>


namespace {

// Head of the singly linked chain through `next`, newest first; each creating function pushes here
// and only Graphics_FreeTexture unlinks.
GraphicsTexture* g_first = nullptr;
// What each stage was last bound to during frame g_stagesFrame; lets a repeated bind be skipped.
GraphicsTexture* g_stages[GraphicsTexture_Stages] = {};
uint64_t g_stagesFrame = 0;
// Cap used by Graphics_RoundTextureSize, and its result for any size above it.
int32_t g_maxTextureSize = 2048;

// "RAW " magic, width, height and a format word, four bytes each.
constexpr uint32_t kRawHeaderSize = 16;

uint32_t ReadU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool IsRaw(const uint8_t* data, uint32_t size) { return size >= 4 && std::memcmp(data, "RAW ", 4) == 0; }

bool IsPng(const uint8_t* data, uint32_t size)
{
    // Tests only the first four bytes of the PNG signature.
    return size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

void Unlink(GraphicsTexture* texture)
{
    // Walks the links themselves, so unlinking the head needs no special case; an object not in
    // the chain is left alone.
    for (GraphicsTexture** link = &g_first; *link != nullptr; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

// The batch keeps drawing what it holds, but with no texture.
void BatchForget(const GraphicsTexture* texture)
{
    if (g_VertexBatch.texture == texture)
        g_VertexBatch.texture = nullptr;
}

void CopyRow(uint8_t* out, const uint8_t* in, int32_t pixels) { std::memcpy(out, in, size_t(pixels) * 4); }

// The device shows the blank texture on every stage when a frame begins;
// what was recorded for an earlier frame no longer holds.
void ForgetStagesOfEarlierFrames()
{
    // Keyed on the batch's frame number: the first bind or query of a new frame clears every
    // record.
    if (g_stagesFrame == g_VertexBatch.frameNumber)
        return;
    g_stagesFrame = g_VertexBatch.frameNumber;
    for (GraphicsTexture*& stage : g_stages)
        stage = nullptr;
}

// Whether the existing GPU copy already suits the mode: mode 0 wants no levels, mode 1 wants
// levels unless the copy cannot have any, and any other mode, -1 included, accepts what is there.
bool GpuCopyFits(const GraphicsTexture* t, int mipMode)
{
    const bool mips = TextureDevice_HasMips(t);
    switch (mipMode) {
    case 0: return !mips;
    case 1: return mips || !TextureDevice_MipCapable(t);
    // A copy that can have no levels (not 4-byte texels, or a render
    // target) fits whatever its mark says; testing the mark alone would
    // rebuild such a copy on every bind without ever changing it.
    case 2: return !TextureDevice_MipCapable(t) || mips == ((t->flags & TextureFlag_MipMarked) != 0);
    default: return true;
    }
}

}  // namespace

GraphicsTexture* GraphicsTexture_First() { return g_first; }

GraphicsTexture* GraphicsTexture_Create(int32_t width, int32_t height, int32_t mipLimit, uint32_t createFlags,
                                        int32_t format)
{
    auto* t = new GraphicsTexture();
    t->format = format;
    t->mipLimit = mipLimit;
    if (createFlags & TextureCreate_MipMarked)
        t->flags |= TextureFlag_MipMarked;
    if (createFlags & TextureCreate_Keep)
        t->flags |= TextureFlag_Keep;
    // A width or height of 0 or less skips both branches: the object stays 0 x 0 with no pixels,
    // but is still chained.
    if (width > 0 && height > 0) {
        if (createFlags & TextureCreate_RenderTarget) {
            t->renderTarget = true;
            t->width = width;
            t->height = height;
            // A render target's mip limit is reset to 0 whatever was asked.
            t->mipLimit = 0;
            if (createFlags & TextureCreate_Depth)
                t->flags |= TextureFlag_Depth;
        } else {
            // Rounded up per side: 300 x 100 becomes 512 x 128, and the trailing () zeroes the
            // buffer.
            t->width = Graphics_RoundTextureSize(width);
            t->height = Graphics_RoundTextureSize(height);
            t->pixels = new uint8_t[size_t(t->width) * size_t(t->height) * 4]();
        }
    }
    t->next = g_first;
    g_first = t;
    return t;
}

bool GraphicsTexture_SetPixels(GraphicsTexture* t, int32_t width, int32_t height, const uint8_t* rgba)
{
    // RGB565 objects, null images and empty sizes copy nothing; the result still reports whether
    // the object has CPU pixels.
    if (t == nullptr || t->pixels == nullptr || t->format == TextureFormat_RGB565 || rgba == nullptr || width <= 0 ||
        height <= 0)
        return t != nullptr && t->pixels != nullptr;
    // An image larger than the texture is cut at the right and bottom; source rows are still read
    // at the image's own pitch, width * 4.
    const int32_t w = std::min(width, t->width);
    const int32_t h = std::min(height, t->height);
    const size_t pitch = size_t(t->width) * 4;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = t->pixels + pitch * size_t(y);
        CopyRow(row, rgba + size_t(width) * 4 * size_t(y), w);
        // Repeats the last copied pixel into the column just right of the image.
        if (w < t->width)
            CopyRow(row + size_t(w) * 4, row + size_t(w - 1) * 4, 1);
    }
    if (h < t->height)
        CopyRow(t->pixels + pitch * size_t(h), t->pixels + pitch * size_t(h - 1), std::min(w + 1, t->width));
    if (t->gpu != nullptr)
        TextureDevice_Upload(t, 0, 0, t->width, t->height);
    return true;
}

GraphicsTexture* Graphics_CreateTextureFromPixels(const uint8_t* rgba, int32_t width, int32_t height)
{
    // Mip limit 0 and no creation flags; the size is rounded, so the image fills the top-left and
    // the edge repeat applies.
    GraphicsTexture* t = GraphicsTexture_Create(width, height, 0, 0, TextureFormat_RGBA8);
    GraphicsTexture_SetPixels(t, width, height, rgba);
    return t;
}

GraphicsTexture* Graphics_CreateTextureFromData(const uint8_t* data, uint32_t size, bool allowDownscale,
                                                bool ownsData)
{
    if (data == nullptr)
        return nullptr;
    int32_t width = 0, height = 0, format = TextureFormat_RGBA8;
    uint32_t flags = 0;
    if (IsRaw(data, size)) {
        if (size < kRawHeaderSize)
            return nullptr;
        // Read as 64-bit so that w * h * texel below cannot overflow.
        const uint64_t w = ReadU32(data + 4), h = ReadU32(data + 8);
        // Format word 1 means two-byte texels (RGB565); any other value means four.
        const uint64_t texel = ReadU32(data + 12) == 1 ? 2 : 4;
        // The pixel data must fit after the header: a 4 x 2 four-byte block needs at least 16 + 32
        // = 48 bytes.
        if (w == 0 || h == 0 || !Image_SizeIsSane(int64_t(w), int64_t(h)) || w * h * texel > size - kRawHeaderSize)
            return nullptr;
        width = int32_t(w);
        height = int32_t(h);
        if (texel == 2)
            format = TextureFormat_RGB565;
    } else if (IsPng(data, size)) {
        // A PNG whose size cannot be read still makes a 1 x 1 object.
        if (!Image_ReadPNGSize(data, size, &width, &height)) {
            MainConsole->Output("an error occured\n");
            width = height = 1;
        }
        if (!allowDownscale)
            flags |= TextureFlag_NoDownscale;
    } else {
        return nullptr;
    }
    // Built without GraphicsTexture_Create: the size is not rounded, there are no CPU pixels and
    // no creation flags, and the object only points at `data`.
    auto* t = new GraphicsTexture();
    t->format = format;
    t->width = width;
    t->height = height;
    t->flags = flags;
    t->source = data;
    t->sourceSize = size;
    // Without ownsData the caller keeps the data alive for as long as the object lives.
    t->ownsSource = ownsData;
    t->next = g_first;
    g_first = t;
    return t;
}

bool Graphics_UpdateTextureRegion(GraphicsTexture* t, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (t == nullptr || t->pixels == nullptr)
        return false;
    // Clips to the texture, with int64 so x + width cannot overflow; x = -2, width 10 on an 8-wide
    // texture uploads columns 0 to 7.
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, t->width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, t->height);
    // An empty rectangle or a missing GPU copy counts as success with nothing sent.
    if (right <= left || bottom <= top || t->gpu == nullptr)
        return true;
    TextureDevice_Upload(t, left, top, int32_t(right - left), int32_t(bottom - top));
    return true;
}

void Graphics_PrepareTexture(GraphicsTexture* t, bool resolve, int mipMode)
{
    if (t == nullptr || !TextureDevice_Available())
        return;
    // Mode -1 never causes a rebuild; otherwise a copy that does not fit is released here and made
    // again below.
    if (t->gpu != nullptr && mipMode != -1 && !GpuCopyFits(t, mipMode))
        TextureDevice_Release(t);
    // A failed setup leaves gpu null and skips the resolve.
    if (t->gpu == nullptr && !TextureDevice_Setup(t, mipMode))
        return;
    if (resolve)
        TextureDevice_Resolve(t);
}

void Graphics_PrefetchTexture(GraphicsTexture* t)
{
    // Uses stage 0's current sampler value, where a bind uses the value last sent for its stage.
    Graphics_PrepareTexture(t, true, int(SamplerState_Get(0, SS_MipEnable)));
}

void Graphics_DropGpuCopy(GraphicsTexture* t)
{
    if (t == nullptr)
        return;
    // The flushed line is logged only for a copy that was reported, and clearing the flag logs it
    // once.
    if (t->flags & TextureFlag_Reported) {
        t->flags &= ~uint32_t(TextureFlag_Reported);
        Texture_LogFlushed(t);
    }
    // Without a device there is nothing to release; gpu is cleared either way.
    if (t->gpu != nullptr && TextureDevice_Available())
        TextureDevice_Release(t);
    t->gpu = nullptr;
}

void Graphics_FlushTexture(GraphicsTexture* t)
{
    if (t == nullptr)
        return;
    BatchForget(t);
    Graphics_ForgetTarget(t);
    // A stage record of the object would make the next bind of it a no-op
    // while the GL name it showed is already deleted.
    for (GraphicsTexture*& stage : g_stages)
        if (stage == t)
            stage = nullptr;
    Graphics_DropGpuCopy(t);
}

bool Graphics_FreeTexture(GraphicsTexture* t)
{
    if (t == nullptr)
        return false;
    BatchForget(t);
    // When this refuses, the batch has already forgotten the object.
    if (Graphics_IsColourTarget(t)) {
        Error_Show("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return false;
    }
    Graphics_ForgetTarget(t);
    // Binds the blank texture with checks skipped, so the stage stops showing the object before
    // its copy is released.
    for (int stage = 0; stage < GraphicsTexture_Stages; ++stage)
        if (g_stages[stage] == t)
            Graphics_BindTexture(stage, nullptr, true);
    Graphics_DropGpuCopy(t);
    // A worker may be reading the source.
    PageDecode_Drop(t);
    if (t->ownsSource)
        delete[] t->source;
    delete[] t->pixels;
    Unlink(t);
    delete t;
    return true;
}

void Graphics_PreloadTexture(GraphicsTexture*) {}

void Graphics_SetTexturePriority(GraphicsTexture*, int) {}

// Zero or negative restores the default 2048.
void Graphics_SetMaxTextureSize(int32_t size) { g_maxTextureSize = size > 0 ? size : 2048; }

int32_t Graphics_GetMaxTextureSize() { return g_maxTextureSize; }

int32_t Graphics_RoundTextureSize(int32_t size)
{
    // Doubles from 1 until it reaches size or the cap: 300 gives 512, 0 or less gives 1, and with
    // the default cap 5000 gives 2048.
    int32_t p = 1;
    while (p < size && p < g_maxTextureSize)
        p <<= 1;
    return std::min(p, g_maxTextureSize);
}

void Graphics_BindTexture(int stage, GraphicsTexture* t, bool skipChecks)
{
    if (stage < 0 || stage >= GraphicsTexture_Stages)
        return;
    ForgetStagesOfEarlierFrames();
    if (!skipChecks) {
        // Rebinding what the stage already shows this frame does nothing.
        if (g_stages[stage] == t)
            return;
        if (t != nullptr && Graphics_TargetLevel() >= 1) {
            // Target 0 is always the level's depth target too, so a surface
            // bound as target 0 is reported as the depth buffer.
            if (Graphics_IsCurrentDepthTarget(t)) {
                DebugConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            if (Graphics_IsCurrentColourTarget(t)) {
                DebugConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                return;
            }
        }
    }
    // Without a device nothing is recorded or bound.
    if (!TextureDevice_Available())
        return;
    g_stages[stage] = t;
    if (t != nullptr) {
        // The mip mode is the stage's value last sent to the device.
        Graphics_PrepareTexture(t, true, int(SamplerState_GetSent(stage, SS_MipEnable)));
        // When no GPU copy could be made, the stage records and binds the blank texture instead.
        if (t->gpu == nullptr)
            g_stages[stage] = nullptr;
    }
    TextureDevice_BindStage(stage, g_stages[stage]);
}

void Graphics_SetTexture(int stage, GraphicsTexture* t) { Graphics_BindTexture(stage, t, false); }

GraphicsTexture* Graphics_GetBoundTexture(int stage)
{
    ForgetStagesOfEarlierFrames();
    return stage >= 0 && stage < GraphicsTexture_Stages ? g_stages[stage] : nullptr;
}

void Graphics_UnbindAllTextures()
{
    for (int stage = 0; stage < GraphicsTexture_Stages; ++stage) {
        g_stages[stage] = nullptr;
        if (TextureDevice_Available())
            TextureDevice_BindStage(stage, nullptr);
    }
}

void GraphicsTexture_ForgetAllGpuCopies()
{
    // Only clears pointers: the device objects went with the device, so nothing is released, and
    // with the flag cleared no flushed line follows for these copies.
    for (GraphicsTexture* t = g_first; t != nullptr; t = t->next) {
        t->gpu = nullptr;
        t->flags &= ~uint32_t(TextureFlag_Reported);
    }
    for (GraphicsTexture*& stage : g_stages)
        stage = nullptr;
}

void GraphicsTexture_FlushAll(bool all)
{
    // Flushing does not unlink objects, so following `next` through the loop stays within the
    // chain.
    for (GraphicsTexture* t = g_first; t != nullptr; t = t->next)
        if (all || !(t->flags & TextureFlag_Keep))
            Graphics_FlushTexture(t);
}
