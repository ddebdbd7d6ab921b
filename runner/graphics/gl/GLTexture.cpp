/*
 * Makes and keeps the OpenGL copy of each graphics texture. Setup finds the texels (a raw block, a
 * PNG decoded ahead or decoded here, or none for a render target) and picks a device format. It
 * then uploads level 0 plus a box-filtered mip chain for RGBA bytes, or allocates an empty target
 * with optional multisample and depth renderbuffers. Later uploads, reads and releases all work on
 * the record hung on the texture's gpu field. Attach registers the draw-time resolver and the
 * context-loss handler with the device; Detach deletes every name and unregisters both.
 */
#include "runner/graphics/gl/GLTexture.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/TextureLog.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/ImageError.h"
#include "runner/graphics/PageDecode.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/RenderTarget.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLDevice.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Uploads and reads happen on a unit no shader samples, so that the
// device's record of what each drawing stage holds stays true.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;
// Largest side accepted for a copy, and also the cap put on the driver's reported maximum in
// GLTexture_Attach.
constexpr int32_t kLargestSide = 16384;
// Bytes skipped before the texels of a source that starts with "RAW ".
constexpr uint32_t kRawHeaderSize = 16;

// Device format for one of the cache's texture format codes: the internal format for storage and
// the format/type pair describing the client texels.
struct GLFormat {
    int32_t code;
    GLint internal;
    GLenum format;
    GLenum type;
    int texelBytes;
};

