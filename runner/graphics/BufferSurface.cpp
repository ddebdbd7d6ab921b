/*
 * Moves a surface's 32-bit pixels between the GPU copy of its texture and a byte buffer. Both
 * directions check the surface, the buffer and the byte range before touching anything, then go
 * through SurfaceTexture to get a texture with a GPU copy. Reading copies the packed rows into a
 * temporary block and then spreads them into the buffer with the requested gap after each row.
 * Writing points the texture at the buffer's bytes for a single upload.
 */
#include "runner/graphics/BufferSurface.h"

#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/support/IBuffer.h"

namespace {

// The surface's texture object with a GPU copy, or null.
GraphicsTexture* SurfaceTexture(int32_t surface)
{
    // With no texture device there is no GPU copy to read or write, so both directions stop here.
    if (!Surface_Exists(surface) || !TextureDevice_Available())
        return nullptr;
    GraphicsTexture* texture = Texture_GetObject(Surface_GetTexture(surface));
    if (texture == nullptr)
        return nullptr;
    // The prepare step comes first; the check below then goes by whether the texture has a GPU
    // copy.
    Graphics_PrepareTexture(texture, true, -1);
    return texture->gpu != nullptr ? texture : nullptr;
}

}  // namespace

void Buffer_GetSurface(IBuffer* buffer, int32_t surface, int32_t, int64_t offset, int64_t rowGap)
{
    if (!Surface_Exists(surface) || buffer->data == nullptr || offset < 0 || rowGap < 0)
        return;
    const int64_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0)
        return;
    // Four bytes per pixel. Example: a 10x3 surface at offset 0 with gap 2 ends at 0 + 2*(40 + 2)
    // + 40 = 124, because the last row needs no gap after it.
    const int64_t row = width * 4;
    // The rows with their gaps must lie inside the buffer.
    if (offset + (height - 1) * (row + rowGap) + row > buffer->size)
        return;
    GraphicsTexture* texture = SurfaceTexture(surface);
    if (texture == nullptr)
        return;
    // The device reads packed rows, so they land in this block first and are spread out with gaps
    // afterwards. The block is freed whether or not the read succeeds.
    uint8_t* pixels = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(row * height), __FILE__, __LINE__, false));
    if (TextureDevice_ReadRect(texture, 0, 0, int32_t(width), int32_t(height), pixels)) {
        for (int64_t y = 0; y < height; ++y)
            std::memcpy(buffer->data + offset + y * (row + rowGap), pixels + y * row, size_t(row));
        // The buffer's used mark is raised to the same end that was checked above.
        buffer->RaiseUsed(offset + (height - 1) * (row + rowGap) + row);
    }
    MemoryManager_Free(pixels);
}

void Buffer_SetSurface(IBuffer* buffer, int32_t surface, int64_t offset, int64_t)
{
    if (!Surface_Exists(surface) || buffer->data == nullptr || offset < 0)
        return;
    const int64_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0 || offset + width * height * 4 > buffer->size)
        return;
    GraphicsTexture* texture = SurfaceTexture(surface);
    // The upload sends width x height pixels, so a texture whose size differs from the surface's
    // is left untouched.
    if (texture == nullptr || texture->width != width || texture->height != height)
        return;
    // A render target keeps no pixels of its own: the buffer's bytes stand
    // in for them while they are sent.
    uint8_t* kept = texture->pixels;
    texture->pixels = buffer->data + offset;
    TextureDevice_Upload(texture, 0, 0, int32_t(width), int32_t(height));
    // The texture's own pointer is put back straight away, so it never keeps pointing into the
    // buffer.
    texture->pixels = kept;
}
