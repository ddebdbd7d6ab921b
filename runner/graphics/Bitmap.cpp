/*
 * Builds and holds bitmap blocks in the header's layout. Loaders make a 32-bit block, either from
 * a BMP file through `ParseBmp` and `ConvertRow` or from raw pixels, and hand it to `Attach`,
 * which checks it and takes ownership. A `TBitmap` may instead start empty and allocate its block
 * lazily in `Lock` from its width, height and format. Changing any of those frees the pixels.
 * `m_changes` advances on every change of size, format or data.
 */
#include "runner/graphics/Bitmap.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"

#include <cstring>

namespace {

// Little-endian. The top byte is widened first so that shifting it by 24 stays in unsigned range.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

struct FormatRecord {
    int32_t format;
    int32_t bits;
};

// Bits per pixel of each format, in format order.
constexpr FormatRecord kFormats[] = {
    {BitmapFormat_1Bit, 1},   {BitmapFormat_4Bit, 4},   {BitmapFormat_8Bit, 8},   {BitmapFormat_15Bit, 15},
    {BitmapFormat_16Bit, 16}, {BitmapFormat_24Bit, 24}, {BitmapFormat_32Bit, 32},
};

// Bytes per row, without padding to a multiple of four. 15 and 16 bits both take 2 bytes, and any
// other format takes 4. A 24-bit row of width 5 is 15 bytes.
int64_t PitchOf(int32_t format, int64_t width)
{
    switch (format) {
    case BitmapFormat_1Bit: return width / 8;
    case BitmapFormat_4Bit: return width / 2;
    case BitmapFormat_8Bit: return width;
    case BitmapFormat_15Bit:
    case BitmapFormat_16Bit: return 2 * width;
    case BitmapFormat_24Bit: return 3 * width;
    default: return 4 * width;
    }
}

int32_t BitsOf(int32_t format)
{
    for (const FormatRecord& record : kFormats) {
        if (record.format == format)
            return record.bits;
    }
    return 32;
}

// The parts of a bitmap file header that the reader uses, checked.
struct BmpLayout {
    int32_t width;
    int32_t height;
    bool topDown;
    int32_t bits;
    uint32_t fileStride;
    const uint8_t* pixels;
    const uint8_t* palette;
    uint32_t paletteCount;
};

// `data` is the file without "BM"; file offsets are therefore 2 less.
bool ParseBmp(const uint8_t* data, uint32_t size, BmpLayout& out)
{
    if (size < Bitmap_HeaderSize)
        return false;
    // File offsets 10, 14, 18, 22, 28, 30 and 46 sit 2 lower in `data`: pixel offset,
    // information-header size, width, height, bits per pixel, compression and colours used.
    uint32_t pixelOffset = ReadU32(data + 8);
    uint32_t infoSize = ReadU32(data + 12);
    int32_t width = static_cast<int32_t>(ReadU32(data + 16));
    int32_t height = static_cast<int32_t>(ReadU32(data + 20));
    int32_t bits = ReadU16(data + 26);
    uint32_t compression = ReadU32(data + 28);
    uint32_t colours = ReadU32(data + 44);
    // `size` is at least 52 here, so `size - 12` cannot wrap. `INT32_MIN` is refused because
    // negating it below would overflow.
    if (infoSize < 40 || infoSize > size - 12 || height == INT32_MIN)
        return false;
    out.topDown = height < 0;
    out.width = width;
    out.height = height < 0 ? -height : height;
    if (!Image_SizeIsSane(out.width, out.height))
        return false;
    bool plain = compression == 0;
    // 32-bit files with the standard channel masks are laid out as plain ones.
    bool standardMasks = compression == 3 && bits == 32 && size >= 64 && ReadU32(data + 52) == 0x00FF0000u
                      && ReadU32(data + 56) == 0x0000FF00u && ReadU32(data + 60) == 0x000000FFu;
    // Only uncompressed data, or 32-bit data with the standard red, green and blue masks, passes,
    // and only at 1, 4, 8, 24 or 32 bits. The mask test requires 64 bytes so that its reads stay
    // inside the data.
    if (!(plain || standardMasks) || !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return false;
    out.bits = bits;
    // File rows are padded to whole 32-bit words: width 5 at 24 bits needs (120 + 31) / 32 = 4
    // words, 16 bytes.
    out.fileStride = static_cast<uint32_t>(((int64_t{out.width} * bits + 31) / 32) * 4);
    uint64_t pixelBytes = uint64_t{out.fileStride} * out.height;
    // An offset below 2 would wrap when made relative to `data`. The rest checks that every padded
    // row lies inside the data.
    if (pixelOffset < 2 || pixelOffset - 2 > size || pixelBytes > size - (pixelOffset - 2))
        return false;
    out.pixels = data + (pixelOffset - 2);
    out.palette = nullptr;
    out.paletteCount = 0;
    if (bits <= 8) {
        // The palette follows the information header. Since `infoSize <= size - 12`, `available`
        // cannot wrap.
        uint32_t paletteStart = 12 + infoSize;
        uint32_t available = (size - paletteStart) / 4;
        // A colours-used count of 0 means the full 2^bits entries. Either way the count is cut to
        // the 4-byte entries present.
        uint32_t wanted = colours != 0 ? colours : 1u << bits;
        out.palette = data + paletteStart;
        out.paletteCount = wanted < available ? wanted : available;
    }
    return true;
}

// One file row to 32-bit pixels (bytes B, G, R, A).
void ConvertRow(const BmpLayout& layout, const uint8_t* in, uint8_t* out)
{
    for (int32_t x = 0; x < layout.width; ++x, out += 4) {
        if (layout.bits == 32) {
            std::memcpy(out, in + 4 * x, 4);
            continue;
        }
        if (layout.bits == 24) {
            std::memcpy(out, in + 3 * x, 3);
            out[3] = 0xFF;
            continue;
        }
        int perByte = 8 / layout.bits;
        // Pixels are packed from the high bits down. At 4 bits, x = 2 reads the high nibble of
        // byte 1 (shift 4) and x = 3 reads its low nibble (shift 0).
        int shift = 8 - layout.bits * (x % perByte + 1);
        uint32_t index = (in[x / perByte] >> shift) & ((1u << layout.bits) - 1);
        // An index past the palette reads as black instead of reading past the entries.
        if (index < layout.paletteCount)
            std::memcpy(out, layout.palette + 4 * index, 3);
        else
            out[0] = out[1] = out[2] = 0;
        out[3] = 0xFF;
    }
}

uint8_t* AllocBlock(int32_t width, int32_t height, uint32_t* size)
{
    *size = Bitmap_HeaderSize + static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(*size, __FILE__, __LINE__, true));
    if (block != nullptr)
        Bitmap_WriteHeader(block, width, height, 32);
    return block;
}

}  // namespace