// A format code with no entry here makes Setup fail with a console message.
constexpr GLFormat kFormats[] = {
    {TextureFormat_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {TextureFormat_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2},
    {TextureFormat_R32F, GL_R32F, GL_RED, GL_FLOAT, 4},
    {TextureFormat_RGB565, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {TextureFormat_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8},
    {TextureFormat_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16},
};

// Linear search; gives nullptr for a code with no entry.
const GLFormat* FindFormat(int32_t code)
{
    for (const GLFormat& f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

// Where the texels of an object come from while its copy is made.
struct TexelSource {
    // Null after FindTexels means there is nothing to upload and the texture becomes a render
    // target.
    const uint8_t* texels = nullptr;
    int32_t width = 0, height = 0;
    uint8_t* decoded = nullptr;  // decoded PNG pixels, given back once uploaded

    TexelSource() = default;
    // Not copyable: the destructor hands `decoded` back, so a copy would recycle the same pixels
    // twice.
    TexelSource(const TexelSource&) = delete;
    TexelSource& operator=(const TexelSource&) = delete;
    ~TexelSource()
    {
        if (decoded != nullptr)
            PageDecode_Recycle(decoded);
    }
};

// Pages are usually decoded ahead on a worker (PageDecode.h); anything
// else, or a page whose decode was taken already, is decoded here.
bool DecodeSource(GraphicsTexture* t, TexelSource* out)
{
    // A downscaled page comes out smaller than t->width x t->height, which is why Setup sizes the
    // copy from the decoded size rather than the texture's.
    const int32_t scale = (t->flags & TextureFlag_NoDownscale) ? 1 : Texture_GlobalScale;
    DecodedPNG image;
    // Take fails when no decode is waiting for this texture, and the decode then runs on this
    // thread.
    if (!PageDecode_Take(t, scale, &image))
        Image_DecodePNGOwned(t->source, t->sourceSize, scale, &image);
    if (image.pixels == nullptr) {
        if (image.notPng)
            MainConsole->Output("Not a PNG\n");
        Image_SetLastError("PNG: %s", image.error);
        MainConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    // texels and decoded point at the same pixels, so TexelSource's destructor recycles them once
    // the upload is done.
    out->texels = out->decoded = image.pixels;
    out->width = image.width;
    out->height = image.height;
    return true;
}

bool FindTexels(GraphicsTexture* t, TexelSource* out)
{
    out->width = t->width;
    out->height = t->height;
    if (t->source != nullptr) {
        // A raw source must hold at least the whole header before its tag is compared; its texels
        // are then used in place at the texture's own size.
        if (t->sourceSize >= kRawHeaderSize && std::memcmp(t->source, "RAW ", 4) == 0) {
            out->texels = t->source + kRawHeaderSize;
            return true;
        }
        return DecodeSource(t, out);
    }
    // With no source, the texture's own pixel buffer is used; it may be null, which marks a render
    // target.
    out->texels = t->pixels;
    return true;
}

int32_t MipLevelCount(const GraphicsTexture* t, int32_t width, int32_t height, int mipMode)
{
    // mipMode 1 always wants a chain and 2 only for textures flagged MipMarked; any other value
    // gives one level.
    const bool wanted = mipMode == 1 || (mipMode == 2 && (t->flags & TextureFlag_MipMarked));
    if (!wanted)
        return 1;
    // One level is added per halving of the longer side until it reaches 1: 256 x 64 gives 9
    // levels, and 100 x 30 gives 7 (100, 50, 25, 12, 6, 3, 1). A positive mipLimit caps the count
    // at mipLimit + 1.
    int32_t levels = 1;
    for (int32_t side = width > height ? width : height; side > 1; side >>= 1)
        ++levels;
    if (t->mipLimit > 0 && levels > t->mipLimit + 1)
        levels = t->mipLimit + 1;
    return levels;
}

// The next level of a chain of RGBA texels: each channel the mean of a
// 2 x 2 block rounded down, or of a pair once a side is down to 1.
std::vector<uint8_t> HalveLevel(const uint8_t* in, int32_t width, int32_t height, int32_t* outWidth,
                                int32_t* outHeight)
{
    // Odd sides lose their last row or column: width 5 halves to 2, reading columns 0 to 3.
    const int32_t w = width > 1 ? width / 2 : 1;
    const int32_t h = height > 1 ? height / 2 : 1;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = width > 1 ? x * 2 : 0, y0 = height > 1 ? y * 2 : 0;
            const int32_t x1 = width > 1 ? x0 + 1 : x0, y1 = height > 1 ? y0 + 1 : y0;
            // count is 4 for a full block, 2 when one side is already 1, and 1 for a 1 x 1 source;
            // for example 10, 11, 12 and 13 average to 46 / 4 = 11.
            const int32_t count = (x1 != x0 ? 2 : 1) * (y1 != y0 ? 2 : 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int32_t px, int32_t py) { return uint32_t(in[(size_t(py) * width + px) * 4 + c]); };
                uint32_t sum = at(x0, y0);
                if (x1 != x0)
                    sum += at(x1, y0);
                if (y1 != y0)
                    sum += at(x0, y1);
                if (x1 != x0 && y1 != y0)
                    sum += at(x1, y1);
                out[(size_t(y) * w + x) * 4 + c] = uint8_t(sum / uint32_t(count));
            }
        }
    }
    *outWidth = w;
    *outHeight = h;
    return out;
}

void UploadChain(const GLFormat& f, const uint8_t* texels, int32_t width, int32_t height, int32_t levels)
{
    // Rows are read tightly packed at any width, and row length is set back to 0 in case a partial
    // upload left it set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, texels));
    std::vector<uint8_t> level;
    const uint8_t* previous = texels;
    // Each level is halved from the one before in HalveLevel's four-byte layout, so a chain longer
    // than one level only suits RGBA8, which Setup ensures.
    for (int32_t i = 1; i < levels; ++i) {
        int32_t w = 0, h = 0;
        // previous may point into level; the returned vector is built before level is replaced, so
        // the read finishes before the old buffer goes.
        level = HalveLevel(previous, width, height, &w, &h);
        GL_CHECK(glTexImage2D(GL_TEXTURE_2D, i, f.internal, w, h, 0, f.format, f.type, level.data()));
        width = w;
        height = h;
        previous = level.data();
    }
}

void MakeRenderTarget(GraphicsTexture* t, GpuTexture* gpu, const GLFormat& f)
{
    // Storage only, with no texels; this single-sample texture is what sampling reads.
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, f.internal, gpu->width, gpu->height, 0, f.format, f.type, nullptr));
    GLDevice* device = GLDevice_Get();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A multisampled colour renderbuffer is added only when the device asks for between 1 and
    // GL_MAX_SAMPLES samples; otherwise gpu->samples is left unchanged.
    const int level = device != nullptr ? device->Antialias() : 0;
    if (level >= 1 && level <= maxSamples) {
        gpu->samples = level;
        gpu->flags |= GpuTexture_Multisampled;
        glGenRenderbuffers(1, &gpu->multisample);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu->multisample);
        GL_CHECK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, level, f.internal, gpu->width, gpu->height));
    }
    // The depth-stencil buffer takes gpu->samples, so its sample count matches the colour
    // renderbuffer when there is one.
    if ((t->flags & TextureFlag_Depth) == TextureFlag_Depth) {
        glGenRenderbuffers(1, &gpu->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu->depth);
        GL_CHECK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, gpu->samples, GL_DEPTH24_STENCIL8, gpu->width,
                                                  gpu->height));
    }
}

