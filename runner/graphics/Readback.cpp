/*
 * Moves pixel rectangles between the GPU and memory-manager blocks of 4 bytes a pixel. Each read
 * is clipped to its picture by `ClipToPicture`, read into a temporary buffer through the texture
 * device or the frame read framebuffer, then copied row by row into a zeroed block of the full
 * requested size. Writes go the other way: rows go into a texture's CPU pixels followed by a
 * region update, or straight into the GPU texture when there are no CPU pixels. The screen grabs
 * pick the picture first: the surface set as target 0, the frame target, or the application
 * surface mapped through the window's letterbox.
 */
#include "runner/graphics/Readback.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/graphics/gl/GLTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// A rectangle clipped to a picture: where it starts in the picture, where
// that lands in the caller's block, and its clipped size.
struct ClippedRect {
    // Top-left of the clipped part in picture pixels.
    int32_t sourceX = 0, sourceY = 0;
    // Where that top-left sits in the caller's block; non-zero only when x or y was negative.
    int32_t blockX = 0, blockY = 0;
    int32_t width = 0, height = 0;
};

// Works in 64 bits so that x + width cannot overflow. For example x = -3, width 10 on a picture 5
// wide: blockX becomes 3, the width drops to 7 and sourceX to 0, then the width is cut to 5. False
// when no pixel is left, and `out` is then untouched.
bool ClipToPicture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pictureWidth,
                   int32_t pictureHeight, ClippedRect* out)
{
    // Empty or negative sizes give nothing before any arithmetic.
    if (width <= 0 || height <= 0)
        return false;
    int64_t sx = x, sy = y, w = width, h = height, bx = 0, by = 0;
    if (sx < 0) {
        bx = -sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        by = -sy;
        h += sy;
        sy = 0;
    }
    // Cuts the far edge to the picture; a start past the picture makes this zero or negative and
    // fails below.
    w = std::min<int64_t>(w, int64_t(pictureWidth) - sx);
    h = std::min<int64_t>(h, int64_t(pictureHeight) - sy);
    if (w <= 0 || h <= 0)
        return false;
    *out = {int32_t(sx), int32_t(sy), int32_t(bx), int32_t(by), int32_t(w), int32_t(h)};
    return true;
}

// A zeroed block of width x height pixels; null past the size limit.
uint8_t* NewPixelBlock(int32_t width, int32_t height)
{
    // The size is computed in 64 bits, so an oversized width times height is caught by the limit
    // rather than wrapping.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes == 0 || bytes > Readback_MaxBytes)
        return nullptr;
    // The final argument asks for a zeroed block, which leaves every pixel off the picture at 0.
    return static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(bytes), __FILE__, __LINE__, true));
}

// Reads a rectangle, already clipped, of the frame target.
bool ReadFrameRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out)
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr)
        return false;
    // The current read framebuffer binding is saved here and put back after the read, so reading
    // leaves other framebuffer work as it was.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->FrameReadFramebuffer());
    // Byte packing stores rows tightly whatever the width, matching the `width * 4` row stride of
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame target keeps row 0 at the top, as every render target does.
    GL_CHECK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return true;
}

