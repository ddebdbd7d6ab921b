/*
 * Validates and reads the game file image held in Wad_Image and Wad_Length. Wad_CheckContainer
 * walks the chunk headers once and records the first problem it meets through Wad_Fail. Once it
 * succeeds, Wad_ForEachChunk hands each chunk to a visitor, and readers call the bounds-checked
 * helpers (Wad_RangeInside, Wad_ReadU32, Wad_String) before touching bytes. All failures share one
 * message string: the first one recorded stays until Wad_ClearLoadError, and Wad_LoadFailed
 * reports whether one is held.
 */
#include "runner/data/WadImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

uint8_t* Wad_Image = nullptr;
uint32_t Wad_Length = 0;

namespace {

// Empty means no failure is recorded; Wad_Fail and Wad_FailText write it only while it is empty.
std::string g_loadError;

constexpr uint32_t kChunkHeaderSize = 8;

void CopyTag(const uint8_t* at, char tag[5])
{
    // Tags are printed in log lines and messages: anything but printable
    // ASCII is shown as '?'.
    for (int i = 0; i < 4; ++i)
        tag[i] = (at[i] >= 0x20 && at[i] < 0x7F) ? char(at[i]) : '?';
    tag[4] = 0;
}

}  // namespace

bool Wad_Contains(const void* pointer)
{
    if (Wad_Image == nullptr || pointer == nullptr)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    // The end bound is inclusive, so a pointer one past the last byte still counts as inside.
    return p >= Wad_Image && p <= Wad_Image + Wad_Length;
}

uint32_t Wad_U32At(const uint8_t* at)
{
    // Bytes 0x10 0x00 0x00 0x00 read as 16 whatever the host byte order.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

int32_t Wad_S32At(const uint8_t* at)
{
    return int32_t(Wad_U32At(at));
}

void Wad_PutU32At(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

bool Wad_CheckContainer(const uint8_t* image, uint32_t length)
{
    if (image == nullptr || length < kChunkHeaderSize)
        return Wad_Fail("FORM", "the file is %u bytes long, too short for the container", length);
    // The container's own tag is not tested: the size field and the chunks
    // decide, so files whose first tag was written in the other byte order
    // load too.
    uint32_t size = Wad_U32At(image + 4);
    // Widened to 64 bits so a size field near 2^32 cannot wrap the sum; a 100-byte file needs a
    // size of 92.
    if (uint64_t(size) + kChunkHeaderSize != length)
        return Wad_Fail("FORM", "its size field %u does not match the file length %u (expected %u)", size, length,
                        length - kChunkHeaderSize);
    uint32_t at = kChunkHeaderSize;
    while (at < length) {
        // Here at < length, so the subtraction cannot wrap.
        if (length - at < kChunkHeaderSize)
            return Wad_Fail("FORM", "a chunk header at offset %u is cut off by the end of the file", at);
        char tag[5];
        CopyTag(image + at, tag);
        uint32_t payloadSize = Wad_U32At(image + at + 4);
        uint32_t payload = at + kChunkHeaderSize;
        // Compared against the bytes left, because adding payload + payloadSize could overflow
        // u32.
        if (payloadSize > length - payload)
            return Wad_Fail(tag, "the chunk at offset %u is truncated: %u bytes announced, %u left in the file", at,
                            payloadSize, length - payload);
        // The walk must land exactly on length: a header at 8 with size 10 moves on to 26, the
        // next header or the end.
        at = payload + payloadSize;
    }
    return true;
}

bool Wad_ForEachChunk(const uint8_t* image, uint32_t length, bool (*visit)(const WadChunk& chunk, void* context),
                      void* context)
{
    uint32_t at = kChunkHeaderSize;
    // Fewer than 8 trailing bytes end the walk with true; a payload running past the end answers
    // false before the visitor sees it.
    while (at <= length && length - at >= kChunkHeaderSize) {
        WadChunk chunk;
        CopyTag(image + at, chunk.tag);
        chunk.tagValue = Wad_U32At(image + at);
        chunk.size = Wad_U32At(image + at + 4);
        chunk.offset = at + kChunkHeaderSize;
        chunk.payload = const_cast<uint8_t*>(image) + chunk.offset;
        if (chunk.size > length - chunk.offset)
            return false;
        if (!visit(chunk, context))
            return false;
        at = chunk.offset + chunk.size;
    }
    return true;
}

bool Wad_RangeInside(uint64_t offset, uint64_t size)
{
    // The offset is tested first so Wad_Length - offset cannot wrap; with length 100, offset 96
    // size 4 is inside and offset 97 size 4 is not.
    return Wad_Image != nullptr && offset <= Wad_Length && size <= Wad_Length - offset;
}

bool Wad_ReadU32(uint32_t offset, uint32_t* value)
{
    if (!Wad_RangeInside(offset, 4))
        return false;
    *value = Wad_U32At(Wad_Image + offset);
    return true;
}

bool Wad_ReadS32(uint32_t offset, int32_t* value)
{
    uint32_t word = 0;
    if (!Wad_ReadU32(offset, &word))
        return false;
    *value = int32_t(word);
    return true;
}

const char* Wad_String(uint32_t offset)
{
    if (offset == 0 || Wad_Image == nullptr || offset >= Wad_Length)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(Wad_Image + offset);
    // The text must reach its NUL before the image ends; the search covers at most Wad_Length -
    // offset bytes.
    return memchr(text, 0, Wad_Length - offset) != nullptr ? text : nullptr;
}

const char* Wad_LoadError()
{
    return g_loadError.c_str();
}

bool Wad_LoadFailed()
{
    return !g_loadError.empty();
}

void Wad_ClearLoadError()
{
    g_loadError.clear();
}

bool Wad_Fail(const char* tag, const char* format, ...)
{
    if (!g_loadError.empty())
        return false;
    char detail[768];
    va_list args;
    va_start(args, format);
    // A detail too long for the 768-byte buffer is cut short rather than failing.
    vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    char text[1024];
    snprintf(text, sizeof text, "The game file is damaged: chunk %s: %s", tag, detail);
    g_loadError = text;
    return false;
}

bool Wad_FailText(const char* text)
{
    if (g_loadError.empty())
        g_loadError = text != nullptr && text[0] != 0 ? text : "The game file could not be loaded";
    return false;
}
