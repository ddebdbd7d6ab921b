/*
 * Hashes byte runs with MurmurHash3. Each whole four-byte block is mixed into the running hash.
 * The one to three leftover bytes are mixed once, without the rotate-and-add step. The length and
 * a final avalanche are then folded in. Hash_String sends a name's bytes through it with seed 0.
 */
#include "runner/core/MurmurHash.h"

#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t x, int r)
{
    // r is only 13 or 15 here, so neither shift reaches 32.
    return (x << r) | (x >> (32 - r));
}

uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

constexpr uint32_t kC1 = 0xCC9E2D51u;
constexpr uint32_t kC2 = 0x1B873593u;

uint32_t MixBlock(uint32_t k)
{
    k *= kC1;
    k = RotateLeft(k, 15);
    return k * kC2;
}

}  // namespace

uint32_t MurmurHash3_x86_32(const void* data, int length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int blockCount = length / 4;
    uint32_t h = seed;

    for (int i = 0; i < blockCount; ++i) {
        uint32_t k;
        // Blocks are read little-endian and need not be aligned.
        std::memcpy(&k, bytes + i * 4, 4);
        h ^= MixBlock(k);
        h = RotateLeft(h, 13);
        h = h * 5 + 0xE6546B64u;
    }

    const uint8_t* tail = bytes + blockCount * 4;
    uint32_t k = 0;
    // For a length of 7, blockCount is 1 and length & 3 is 3, so bytes 4 to 6 enter k at shifts 0,
    // 8 and 16; a length that is a multiple of four skips this mix entirely.
    switch (length & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixBlock(k);
    }

    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}

uint32_t Hash_String(const char* text)
{
    if (text == nullptr)
        return 0;
    return MurmurHash3_x86_32(text, static_cast<int>(std::strlen(text)), 0);
}
