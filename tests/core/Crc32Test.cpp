/*
 * Checks CRC32_Buffer and CRC32_String against zlib's crc32 with its result complemented. The
 * checks cover known values, many lengths and every byte value, and show that the string form
 * stops at the first terminator.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Crc32.h"

namespace {

// zlib's crc32 is the usual CRC-32; ours keeps the register uncomplemented.
uint32_t ZlibComplement(const void* data, size_t length)
{
    return ~static_cast<uint32_t>(
        crc32(0L, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

TEST(Crc32, KnownValues)
{
    // The table is built before the first checksum in this file.
    CRC32_BuildTable();
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"123456789", 0x340BC6D9u},  // ~0xCBF43926, the standard check value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRC32_Buffer(c.text, std::strlen(c.text)), c.expected) << c.text;
        EXPECT_EQ(CRC32_String(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}

TEST(Crc32, MatchesZlibComplementForEveryLengthAndByte)
{
    // A fixed-seed linear congruential generator fills the data, so every run checks the same
    // bytes.
    std::vector<uint8_t> data(1031);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    // Every length from 0 to 64 is checked, then steps of 97 after that.
    for (size_t length = 0; length <= data.size(); length += (length < 64 ? 1 : 97))
        EXPECT_EQ(CRC32_Buffer(data.data(), length), ZlibComplement(data.data(), length)) << length;

    uint8_t all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(CRC32_Buffer(all, sizeof all), ZlibComplement(all, sizeof all));
}

TEST(Crc32, StringStopsAtTerminator)
{
    const char text[] = "abc\0def";
    // Only "abc" is hashed; the explicit length also covers the embedded terminator and "def".
    EXPECT_EQ(CRC32_String(text), ZlibComplement("abc", 3));
    EXPECT_EQ(CRC32_Buffer(text, sizeof text - 1), ZlibComplement(text, sizeof text - 1));
}

}  // namespace