void ReleaseRecord(GpuTexture* gpu)
{
    // The device drops the names from its record of bound textures and depth buffers before they
    // are deleted, so it never keeps a deleted name.
    if (GLDevice* device = GLDevice_Get()) {
        device->ForgetTexture(gpu->texture);
        device->ForgetDepthBuffer(gpu->depth);
    }
    glDeleteTextures(1, &gpu->texture);
    if (gpu->multisample != 0)
        glDeleteRenderbuffers(1, &gpu->multisample);
    if (gpu->depth != 0)
        glDeleteRenderbuffers(1, &gpu->depth);
    delete gpu;
}

// The texture name the device binds for a batch's texture: the blank one
// (0) for a texture without a copy or one that is being drawn into.
uint32_t ResolveForDraw(GraphicsTexture* t)
{
    // Reported as a binding on a stage is: target 0 as the depth buffer.
    if (Graphics_TargetLevel() >= 1 && Graphics_IsCurrentDepthTarget(t)) {
        DebugConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
        return 0;
    }
    if (Graphics_TargetLevel() >= 1 && Graphics_IsCurrentColourTarget(t)) {
        DebugConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
        return 0;
    }
    // The copy is made here if it is missing, with the mip choice taken from what stage 0's
    // sampler last sent; when no copy results, the blank name 0 is given.
    Graphics_PrepareTexture(t, true, int(SamplerState_GetSent(0, SS_MipEnable)));
    return t->gpu != nullptr ? t->gpu->texture : 0;
}

// The context was lost and made again: every name held is gone with it.
void ForgetEverything()
{
    // The names died with the context, so only the records are freed, with no GL delete calls.
    for (GraphicsTexture* t = GraphicsTexture_First(); t != nullptr; t = t->next)
        delete t->gpu;
    GraphicsTexture_ForgetAllGpuCopies();
    GLRenderTarget_Forget();
    Graphics_ResetTargets();
}

}  // namespace

bool TextureDevice_Available()
{
    GLDevice* device = GLDevice_Get();
    // Textures are made only while the GL device is the active graphics device and the display is
    // not lost.
    return device != nullptr && Graphics_Device() == device && !Display_IsDeviceLost();
}

bool TextureDevice_Setup(GraphicsTexture* t, int mipMode)
{
    // Zero or negative sizes fail before any texels are found or decoded.
    if (t == nullptr || t->width <= 0 || t->height <= 0)
        return false;
    TexelSource source;
    if (!FindTexels(t, &source))
        return false;
    // A render target is a texture with no raw block, no PNG and no pixel buffer.
    const bool renderTarget = source.texels == nullptr;
    // Both sizes are checked because a decoded source can differ from the texture's recorded size.
    if (source.width > kLargestSide || source.height > kLargestSide || t->width > kLargestSide ||
        t->height > kLargestSide) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                      "maximum allowable dimension (%d)\n",
                      t->width, t->height, kLargestSide);
        Display_ShowMessage(text);
        return false;
    }
    const GLFormat* format = FindFormat(t->format);
    if (format == nullptr) {
        MainConsole->Output("Texture format %d has no device format; no texture made\n", t->format);
        return false;
    }
    auto* gpu = new GpuTexture();
    gpu->width = source.width;
    gpu->height = source.height;
    // Only RGBA bytes are averaged into a mip chain.
    if (!renderTarget && format->code == TextureFormat_RGBA8)
        gpu->flags |= GpuTexture_FourByteTexels;
    // Render targets and formats other than RGBA8 keep one level whatever mipMode asks for.
    gpu->levels = (gpu->flags & GpuTexture_FourByteTexels) ? MipLevelCount(t, gpu->width, gpu->height, mipMode) : 1;

    // The copy is made on the scratch unit, and unit 0 is made active again at the end.
    glActiveTexture(kScratchUnit);
    glGenTextures(1, &gpu->texture);
    glBindTexture(GL_TEXTURE_2D, gpu->texture);
    // Setting the max level to the last uploaded level keeps a one-level texture complete, so it
    // samples without mips instead of as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, gpu->levels - 1);
    if (renderTarget)
        MakeRenderTarget(t, gpu, *format);
    else
        UploadChain(*format, source.texels, gpu->width, gpu->height, gpu->levels);
    if (gpu->levels > 1)
        gpu->flags |= GpuTexture_HasMips;
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    t->gpu = gpu;
    // Logged once per texture, even if its copy is released and made again.
    if (!(t->flags & TextureFlag_Reported)) {
        t->flags |= TextureFlag_Reported;
        Texture_LogUnpacked(t);
    }
    return true;
}

void TextureDevice_Release(GraphicsTexture* t)
{
    if (t == nullptr || t->gpu == nullptr)
        return;
    ReleaseRecord(t->gpu);
    t->gpu = nullptr;
}

