#pragma once
// Checked reads from the file images the sound chunks point into.

#include <cstdint>
#include <cstring>

// A little-endian 32-bit word at an address already checked to hold one.
inline uint32_t SoundImage_U32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// The zero-terminated text at `offset`, or null when the offset is 0 or the
// text does not lie whole inside the image.
inline const char* SoundImage_Text(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (offset == 0 || offset >= imageSize || std::memchr(image + offset, 0, imageSize - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(image + offset);
}