// Reads the clipped part of the rectangle of a picture (a texture, or the
// frame target for null) into a new block of the whole rectangle.
uint8_t* GrabRect(GraphicsTexture* texture, int32_t pictureWidth, int32_t pictureHeight, int32_t x, int32_t y,
                  int32_t width, int32_t height)
{
    // Flushing first makes any batched drawing reach the picture before it is read.
    VertexBatchFlush();
    ClippedRect clip;
    // Clipping happens before allocation, so a rectangle wholly off the picture allocates nothing.
    if (!ClipToPicture(x, y, width, height, pictureWidth, pictureHeight, &clip))
        return nullptr;
    // The block covers the whole requested rectangle, not only the clipped part.
    uint8_t* block = NewPixelBlock(width, height);
    if (block == nullptr)
        return nullptr;
    // The clipped part is read tightly packed into this temporary buffer, then copied across.
    std::vector<uint8_t> part(size_t(clip.width) * size_t(clip.height) * 4);
    const bool read = texture != nullptr
                          ? TextureDevice_ReadRect(texture, clip.sourceX, clip.sourceY, clip.width, clip.height, part.data())
                          : ReadFrameRect(clip.sourceX, clip.sourceY, clip.width, clip.height, part.data());
    // A failed read frees the block so that no half-filled one is returned.
    if (!read) {
        MemoryManager_Free(block);
        return nullptr;
    }
    const size_t row = size_t(clip.width) * 4;
    // Each clipped row lands at (blockX, blockY + r) in a block whose rows are `width` pixels
    // apart; the rest of the block stays 0.
    for (int32_t r = 0; r < clip.height; ++r)
        std::memcpy(block + ((size_t(clip.blockY) + size_t(r)) * size_t(width) + size_t(clip.blockX)) * 4,
                    part.data() + size_t(r) * row, row);
    return block;
}

// The texture of target 0 when a surface is set there, else null.
GraphicsTexture* TargetTexture()
{
    // A negative target or one naming no existing surface means drawing goes to the frame target.
    const int32_t surface = Surface_GetTarget();
    if (surface < 0 || !Surface_Exists(surface))
        return nullptr;
    return Texture_GetObject(Surface_GetTexture(surface));
}

// Writes rows of a block into a render target's GPU copy, which keeps no
// CPU pixels: one update for the whole texture, else one per row.
void PutRenderTargetRows(const uint8_t* pixels, GraphicsTexture* texture, int32_t blockWidth,
                         const ClippedRect& clip, bool whole)
{
    // Only called when the texture has a GPU copy; `gpu` is not checked here.
    GpuTexture* gpu = texture->gpu;
    if (GLDevice* device = GLDevice_Get())
        device->TextureChanging(gpu->texture);
    glBindTexture(GL_TEXTURE_2D, gpu->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // `whole` is only true when the clip covers the texture exactly from (0, 0), so this single
    // update fills the whole texture.
    if (whole) {
        GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, clip.width, clip.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    } else {
        // Otherwise each row is sent on its own, because rows in the block are `blockWidth` pixels
        // apart while each update takes only `clip.width` pixels.
        for (int32_t r = 0; r < clip.height; ++r) {
            const uint8_t* row =
                pixels + ((size_t(clip.blockY) + size_t(r)) * size_t(blockWidth) + size_t(clip.blockX)) * 4;
            GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, clip.sourceX, clip.sourceY + r, clip.width, 1, GL_RGBA,
                                     GL_UNSIGNED_BYTE, row));
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

uint8_t* Graphics_GrabTextureRect(GraphicsTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || !TextureDevice_Available())
        return nullptr;
    // Preparing may create the GPU copy; a texture that still has none cannot be read.
    Graphics_PrepareTexture(texture, true, -1);
    if (texture->gpu == nullptr)
        return nullptr;
    return GrabRect(texture, texture->width, texture->height, x, y, width, height);
}

bool Graphics_PutTextureRect(const uint8_t* pixels, GraphicsTexture* texture, int32_t x, int32_t y, int32_t width,
                             int32_t height)
{
    if (pixels == nullptr || texture == nullptr || !TextureDevice_Available())
        return false;
    VertexBatchFlush();
    ClippedRect clip;
    if (!ClipToPicture(x, y, width, height, texture->width, texture->height, &clip))
        return false;
    Graphics_PrepareTexture(texture, true, -1);
    // Decided from the unclipped arguments, so a block larger than the texture never counts as
    // whole.
    const bool whole = x == 0 && y == 0 && width == texture->width && height == texture->height;
    // With CPU pixels, the clipped rows are copied into them at (sourceX, sourceY) and the result
    // of the region update is returned.
    if (texture->pixels != nullptr) {
        // A texture with CPU pixels keeps them current, and the GPU copy
        // (with its mip chain) follows them.
        const size_t row = size_t(clip.width) * 4;
        for (int32_t r = 0; r < clip.height; ++r)
            std::memcpy(texture->pixels +
                            ((size_t(clip.sourceY) + size_t(r)) * size_t(texture->width) + size_t(clip.sourceX)) * 4,
                        pixels + ((size_t(clip.blockY) + size_t(r)) * size_t(width) + size_t(clip.blockX)) * 4, row);
        return Graphics_UpdateTextureRegion(texture, clip.sourceX, clip.sourceY, clip.width, clip.height);
    }
    if (texture->gpu == nullptr)
        return false;
    PutRenderTargetRows(pixels, texture, width, clip, whole);
    return true;
}

// Coordinates are in the pixels of whichever picture is chosen.
uint8_t* Graphics_GrabScreenRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GraphicsTexture* texture = TargetTexture())
        return Graphics_GrabTextureRect(texture, x, y, width, height);
    return Graphics_GrabFrameRect(x, y, width, height);
}