bool TextureDevice_HasMips(const GraphicsTexture* t) { return t->gpu != nullptr && (t->gpu->flags & GpuTexture_HasMips); }

bool TextureDevice_MipCapable(const GraphicsTexture* t)
{
    return t->gpu != nullptr && (t->gpu->flags & GpuTexture_FourByteTexels);
}

void TextureDevice_MarkDrawn(GraphicsTexture* t)
{
    // Only multisampled copies get the NeedsResolve flag; other copies are left as they are.
    if (t->gpu != nullptr && (t->gpu->flags & GpuTexture_Multisampled))
        t->gpu->flags |= GpuTexture_NeedsResolve;
}

void TextureDevice_Resolve(GraphicsTexture* t)
{
    if (t->gpu != nullptr)
        GLRenderTarget_Resolve(t->gpu);
}

bool TextureDevice_IsMultisampled(const GraphicsTexture* t)
{
    return t->gpu != nullptr && (t->gpu->flags & GpuTexture_Multisampled);
}

void TextureDevice_Upload(GraphicsTexture* t, int32_t x, int32_t y, int32_t width, int32_t height)
{
    GpuTexture* gpu = t->gpu;
    const GLFormat* format = FindFormat(t->format);
    // Nothing is sent when the copy's size differs from the texture's (for example a PNG decoded
    // downscaled), since the pixels would not line up.
    if (gpu == nullptr || t->pixels == nullptr || format == nullptr || gpu->width != t->width ||
        gpu->height != t->height)
        return;
    if (GLDevice* device = GLDevice_Get())
        device->TextureChanging(gpu->texture);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, gpu->texture);
    // With mips, the whole chain is rebuilt from every pixel and the rectangle is ignored, since
    // every smaller level depends on the changed texels.
    if (gpu->flags & GpuTexture_HasMips) {
        UploadChain(*format, t->pixels, gpu->width, gpu->height, gpu->levels);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Row length is the full width, so the rectangle's rows are read at the image's stride: at
        // width 64, x 3 and y 2, first starts (2 x 64 + 3) x 4 = 524 bytes in. It is reset
        // afterwards so later uploads assume packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width);
        const uint8_t* first = t->pixels + (size_t(y) * size_t(t->width) + size_t(x)) * 4;
        GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format->format, format->type, first));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

bool TextureDevice_ReadRect(GraphicsTexture* t, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out)
{
    // The rectangle must lie wholly inside the copy, and out must hold width x height x 4 bytes.
    if (t == nullptr || t->gpu == nullptr || out == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > t->gpu->width || y + height > t->gpu->height)
        return false;
    // Resolved first so that a multisampled target's latest drawing is what gets read; EndRead
    // restores the binding that BeginRead returned.
    GLRenderTarget_Resolve(t->gpu);
    const uint32_t previous = GLRenderTarget_BeginRead(t->gpu->texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GL_CHECK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out));
    GLRenderTarget_EndRead(previous);
    return true;
}

namespace {
uint64_t g_stageBinds = 0;
}

void TextureDevice_BindStage(int stage, GraphicsTexture* t)
{
    // Counted even when no device exists to bind on.
    ++g_stageBinds;
    if (GLDevice* device = GLDevice_Get())
        device->BindStageTexture(stage, t);
}

uint64_t TextureDevice_BindCount() { return g_stageBinds; }

void TextureDevice_ApplyTargets(GraphicsTexture* const colour[4], GraphicsTexture* depth)
{
    GLRenderTarget_Apply(colour, depth);
}

void GLTexture_Attach()
{
    GLDevice_SetTextureResolver(ResolveForDraw);
    GLDevice_SetDeviceLostHandler(ForgetEverything);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Clamped to kLargestSide, matching the size check in Setup.
    Graphics_SetMaxTextureSize(largest > kLargestSide ? kLargestSide : largest);
    // Records from before this attach are freed without deleting their names; the copies are made
    // again on demand.
    for (GraphicsTexture* t = GraphicsTexture_First(); t != nullptr; t = t->next)
        delete t->gpu;
    GraphicsTexture_ForgetAllGpuCopies();
    Graphics_ResetTargets();
}

void GLTexture_Detach()
{
    // Unlike a lost context, the names are still live here and are deleted.
    for (GraphicsTexture* t = GraphicsTexture_First(); t != nullptr; t = t->next) {
        if (t->gpu != nullptr)
            ReleaseRecord(t->gpu);
        t->gpu = nullptr;
    }
    GraphicsTexture_ForgetAllGpuCopies();
    GLRenderTarget_Release();
    GLDevice_SetTextureResolver(nullptr);
    GLDevice_SetDeviceLostHandler(nullptr);
}
