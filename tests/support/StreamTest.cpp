// The byte stream: growth, little-endian values, reads past the end, hex
// text both ways, borrowed blocks, inflating and the byte substitution.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/support/Stream.h"

namespace {

std::string Hex(const CStream& stream)
{
    char* text = nullptr;
    // The text is left null when the stream has nothing to show.
    stream.ToHexString(&text);
    std::string result = text != nullptr ? text : "<null>";
    MemoryManager_Free(text);
    return result;
}

TEST(StreamTest, ValuesAreLittleEndianAndHexIsUpperCaseWithoutBlanks)
{
    CStream stream;
    stream.WriteInteger(1);
    stream.WriteString("abc");
    // The integer 1 takes four bytes. "abc" is stored as a four-byte length 3 followed by its
    // bytes.
    EXPECT_EQ(Hex(stream), "0100000003000000616263");
    stream.WriteInt64(-2);
    stream.WriteDouble(1.0);
    stream.WriteString(nullptr);
    // -2 as int64 is FE followed by seven FF bytes, and 1.0 as a double is 000000000000F03F. A
    // null string writes only a zero length.
    EXPECT_EQ(Hex(stream), "0100000003000000616263FEFFFFFFFFFFFFFF000000000000F03F00000000");

    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInteger(), 1);
    char* text = nullptr;
    EXPECT_EQ(stream.ReadString(&text), 3);
    EXPECT_STREQ(text, "abc");
    MemoryManager_Free(text);
    EXPECT_EQ(stream.ReadInt64(), -2);
    EXPECT_EQ(stream.ReadDouble(), 1.0);
    // The zero length written for null reads back as a null text.
    EXPECT_EQ(stream.ReadString(&text), 0);
    EXPECT_EQ(text, nullptr);
}

TEST(StreamTest, HexTextOfAnUnwrittenStreamIsNull)
{
    CStream stream(16);
    EXPECT_EQ(Hex(stream), "<null>");
}

TEST(StreamTest, FromHexStopsAtTheFirstPairThatIsNotHex)
{
    struct Case {
        const char* text;
        int64_t size;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"0aFfzz", 2, {0x0A, 0xFF}},
        {"0a1", 1, {0x0A}},  // a lone last digit is not a pair
        {"zz0a", 0, {}},     // a bad first pair empties the stream
    };
    for (const Case& c : cases) {
        CStream stream;
        stream.WriteInteger(7);
        // The hex text replaces what was written before: the four bytes of 7 are gone, and the
        // position is reset to 0.
        stream.FromHexString(c.text);
        ASSERT_EQ(stream.GetSize(), c.size) << c.text;
        EXPECT_EQ(stream.GetPosition(), 0) << c.text;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(stream.GetBuffer()[i], c.bytes[i]) << c.text;
    }
    CStream kept;
    kept.WriteInteger(7);
    kept.FromHexString("");
    EXPECT_EQ(kept.GetSize(), 4);  // an empty text changes nothing
}

TEST(StreamTest, ReadsPastTheEndGiveZeroAndLeaveThePosition)
{
    CStream stream;
    stream.WriteInteger(5);
    stream.WriteInteger(6);
    // Position 8 is exactly the end of the data, 6 leaves only two of four bytes, and 100 and -3
    // lie outside it.
    for (int64_t position : {int64_t(8), int64_t(6), int64_t(100), int64_t(-3)}) {
        stream.SetPosition(position);
        EXPECT_EQ(stream.ReadInteger(), 0) << position;
        EXPECT_EQ(stream.ReadDouble(), 0.0) << position;
        EXPECT_EQ(stream.GetPosition(), position);
    }
    // A stored length beyond the data reads only what is there.
    CStream text;
    // E8030000 is 0x3E8 = 1000 in little-endian order, but only two bytes follow it.
    text.FromHexString("E80300007879");  // length 1000, then "xy"

    char* read = nullptr;
    EXPECT_EQ(text.ReadString(&read), 2);
    EXPECT_STREQ(read, "xy");
    MemoryManager_Free(read);
    // Four bytes short of a length give a null text.
    text.SetPosition(4);
    EXPECT_EQ(text.ReadString(&read), 0);
    EXPECT_EQ(read, nullptr);
}

TEST(StreamTest, GrowthDoublesOrTakesExactlyWhatTheWriteNeeds)
{
    CStream stream(4);
    stream.WriteInteger(1);
    // GetSize reports the room allocated, not the position. Four bytes fit exactly in the 4 asked
    // for.
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.WriteBuffer("12345", 5), 5);
    // The write needs 9 bytes. Doubling 4 gives 8, which is too few, so exactly 9 is taken.
    EXPECT_EQ(stream.GetSize(), 9);
    stream.WriteInteger(2);
    // The write needs 13 bytes, so 9 is doubled to 18.
    EXPECT_EQ(stream.GetSize(), 18);
    EXPECT_EQ(stream.WriteBuffer(nullptr, 3), 0);
    EXPECT_EQ(stream.WriteBuffer("x", 0), 0);
    EXPECT_EQ(stream.WriteBuffer("x", int64_t(1) << 31), 0);
    // None of the three rejected writes (null data, zero length, 1 << 31 bytes) moved the position
    // from 13.
    EXPECT_EQ(stream.GetPosition(), 13);
}

