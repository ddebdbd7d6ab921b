#pragma once
// Finding a chunk in a data file image built by the test writer, for the
// tests that load one subsystem's chunk straight from it.

#include <cstdint>
#include <cstring>
#include <vector>

// A chunk's payload: its offset in the image and its size; both 0 when the
// image has no chunk with the tag.
struct ChunkPlace {
    size_t offset = 0;
    size_t size = 0;
};

inline ChunkPlace FindChunk(const std::vector<uint8_t>& image, const char* tag)
{
    for (size_t at = 8; at + 8 <= image.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &image[at + 4], 4);
        if (std::memcmp(&image[at], tag, 4) == 0)
            return ChunkPlace{at + 8, size};
        at += 8 + size_t(size);
    }
    return ChunkPlace{};
}