// Example: 24 gives `BitmapFormat_24Bit`, while 2, which no record has, gives the 32-bit format.
int32_t TBitmap_FormatFromBits(int32_t bits)
{
    for (const FormatRecord& record : kFormats) {
        if (record.bits == bits)
            return record.format;
    }
    return BitmapFormat_32Bit;
}

void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // The image size uses the unpadded pitch, e.g. 200 bytes for a 10x5 32-bit image.
    uint32_t imageSize = static_cast<uint32_t>(PitchOf(TBitmap_FormatFromBits(bitsPerPixel), width) * height);
    std::memset(block, 0, Bitmap_HeaderSize);
    WriteU32(block + 0, 2 + Bitmap_HeaderSize + imageSize);
    // The pixel offset written is 52, counted from the block start, which is how `Attach` reads it
    // back.
    WriteU32(block + 8, Bitmap_HeaderSize);
    WriteU32(block + 12, 40);
    WriteU32(block + 16, static_cast<uint32_t>(width));
    WriteU32(block + 20, static_cast<uint32_t>(height));
    // One plane. Compression and the remaining fields stay 0 from the memset.
    WriteU16(block + 24, 1);
    WriteU16(block + 26, static_cast<uint16_t>(bitsPerPixel));
    WriteU32(block + 32, imageSize);
}

TBitmap* TBitmap_Create() { return new TBitmap(); }

TBitmap::~TBitmap() { MemoryManager_Free(m_data); }

void TBitmap::UpdatePitch()
{
    int64_t pitch = PitchOf(m_format, m_width);
    // A pitch of 0 marks a layout that cannot be allocated, and `Lock` then answers null.
    m_pitch = pitch > 0 && pitch <= INT32_MAX ? static_cast<int32_t>(pitch) : 0;
}

// Changing the size or format drops pixels that no longer fit the layout,
// so a later Lock never hands out a block smaller than pitch x height.
void TBitmap::SetWidth(int32_t width)
{
    // An unchanged width keeps the pixels. The change count still advances, and advances twice
    // when the pixels are freed too.
    if (width != m_width)
        Free();
    m_width = width;
    Changed();
    UpdatePitch();
}

void TBitmap::SetHeight(int32_t height)
{
    if (height != m_height)
        Free();
    m_height = height;
    Changed();
    UpdatePitch();
}

void TBitmap::SetFormat(int32_t format)
{
    if (format != m_format)
        Free();
    m_format = format;
    Changed();
    UpdatePitch();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch)
{
    // The first lock allocates the header plus pitch times height and writes a header for the
    // current format.
    if (m_data == nullptr) {
        if (!Image_SizeIsSane(m_width, m_height) || m_pitch <= 0)
            return nullptr;
        m_dataSize = Bitmap_HeaderSize + static_cast<uint32_t>(m_pitch) * static_cast<uint32_t>(m_height);
        m_data = static_cast<uint8_t*>(MemoryManager_Alloc(m_dataSize, __FILE__, __LINE__, true));
        if (m_data == nullptr)
            return nullptr;
        Bitmap_WriteHeader(m_data, m_width, m_height, BitsOf(m_format));
        m_pixels = m_data + Bitmap_HeaderSize;
    }
    if (rowAddress != nullptr)
        *rowAddress = row >= 0 && row < m_height ? m_pixels + size_t(row) * m_pitch : nullptr;
    if (pitch != nullptr)
        *pitch = m_pitch;
    return m_pixels;
}