uint8_t* Graphics_GrabFrameRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr)
        return nullptr;
    return GrabRect(nullptr, device->WindowWidth(), device->WindowHeight(), x, y, width, height);
}

uint8_t* Graphics_GrabShownRect(int32_t x, int32_t y, int32_t* width, int32_t* height)
{
    const int32_t app = Surface_GetApplicationSurface();
    GraphicsTexture* texture = Surface_Exists(app) ? Texture_GetObject(Surface_GetTexture(app)) : nullptr;
    // Without an application surface the rectangle is read from the frame target at its window
    // coordinates, and `width` and `height` keep their values.
    if (texture == nullptr)
        return Graphics_GrabFrameRect(x, y, *width, *height);
    // A presented frame target keeps nothing; the application surface still
    // holds what the views drew, shown in the window's letterbox.
    const FrameMapping shown = Graphics_GetFrameMapping();
    // The letterbox size in window pixels; an empty letterbox or an empty request gives null.
    const int64_t shownWidth = shown.right - shown.left, shownHeight = shown.bottom - shown.top;
    if (shownWidth <= 0 || shownHeight <= 0 || *width <= 0 || *height <= 0)
        return nullptr;
    const int64_t surfaceWidth = Surface_GetWidth(app), surfaceHeight = Surface_GetHeight(app);
    // Maps window pixels to surface pixels with integer division. For example, with a letterbox
    // from 100 to 900 (800 wide), a surface 400 wide, x = 300 and width 200: left = 200 * 400 /
    // 800 = 100, right = 400 * 400 / 800 = 200, so 100 surface pixels are read.
    const int64_t left = (int64_t(x) - shown.left) * surfaceWidth / shownWidth;
    const int64_t top = (int64_t(y) - shown.top) * surfaceHeight / shownHeight;
    const int64_t right = (int64_t(x) + *width - shown.left) * surfaceWidth / shownWidth;
    const int64_t bottom = (int64_t(y) + *height - shown.top) * surfaceHeight / shownHeight;
    // These range checks keep the narrowing to int32 below exact.
    if (right <= left || bottom <= top || right - left > INT32_MAX || bottom - top > INT32_MAX ||
        left < INT32_MIN || top < INT32_MIN || left > INT32_MAX || top > INT32_MAX)
        return nullptr;
    *width = int32_t(right - left);
    *height = int32_t(bottom - top);
    return Graphics_GrabTextureRect(texture, int32_t(left), int32_t(top), *width, *height);
}

uint32_t Graphics_GetPixel(int32_t x, int32_t y)
{
    uint8_t* pixel = Graphics_GrabScreenRect(x, y, 1, 1);
    if (pixel == nullptr)
        return 0;
    // Bytes R, G, B, A become the word from the low byte up. An unreadable pixel and a fully zero
    // one both give 0.
    const uint32_t word = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 |
                          uint32_t(pixel[3]) << 24;
    MemoryManager_Free(pixel);
    return word;
}

void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height)
{
    // Negative sizes count as zero pixels, so nothing is touched.
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = 0xFF;
}

// Turns RGBA bytes into BGRA and back, since the same swap undoes itself.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height)
{
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}
