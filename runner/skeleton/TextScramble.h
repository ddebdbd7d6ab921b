#pragma once
// The skeleton description and atlas texts are stored scrambled in a
// sprite record so that they are not plain text in the data file. The
// scrambling is its own inverse: each byte is XORed with a key stepping
// through the bytes' positions. The data-file writer scrambles with the
// same function.

#include <cstddef>
#include <cstdint>

inline void Skeleton_ScrambleText(uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        bytes[i] ^= uint8_t(0xA7u + 0x3Du * uint32_t(i & 0xFFu));
}