void TBitmap::CopyFrom(const IBitmap& other)
{
    if (&other == this)
        return;
    // Size and format are taken from any `IBitmap`, but pixels only from a `TBitmap` that has
    // them. Otherwise, or when allocation fails, this bitmap ends up sized but empty.
    Free();
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    m_format = other.GetFormat();
    UpdatePitch();
    const auto* source = dynamic_cast<const TBitmap*>(&other);
    if (source == nullptr || source->m_data == nullptr)
        return;
    m_data = static_cast<uint8_t*>(MemoryManager_Alloc(source->m_dataSize, __FILE__, __LINE__, false));
    if (m_data == nullptr)
        return;
    std::memcpy(m_data, source->m_data, source->m_dataSize);
    m_dataSize = source->m_dataSize;
    // The pixel start keeps the same offset inside the copied block as in the source.
    m_pixels = m_data + (source->m_pixels - source->m_data);
    m_pitch = source->m_pitch;
}

void TBitmap::Free()
{
    MemoryManager_Free(m_data);
    m_data = m_pixels = nullptr;
    m_dataSize = 0;
    Changed();
}

bool TBitmap::Attach(uint8_t* block, uint32_t size)
{
    // From here on `block` is owned: it is either kept or freed below.
    Free();
    if (block == nullptr)
        return false;
    // A block shorter than a header reads as offset 0, which the offset check refuses.
    int32_t width = size >= Bitmap_HeaderSize ? static_cast<int32_t>(ReadU32(block + 16)) : 0;
    int32_t height = size >= Bitmap_HeaderSize ? static_cast<int32_t>(ReadU32(block + 20)) : 0;
    uint32_t offset = size >= Bitmap_HeaderSize ? ReadU32(block + 8) : 0;
    // The pixel area is checked in 64 bits at 4 bytes per pixel, whatever bit count the header
    // gives, because the block is always taken as 32-bit.
    if (!Image_SizeIsSane(width, height) || offset < Bitmap_HeaderSize || offset > size
        || uint64_t{4} * width * height > size - offset) {
        MemoryManager_Free(block);
        return false;
    }
    m_data = block;
    m_dataSize = size;
    m_pixels = block + offset;
    m_width = width;
    m_height = height;
    m_format = BitmapFormat_32Bit;
    m_pitch = 4 * width;
    return true;
}

bool TBitmap::LoadFromStream(const uint8_t* data, uint32_t size)
{
    Free();
    // The early `Free` leaves the bitmap empty when the load fails.
    if (data == nullptr || size < 2 || data[0] != 'B' || data[1] != 'M')
        return false;
    return ReadBMP(data + 2, size - 2);
}

bool TBitmap::ReadBMP(const uint8_t* data, uint32_t size)
{
    Free();
    BmpLayout layout;
    if (data == nullptr || !ParseBmp(data, size, layout))
        return false;
    uint32_t blockSize = 0;
    uint8_t* block = AllocBlock(layout.width, layout.height, &blockSize);
    if (block == nullptr)
        return false;
    // Files keep the bottom row first unless the height is negative.
    for (int32_t y = 0; y < layout.height; ++y) {
        // Bottom-up files are flipped: with height 3, block row 0 comes from file row 2.
        int32_t fileRow = layout.topDown ? y : layout.height - 1 - y;
        ConvertRow(layout, layout.pixels + size_t(fileRow) * layout.fileStride,
                   block + Bitmap_HeaderSize + size_t(y) * layout.width * 4);
    }
    return Attach(block, blockSize);
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(m_block); }

TBitmap* BitmapLoader::CreateBitmap(int32_t index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    // Each bitmap gets its own copy of the block, so deleting a bitmap never touches the loader's
    // block.
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(m_blockSize, __FILE__, __LINE__, false));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, m_block, m_blockSize);
    auto* bitmap = new TBitmap();
    // A block that `Attach` refuses is freed, and the returned bitmap is left empty.
    bitmap->Attach(copy, m_blockSize);
    return bitmap;
}

BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || !Image_SizeIsSane(width, height))
        return nullptr;
    auto* loader = new BitmapLoader();
    loader->m_block = AllocBlock(width, height, &loader->m_blockSize);
    // When the allocation fails, the loader is still returned with a count of 0, so `CreateBitmap`
    // answers null for every index.
    if (loader->m_block != nullptr) {
        std::memcpy(loader->m_block + Bitmap_HeaderSize, pixels, size_t(width) * height * 4);
        loader->m_count = 1;
    }
    return loader;
}