TEST(StreamTest, SeekAndReadStreamBorrowOrCopy)
{
    CStream source;
    for (int32_t i = 0; i < 4; ++i)
        source.WriteInteger(i);
    // Origin 0 counts from the start, 1 from the position and 2 from the end: 4, then 4 + 4 = 8,
    // then 16 - 4 = 12. The unknown origin 9 leaves the position at 12.
    EXPECT_EQ(source.Seek(4, 0), 4);
    EXPECT_EQ(source.Seek(4, 1), 8);
    EXPECT_EQ(source.Seek(-4, 2), 12);
    EXPECT_EQ(source.Seek(0, 9), 12);

    source.SetPosition(4);
    CStream borrowed;
    borrowed.ReadStream(&source, 8, true);
    EXPECT_EQ(source.GetPosition(), 12);
    // Borrowing points into the source's own buffer at its position, and the source advances by
    // the 8 bytes lent.
    EXPECT_EQ(borrowed.GetBuffer(), source.GetBuffer() + 4);
    borrowed.SetPosition(0);
    EXPECT_EQ(borrowed.ReadInteger(), 1);

    CStream copied;
    copied.ReadStream(&source, 0, false);  // 0: the whole source from its start
    // Copying leaves the new stream positioned after all 16 bytes.
    EXPECT_EQ(copied.GetPosition(), 16);
    copied.SetPosition(12);
    EXPECT_EQ(copied.ReadInteger(), 3);
}

TEST(StreamTest, InflatesLengthPrefixedOrWholeDataAndRefusesDamage)
{
    std::string plain(50000, 'q');
    // Every seventh byte is a letter, so the data compresses without being trivial.
    for (size_t i = 0; i < plain.size(); i += 7)
        plain[i] = char('a' + i % 26);
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size())),
              Z_OK);

    CStream prefixed;
    prefixed.WriteInteger(int32_t(packedSize));
    prefixed.WriteBuffer(packed.data(), int64_t(packedSize));
    prefixed.WriteInteger(99);  // what follows stays for the caller
    prefixed.SetPosition(0);
    CStream* out = ZDecompressStream(&prefixed);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    ASSERT_EQ(out->GetSize(), int64_t(plain.size()));
    EXPECT_EQ(std::memcmp(out->GetBuffer(), plain.data(), plain.size()), 0);
    // After inflating, the source sits just past the packed block, so the next integer is the 99.
    EXPECT_EQ(prefixed.ReadInteger(), 99);
    delete out;

    CStream whole;
    whole.WriteInteger(0);
    whole.WriteBuffer(packed.data(), int64_t(packedSize));
    whole.SetPosition(0);
    // Length 0: the whole stream from its start, which is not zlib data.
    EXPECT_EQ(ZDecompressStream(&whole), nullptr);

    CStream damaged;
    damaged.WriteInteger(int32_t(packedSize));
    damaged.WriteBuffer(packed.data(), int64_t(packedSize));
    // Flips byte 6 of the packed data, after the four-byte length.
    damaged.GetBuffer()[10] ^= 0xFF;
    damaged.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(&damaged), nullptr);

    CStream beyond;
    beyond.WriteInteger(1 << 30);  // a length past the data
    beyond.WriteBuffer(packed.data(), 8);
    beyond.SetPosition(0);
    // The stored length asks for 1 << 30 bytes, but only 8 follow.
    EXPECT_EQ(ZDecompressStream(&beyond), nullptr);
}

TEST(StreamTest, UnscrambleUndoesScrambleOverTheRange)
{
    CStream stream;
    // Each byte holds its own index, so a byte that moved or changed is easy to spot.
    for (int i = 0; i < 256; ++i) {
        uint8_t byte = uint8_t(i);
        stream.WriteBuffer(&byte, 1);
    }
    stream.Scramble(0x5EED, 16, 0);
    int moved = 0;
    for (int i = 0; i < 256; ++i)
        moved += stream.GetBuffer()[i] != i ? 1 : 0;
    // More than half of the 256 bytes must change.
    EXPECT_GT(moved, 128);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stream.GetBuffer()[i], i);  // before the start: untouched
    // The same arguments must restore every byte exactly.
    stream.Unscramble(0x5EED, 16, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(stream.GetBuffer()[i], i);
}

}  // namespace
