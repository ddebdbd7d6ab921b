// Bitmaps of vector sprites carried inline in the vector data: decoded to
// R, G, B, A pixels when the data is read, made into a texture the first
// time a bitmap fill draws them, freed with the sprite's data. Image data
// that does not decode, or whose blocks are too small for the stated size,
// leaves the bitmap without pixels: fills that use it then draw nothing.
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/data/VectorSpriteData.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "runner/support/Stream.h"

namespace vector_bitmap {
namespace {

enum : int32_t {
    kJpegSharedTables = 0,
    kJpeg = 1,
    kJpegAlpha = 2,
    kPng = 3,
    kGif = 4,
    kMapped = 5,
    kMappedToo = 8,
};

// Takes a decoder's memory-manager block; false for a failed decode.
bool KeepDecoded(VectorItem& item, uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || !Image_SizeIsSane(width, height)) {
        MemoryManager_Free(pixels);
        return false;
    }
    item.width = width;
    item.height = height;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    item.pixels.assign(pixels, pixels + bytes);
    MemoryManager_Free(pixels);
    return true;
}

// A stored colour word's bytes p0 .. p3 make the pixel
// p3 << 24 | p0 << 16 | p1 << 8 | p2: bytes R = p2, G = p1, B = p0, A = p3.
void PutStored(uint8_t* out, const uint8_t* p)
{
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
    out[3] = p[3];
}

bool DecodeMapped(VectorItem& item, const VectorBitmapBlocks& b)
{
    const int64_t width = item.width, height = item.height;
    if (!Image_SizeIsSane(width, height))
        return false;
    const int64_t stride = (width + 3) & ~int64_t(3);
    if (int64_t(b.size[0]) < stride * height)
        return false;
    const uint32_t entries = b.size[2] / 4;
    item.pixels.assign(size_t(width * height * 4), 0);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t index = b.data[0][y * stride + x];
            // An index past the colour table stays transparent black.
            if (index < entries)
                PutStored(&item.pixels[size_t((y * width + x) * 4)], b.data[2] + size_t(index) * 4);
        }
    return true;
}

bool DecodeDirect(VectorItem& item, const VectorBitmapBlocks& b)
{
    const int64_t width = item.width, height = item.height;
    if (!Image_SizeIsSane(width, height) || int64_t(b.size[0] / 4) < width * height)
        return false;
    item.pixels.resize(size_t(width * height * 4));
    for (int64_t i = 0; i < width * height; ++i)
        PutStored(&item.pixels[size_t(i * 4)], b.data[0] + i * 4);
    return true;
}

bool DecodeJpeg(VectorItem& item, const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Image_DecodeJPEG(data, size, &width, &height);
    return KeepDecoded(item, pixels, width, height);
}

// Block 2 is zlib data of one alpha byte per pixel.
bool ReplaceAlpha(VectorItem& item, const VectorBitmapBlocks& b)
{
    CStream source(0);
    source.WriteInteger(int32_t(b.size[1]));
    source.WriteBuffer(b.data[1], b.size[1]);
    source.SetPosition(0);
    std::unique_ptr<CStream> alpha(ZDecompressStream(&source));
    const size_t count = item.pixels.size() / 4;
    if (alpha == nullptr || alpha->GetSize() < int64_t(count))
        return false;
    const uint8_t* a = alpha->GetBuffer();
    for (size_t i = 0; i < count; ++i)
        item.pixels[i * 4 + 3] = a[i];
    return true;
}

bool DecodeFormat(VectorItem& item, const VectorBitmapBlocks& b)
{
    switch (item.format) {
    case kJpegSharedTables:
        if (b.tablesSize != 0) {
            std::vector<uint8_t> joined(b.tables, b.tables + b.tablesSize);
            joined.insert(joined.end(), b.data[0], b.data[0] + b.size[0]);
            return DecodeJpeg(item, joined.data(), uint32_t(joined.size()));
        }
        return DecodeJpeg(item, b.data[0], b.size[0]);
    case kJpeg:
        return DecodeJpeg(item, b.data[0], b.size[0]);
    case kJpegAlpha:
        return DecodeJpeg(item, b.data[0], b.size[0]) && ReplaceAlpha(item, b);
    case kPng: {
        DecodedPNG png;
        if (!Image_DecodePNGOwned(b.data[0], b.size[0], 1, &png))
            return false;
        return KeepDecoded(item, png.pixels, png.width, png.height);
    }
    case kGif: {
        int32_t width = 0, height = 0;
        uint8_t* pixels = Image_DecodeGIF(b.data[0], b.size[0], &width, &height);
        return KeepDecoded(item, pixels, width, height);
    }
    case kMapped:
    case kMappedToo:
        return DecodeMapped(item, b);
    default:
        return DecodeDirect(item, b);
    }
}

}  // namespace
}  // namespace vector_bitmap

void VectorBitmap_Decode(VectorItem& item, const VectorBitmapBlocks& blocks)
{
    using namespace vector_bitmap;
    if (item.format < 0 || item.format > 9)
        return;
    if (!DecodeFormat(item, blocks))
        item.pixels.clear();
}

int32_t VectorBitmap_Texture(const VectorItem& item)
{
    if (item.textureId >= 0 || item.pixels.empty())
        return item.textureId;
    item.textureId = Texture_CreateFromData(item.width, item.height, item.pixels.data(), uint32_t(item.pixels.size()));
    return item.textureId;
}

void VectorBitmap_FreeTextures(VectorData& data)
{
    for (VectorItem& item : data.items)
        if (item.textureId >= 0) {
            Texture_Free(item.textureId);
            item.textureId = -1;
        }
}
