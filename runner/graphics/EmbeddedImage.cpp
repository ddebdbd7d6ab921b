/*
 * Indexes two sources of images. EmbeddedImage_Read checks an EMBI payload inside a data image
 * and, only if every entry passes, replaces the list with name and entry pointers into that image.
 * The image must therefore stay alive until EmbeddedImage_Reset or the next successful read.
 * EmbeddedImage_At and EmbeddedImage_Find search that list. Separately, EmbeddedTextures_Init
 * checks a table of size and offset pairs and records its start, count and extent. Contains tests
 * addresses against that extent, and Graphics_CreateEmbeddedTexture passes one image's bytes to
 * texture creation.
 */
#include "runner/graphics/EmbeddedImage.h"

#include "runner/graphics/TextureObject.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The number of bytes past an entry's offset that must lie inside the image.
constexpr uint32_t kEntrySize = 22;

std::vector<EmbeddedImage> g_images;

const uint8_t* g_table = nullptr;
uint32_t g_tableCount = 0;
uint64_t g_tableBytes = 0;

// Little-endian read, one byte at a time, so it has no alignment requirement.
uint32_t U32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Always returns false, so callers can write `return Fail(...)`; the message is cut to 199
// characters.
bool Fail(std::string* error, const char* format, uint32_t a, uint32_t b = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    if (error != nullptr)
        *error = text;
    return false;
}

// A terminated text at `offset` wholly inside the image.
const char* TextAt(const uint8_t* image, uint32_t length, uint32_t offset)
{
    // Offset 0 is refused. The terminator search stops at the image end, so a name running off the
    // end is rejected.
    if (offset == 0 || offset >= length)
        return nullptr;
    const void* end = std::memchr(image + offset, 0, length - offset);
    return end != nullptr ? reinterpret_cast<const char*>(image + offset) : nullptr;
}

}  // namespace

bool EmbeddedImage_Read(uint8_t* image, uint32_t length, uint32_t payloadOffset, uint32_t size, std::string* error)
{
    // Summed in 64 bits so that an offset plus size near 2^32 cannot wrap.
    if (image == nullptr || uint64_t(payloadOffset) + size > length)
        return Fail(error, "the chunk of %u bytes at %u lies outside the file", size, payloadOffset);
    const uint8_t* payload = image + payloadOffset;
    if (size < 8)
        return Fail(error, "the chunk is %u bytes long, too short for its version and count", size);
    const uint32_t version = U32(payload);
    if (version != 1)
        return Fail(error, "version %u is not 1", version);
    const uint32_t count = U32(payload + 4);
    // Each pair takes 8 bytes after the 8-byte header: a 24-byte chunk allows 2 images. Checking
    // the count first keeps the reserve and every pair read inside the payload.
    if (count > (size - 8) / 8)
        return Fail(error, "its %u images do not fit its %u bytes", count, size);
    // Built aside and moved in only after all entries pass, so on failure the previous list stays
    // as it was.
    std::vector<EmbeddedImage> images;
    images.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t nameOffset = U32(payload + 8 + 8 * size_t(i));
        const uint32_t entryOffset = U32(payload + 12 + 8 * size_t(i));
        const char* name = TextAt(image, length, nameOffset);
        if (name == nullptr)
            return Fail(error, "image %u: its name at offset %u is not a text inside the file", i, nameOffset);
        // The entry offset must be non-zero and even, and offset + 22 must not pass the image
        // length.
        if (entryOffset == 0 || entryOffset % 2 != 0 || uint64_t(entryOffset) + kEntrySize > length)
            return Fail(error, "image %u: its page entry at offset %u is not a whole, aligned entry inside the file",
                        i, entryOffset);
        images.push_back({name, reinterpret_cast<TexturePageEntry*>(image + entryOffset)});
    }
    g_images = std::move(images);
    return true;
}

void EmbeddedImage_Reset() { g_images.clear(); }

int32_t EmbeddedImage_Count() { return int32_t(g_images.size()); }

const EmbeddedImage* EmbeddedImage_At(int32_t index)
{
    return index >= 0 && index < EmbeddedImage_Count() ? &g_images[size_t(index)] : nullptr;
}

TexturePageEntry* EmbeddedImage_Find(const char* name, bool contains)
{
    if (name == nullptr)
        return nullptr;
    for (const EmbeddedImage& image : g_images) {
        // The first match in chunk order wins.
        const bool match = contains ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0;
        if (match)
            return image.entry;
    }
    return nullptr;
}

bool EmbeddedTextures_Init(const uint8_t* table, uint32_t size)
{
    // Cleared first, so any failure leaves no table recorded.
    g_table = nullptr;
    g_tableCount = 0;
    g_tableBytes = 0;
    if (table == nullptr || size < 4)
        return false;
    const uint32_t count = U32(table);
    // A 4-byte count plus 8 bytes per image must fit in `size`.
    if (count > (size - 4) / 8)
        return false;
    uint64_t bytes = 4 + uint64_t(count) * 8;
    for (uint32_t i = 0; i < count; ++i) {
        // Widened to 64 bits so that offset + size cannot wrap.
        const uint64_t imageSize = U32(table + 4 + 8 * size_t(i)), offset = U32(table + 8 + 8 * size_t(i));
        if (offset + imageSize > size)
            return false;
        bytes += imageSize;
    }
    // The whole table counts as its own, header included: the images lie
    // after the header, so the sum of their sizes alone would leave the
    // last of them outside.
    g_table = table;
    g_tableCount = count;
    // Example: size 100 with two images gives a 20-byte header; image sizes 30 and 40 make 90,
    // which is kept. A sum above `size` is cut to `size`.
    g_tableBytes = bytes < size ? bytes : size;
    return true;
}

bool EmbeddedTextures_Contains(const void* address)
{
    const auto* p = static_cast<const uint8_t*>(address);
    // A half-open range, from the table start up to, but not including, start + recorded extent.
    return g_table != nullptr && p >= g_table && p < g_table + g_tableBytes;
}

GraphicsTexture* Graphics_CreateEmbeddedTexture(int32_t index)
{
    if (g_table == nullptr || index < 0 || uint32_t(index) >= g_tableCount)
        return nullptr;
    const uint32_t size = U32(g_table + 4 + 8 * size_t(index)), offset = U32(g_table + 8 + 8 * size_t(index));
    // The last argument allows the texture to be downscaled.
    return Graphics_CreateTextureFromData(g_table + offset, size, true);
}
