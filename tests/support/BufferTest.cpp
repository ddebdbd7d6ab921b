// Buffer objects: typed values at the cursor with alignment and wrapping,
// seeking, resizing, fills, copies, files, Base64, digests and zlib.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SandboxFixture.h"
#include "core/ValueTestSupport.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/HalfFloat.h"
#include "runner/support/IBuffer.h"

namespace {

// Builds a string value from `text`, with kind, flags and pointer set before `Value_InitString` so
// it starts from a known empty state. The caller releases it with `Value_Release`.
RValue Text(const char* text)
{
    RValue v;
    v.kind = VALUE_STRING;
    v.flags = 0;
    v.pString = nullptr;
    Value_InitString(&v, text);
    return v;
}

// Copies `count` raw bytes starting at `from`. The caller must keep `from + count` within the
// allocation.
std::vector<uint8_t> Bytes(const IBuffer& b, int64_t from, int64_t count)
{
    return std::vector<uint8_t>(b.data + from, b.data + from + count);
}

// Reads one value of `type` at the cursor and records a failure unless `Read` returns 0. It
// converts the value to a double and releases it, so string reads are freed too.
double ReadNumber(IBuffer& b, int32_t type)
{
    RValue out;
    EXPECT_EQ(b.Read(type, out), 0);
    const double x = Value_ToReal(&out);
    Value_Release(&out);
    return x;
}

TEST(Buffer, AlignmentSkipsBytesInTheStreamAndWrapsCarryThePhase)
{
    // A fixed 16-byte buffer with alignment 4. Every typed write first rounds the stream position
    // up to a multiple of 4.
    Buffer_Standard aligned(16, BUFFER_KIND_FIXED, 4);
    // A marker byte in every slot shows which bytes alignment skips, since padding is stepped over
    // rather than written.
    std::memset(aligned.data, 0xEE, 16);
    EXPECT_EQ(aligned.Write(BUFFER_U8, MakeNumber(7)), 0);
    EXPECT_EQ(aligned.cursor, 1);  // what buffer_tell reports
    // From cursor 1 the U32 is aligned up to 4 and stored little-endian in bytes 4..7, leaving the
    // cursor at 8. Bytes 1..3 keep the marker.
    EXPECT_EQ(aligned.Write(BUFFER_U32, MakeNumber(0x01020304)), 0);
    EXPECT_EQ(aligned.cursor, 8);
    EXPECT_EQ(Bytes(aligned, 0, 8), (std::vector<uint8_t>{7, 0xEE, 0xEE, 0xEE, 4, 3, 2, 1}));

    // Size 6, alignment 4: the stream position after one lap is 6, so the
    // next aligned position (8) is offset 2.
    Buffer_Standard wrap(6, BUFFER_KIND_WRAP, 4);
    // The U32 fills 0..3. The U16 then ends at 6, the size, so the cursor wraps to 0 and the phase
    // becomes 6 mod 4 = 2.
    EXPECT_EQ(wrap.Write(BUFFER_U32, MakeNumber(1)), 0);
    EXPECT_EQ(wrap.Write(BUFFER_U16, MakeNumber(2)), 0);
    EXPECT_EQ(wrap.cursor, 0);
    EXPECT_EQ(wrap.alignmentPhase, 2);
    // Stream position 6 rounds up to 8, which is 2 past the lap start, so the U8 lands at offset 2
    // rather than 0.
    EXPECT_EQ(wrap.Write(BUFFER_U8, MakeNumber(9)), 0);
    EXPECT_EQ(wrap.data[2], 9);
    // A value split across the end reads back whole.
    Buffer_Standard split(6, BUFFER_KIND_WRAP, 1);
    // With alignment 1 there is no padding. The U32 at 4 takes bytes 4 and 5, then wraps to 0 and
    // 1, leaving the cursor at 2.
    split.Seek(BUFFER_SEEK_START, 4);
    EXPECT_EQ(split.Write(BUFFER_U32, MakeNumber(0xAABBCCDD)), 0);
    EXPECT_EQ(split.cursor, 2);
    split.Seek(BUFFER_SEEK_START, 4);
    EXPECT_EQ(ReadNumber(split, BUFFER_U32), double(0xAABBCCDD));
}

TEST(Buffer, FixedBuffersRefuseAndGrowBuffersDouble)
{
    Buffer_Standard fixed(4, BUFFER_KIND_FIXED, 1);
    fixed.Seek(BUFFER_SEEK_START, 1);
    // A U32 at 1 needs bytes 1..4, one past size 4. The write is refused with -2 before any byte
    // is stored.
    EXPECT_EQ(fixed.Write(BUFFER_U32, MakeNumber(1)), -2);
    EXPECT_EQ(Bytes(fixed, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    RValue out;
    // The failed write left the cursor at 1, so this read also runs past the end. It returns -1
    // and leaves -3 in `out`.
    EXPECT_EQ(fixed.Read(BUFFER_U32, out), -1);
    EXPECT_EQ(out.val, -3.0);
    // An unknown type number is refused with the same -1.
    EXPECT_EQ(fixed.Read(99, out), -1);

    // Each row starts a size-3 grow buffer at cursor 3. A U8 needs 4 bytes, and one doubling to 6
    // covers it. An F64 needs 11 bytes, so the size doubles twice: 3 to 6 to 12.
    const struct {
        int32_t type;
        int64_t size;
    } growth[] = {{BUFFER_U8, 6}, {BUFFER_F64, 12}};
    for (const auto& g : growth) {
        Buffer_Standard grow(3, BUFFER_KIND_GROW, 1);
        grow.Seek(BUFFER_SEEK_START, 3);
        EXPECT_EQ(grow.Write(g.type, MakeNumber(1)), 0);
        EXPECT_EQ(grow.size, g.size) << g.type;
    }
    // A grow buffer of size 0 grows to what the value needs.
    Buffer_Standard empty(0, BUFFER_KIND_GROW, 1);
    // Doubling 0 gives nothing, so the size becomes the 8 bytes the F64 needs. `usedSize` follows
    // the furthest byte written.
    EXPECT_EQ(empty.Write(BUFFER_F64, MakeNumber(2.5)), 0);
    EXPECT_EQ(empty.size, 8);
    EXPECT_EQ(empty.usedSize, 8);
}

TEST(Buffer, ValuesReadBackInTheirKinds)
{
    Buffer_Standard b(64, BUFFER_KIND_GROW, 1);
    RValue text = Text("abc");
    // STRING stores the three characters plus a terminating zero, moving the cursor from 0 to 4.
    EXPECT_EQ(b.Write(BUFFER_STRING, text), 0);
    EXPECT_EQ(b.cursor, 4);
    // TEXT stores only the characters, with no terminator, moving the cursor from 4 to 7.
    EXPECT_EQ(b.Write(BUFFER_TEXT, text), 0);
    EXPECT_EQ(b.cursor, 7);
    EXPECT_EQ(b.Write(BUFFER_U32, MakeNumber(4294967295.0)), 0);
    // A bool written from 5 is stored as 1, as the read further down shows.
    EXPECT_EQ(b.Write(BUFFER_BOOL, MakeNumber(5.0)), 0);
    EXPECT_EQ(b.Write(BUFFER_S16, MakeNumber(-2)), 0);
    // An int64 of -5 written as U64 keeps its 64-bit pattern and reads back as -5.
    EXPECT_EQ(b.Write(BUFFER_U64, MakeInt64(-5)), 0);
    Value_Release(&text);

    b.Seek(BUFFER_SEEK_START, 0);
    RValue out;
    ASSERT_EQ(b.Read(BUFFER_STRING, out), 0);
    EXPECT_STREQ(Value_GetCString(&out), "abc");
    ASSERT_EQ(b.Read(BUFFER_TEXT, out), 0);  // a text reads to the next zero byte
    // The TEXT at 4 had no terminator, so the read runs on through the raw bytes of the U32, bool,
    // S16 and U64 writes and stops at the zeroed byte after them.
    EXPECT_EQ(std::string(Value_GetCString(&out)), "abc\xFF\xFF\xFF\xFF\x01\xFE\xFF\xFB\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
    // The TEXT read moved the cursor beyond the numbers, so it is set back to where the U32
    // starts.
    b.Seek(BUFFER_SEEK_START, 7);
    ASSERT_EQ(b.Read(BUFFER_U32, out), 0);
    // The U32 maximum does not fit in int32, so it comes back as an int64 value.
    EXPECT_EQ(Value_Kind(&out), VALUE_INT64);
    EXPECT_EQ(out.v64, 4294967295);
    ASSERT_EQ(b.Read(BUFFER_BOOL, out), 0);
    EXPECT_EQ(out.v32, 1);
    ASSERT_EQ(b.Read(BUFFER_S16, out), 0);
    // The S16 reads back as an int32 value, keeping its sign.
    EXPECT_EQ(Value_Kind(&out), VALUE_INT32);
    EXPECT_EQ(out.v32, -2);
    ASSERT_EQ(b.Read(BUFFER_U64, out), 0);
    EXPECT_EQ(out.v64, -5);
    Value_Release(&out);

    // A text without a zero before the end: the rest, cursor one past it.
    Buffer_Standard tail(3, BUFFER_KIND_FIXED, 1);
    std::memcpy(tail.data, "xyz", 3);
    ASSERT_EQ(tail.Read(BUFFER_TEXT, out), 0);
    EXPECT_STREQ(Value_GetCString(&out), "xyz");
    EXPECT_EQ(tail.cursor, 4);
    Value_Release(&out);
}

TEST(Buffer, HalfFloatsMatchTheBinary16Layout)
{
    // Bit patterns as python3's struct 'e' gives them (where both round the
    // same way) and what they read back as.
    const struct {
        double value;
        uint16_t bits;
        double back;
    } cases[] = {
        {1.0, 0x3C00, 1.0},           {65504.0, 0x7BFF, 65504.0},       {70000.0, 0x7C00, INFINITY},
        {65520.0, 0x7C00, INFINITY},  {1e-14, 0x0000, 0.0},             {0.1, 0x2E66, 0.0999755859375},
        {-2.5, 0xC100, -2.5},         {6.1e-5, 0x03FF, 6.097555160522461e-05},
        {5.96e-8, 0x0001, 5.960464477539063e-08}, {65519.0, 0x7BFF, 65504.0}, {1.0 / 3, 0x3555, 0.333251953125},
    };
    for (const auto& c : cases) {
        // The float conversion on its own must give exactly the listed binary16 bit pattern.
        EXPECT_EQ(Half_FromFloat(float(c.value)), c.bits) << c.value;
        Buffer_Standard b(2, BUFFER_KIND_FIXED, 1);
        // Round trip through the buffer. The third column shows the rounding: 65519 comes back as
        // 65504, while 65520 and 70000 overflow to infinity.
        ASSERT_EQ(b.Write(BUFFER_F16, MakeNumber(c.value)), 0);
        b.Seek(BUFFER_SEEK_START, 0);
        EXPECT_EQ(ReadNumber(b, BUFFER_F16), c.back) << c.value;
    }
    // The sign bit is masked off, so only the exponent and payload of the NaN pattern are checked.
    EXPECT_EQ(Half_FromFloat(NAN) & 0x7FFF, 0x7E00);
    // A pattern with extra payload bits beyond that one still reads back as NaN.
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E01)));
}

TEST(Buffer, SeekingPeekingAndPokingStayInside)
{
    // Each row seeks on a fresh size-10 buffer from cursor 0. A wrap buffer takes the offset
    // modulo the size (-1 gives 9, 25 gives 5), and a fixed buffer clamps below at 0. END counts
    // back from the size (3 gives 7). START 25 is kept as 25, and an unknown base gives 0.
    const struct {
        int32_t kind;
        int32_t base;
        int64_t offset;
        int64_t cursor;
    } seeks[] = {
        {BUFFER_KIND_WRAP, BUFFER_SEEK_RELATIVE, -1, 9}, {BUFFER_KIND_FIXED, BUFFER_SEEK_RELATIVE, -1, 0},
        {BUFFER_KIND_FIXED, BUFFER_SEEK_END, 3, 7},      {BUFFER_KIND_FIXED, BUFFER_SEEK_END, 30, 0},
        {BUFFER_KIND_WRAP, BUFFER_SEEK_RELATIVE, 25, 5}, {BUFFER_KIND_FIXED, BUFFER_SEEK_START, 25, 25},
        {BUFFER_KIND_FIXED, 7, 4, 0},
    };
    for (const auto& s : seeks) {
        Buffer_Standard b(10, s.kind, 1);
        EXPECT_EQ(b.Seek(s.base, s.offset), s.cursor) << s.kind << " " << s.base << " " << s.offset;
    }

    Buffer_Standard b(4, BUFFER_KIND_FIXED, 1);
    // The U16 goes little-endian into bytes 2 and 3, reaching the end exactly.
    b.Poke(2, BUFFER_U16, MakeNumber(0x0102));
    b.Poke(3, BUFFER_U16, MakeNumber(0xFFFF));  // would pass the end
    // A negative offset is ignored; no byte changes.
    b.Poke(-1, BUFFER_U8, MakeNumber(1));
    EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{0, 0, 2, 1}));
    // `Poke` leaves the cursor at 0 but raises `usedSize` to cover byte 3.
    EXPECT_EQ(b.usedSize, 4);
    EXPECT_EQ(b.cursor, 0);
    RValue out = MakeNumber(42);
    // A peek that would pass the end leaves `out` as it was.
    b.Peek(3, BUFFER_U16, out);
    EXPECT_EQ(out.val, 42);  // untouched
    b.Peek(2, BUFFER_U16, out);
    EXPECT_EQ(out.v32, 0x0102);

    // A wrap buffer of size 0 neither loops nor takes anything.
    Buffer_Standard none(0, BUFFER_KIND_WRAP, 4);
    // With size 0, every operation must finish without looping on the zero-length lap. Writes
    // return -2 and reads return -1.
    EXPECT_EQ(none.Write(BUFFER_U8, MakeNumber(1)), -2);
    EXPECT_EQ(none.Read(BUFFER_U8, out), -1);
    // A relative seek on a size-0 wrap buffer stays at 0 instead of taking a modulo by zero.
    EXPECT_EQ(none.Seek(BUFFER_SEEK_RELATIVE, 5), 0);
    none.Poke(3, BUFFER_U8, MakeNumber(1));
    none.Fill(0, -1, BUFFER_U8, MakeNumber(1), -1, true);
    // A block write places no bytes and reports 0.
    EXPECT_EQ(none.WriteBlock("ab", 1, 2), 0);
}

TEST(Buffer, ResizeKeepsBytesAndRefusesNegativeSizes)
{
    // Alignment 8 also governs where `Resize` places the new storage, as the pointer check below
    // shows.
    Buffer_Standard b(4, BUFFER_KIND_FIXED, 8);
    b.Write(BUFFER_U32, MakeNumber(0x11223344));
    // A negative size is refused and the buffer keeps its 4 bytes.
    EXPECT_FALSE(b.Resize(-1));
    EXPECT_EQ(b.size, 4);
    // Growing keeps the stored bytes at the front and zeroes the 4 new ones.
    ASSERT_TRUE(b.Resize(8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 8, 0u);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}));
    // The cursor at 6 is past the new size of 2, so `Resize` resets it to 0 and cuts `usedSize` to
    // 2.
    b.Seek(BUFFER_SEEK_START, 6);
    ASSERT_TRUE(b.Resize(2));
    EXPECT_EQ(b.cursor, 0);
    EXPECT_EQ(b.usedSize, 2);
    EXPECT_FALSE(b.Resize(kBufferMaxSize + 1));
}

TEST(Buffer, FillsRepeatAValueOverARange)
{
    // A U32 is filled over 10 bytes. With stride -1 and alignment 1, copies sit every 4 bytes; a
    // third copy would need bytes 8..11, so bytes 8 and 9 are only padded. Alignment 8 puts copies
    // 8 apart, so only one fits. Stride 3 cuts each copy to 3 bytes. Stride 6 leaves 2 zero bytes
    // after each copy.
    const struct {
        int32_t alignment;
        int64_t stride;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {1, -1, {4, 3, 2, 1, 4, 3, 2, 1, 0, 0}},
        {8, -1, {4, 3, 2, 1, 0, 0, 0, 0, 0, 0}},
        {1, 3, {4, 3, 2, 4, 3, 2, 4, 3, 2, 0}},
        {1, 6, {4, 3, 2, 1, 0, 0, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        Buffer_Standard b(10, BUFFER_KIND_FIXED, c.alignment);
        std::memset(b.data, 0xEE, 10);
        b.Fill(0, 10, BUFFER_U32, MakeNumber(0x01020304), c.stride, true);
        EXPECT_EQ(Bytes(b, 0, 10), c.bytes) << c.alignment << " " << c.stride;
        // A fill never moves the cursor.
        EXPECT_EQ(b.cursor, 0);
    }
    // Around the end of a wrap buffer; padding left alone without `pad`;
    // an empty text only pads.
    Buffer_Standard wrap(4, BUFFER_KIND_WRAP, 1);
    // Three bytes from offset 3 cover offsets 3, 0 and 1 around the end; offset 2 keeps its zero.
    wrap.Fill(3, 3, BUFFER_U8, MakeNumber(7), -1, true);
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{7, 7, 0, 7}));
    Buffer_Standard kept(4, BUFFER_KIND_FIXED, 4);
    std::memset(kept.data, 0xEE, 4);
    // With alignment 4, a value starting at 1 is placed at 4, where nothing fits. With `pad`
    // false, bytes 1..3 keep the marker.
    kept.Fill(1, -1, BUFFER_U8, MakeNumber(1), -1, false);
    EXPECT_EQ(Bytes(kept, 0, 4), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE}));
    RValue empty = Text("");
    // An empty text writes no bytes of its own, so with `pad` on all four bytes are zeroed.
    kept.Fill(0, -1, BUFFER_TEXT, empty, -1, true);
    EXPECT_EQ(Bytes(kept, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    Value_Release(&empty);
}

TEST(Buffer, CopiesGrowWrapOrCutAtTheEnd)
{
    // The source wraps, so a range running past offset 5 continues from 0.
    Buffer_Standard source(6, BUFFER_KIND_WRAP, 1);
    std::memcpy(source.data, "abcdef", 6);
    const struct {
        int32_t kind;
        int64_t size, offset, count, destination;
        const char* bytes;  // the destination afterwards
    } cases[] = {
        {BUFFER_KIND_GROW, 0, 4, 4, 2, "\0\0efab"},  // source wraps, destination grows
        {BUFFER_KIND_FIXED, 4, 0, 6, 1, "\0abc"},    // cut at the destination's end
        {BUFFER_KIND_WRAP, 4, 0, 3, 3, "bc\0a"},     // destination wraps
    };
    for (const auto& c : cases) {
        Buffer_Standard destination(c.size, c.kind, 1);
        source.Copy(c.offset, c.count, &destination, c.destination);
        // Only the grow destination changes size: 2 + 4 = 6.
        const int64_t expected = c.kind == BUFFER_KIND_GROW ? 6 : c.size;
        ASSERT_EQ(destination.size, expected);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(destination.data), size_t(expected)),
                  std::string(c.bytes, size_t(expected)));
    }
}

TEST(Buffer, BlockWritesGrowExactlyAndReadsStopAtTheSize)
{
    Buffer_Standard grow(0, BUFFER_KIND_GROW, 1);
    // A block write grows an empty grow buffer to exactly 5 bytes, not to a doubled size.
    EXPECT_EQ(grow.WriteBlock("hello", 1, 5), 5);
    EXPECT_EQ(grow.size, 5);
    grow.Seek(BUFFER_SEEK_START, 3);
    char out[8] = {};
    // Eight bytes are asked for from cursor 3 of 5, so only 2 are read.
    EXPECT_EQ(grow.ReadBlock(out, 1, 8), 2);
    EXPECT_STREQ(out, "lo");
    Buffer_Standard fixed(3, BUFFER_KIND_FIXED, 1);
    // A fixed buffer takes only as many bytes as remain.
    EXPECT_EQ(fixed.WriteBlock("hello", 1, 5), 3);
    // Both buffer classes refuse S8 with -4, here through `WriteArray` and below through `Write`.
    EXPECT_EQ(fixed.WriteArray(BUFFER_S8, "x", 1), -4);
    Buffer_Fast fast(5, BUFFER_KIND_FAST, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fast.Write(BUFFER_U8, MakeNumber(250 + i)), 0);
    // After 250..254 fill all five bytes, a further write is refused with -2 and `usedSize` stays
    // 5.
    EXPECT_EQ(fast.Write(BUFFER_U8, MakeNumber(1)), -2);
    EXPECT_EQ(fast.Write(BUFFER_S8, MakeNumber(1)), -4);
    EXPECT_EQ(fast.usedSize, 5);
    fast.Seek(BUFFER_SEEK_START, 1);
    RValue value;
    EXPECT_EQ(fast.Read(BUFFER_U8, value), 0);
    // The fast buffer reads U8 as a real value, where the standard buffer gives integer kinds.
    EXPECT_EQ(Value_Kind(&value), VALUE_NUMBER);
    EXPECT_EQ(value.val, 251);
}

TEST(Buffer, EncodingsDigestsAndCompressionUseTheWrittenOrTheWholePart)
{
    Buffer_Standard b(100, BUFFER_KIND_FIXED, 1);
    for (int i = 0; i < 10; ++i)
        b.Write(BUFFER_U8, MakeNumber('a' + i));
    RValue out;
    b.Base64Encode(&out, 0, -1);
    EXPECT_STREQ(Value_GetCString(&out), "YWJjZGVmZ2hpag==");  // the 10 written bytes
    // Offset 8 with count 100 is cut to the 10 written bytes, so only the last two are encoded.
    b.Base64Encode(&out, 8, 100);
    EXPECT_STREQ(Value_GetCString(&out), "aWo=");
    b.MD5(&out, 0, -1);  // all 100 bytes: python3 hashlib of b"abcdefghij" + 90 zeros
    EXPECT_STREQ(Value_GetCString(&out), "611a3499ef0a1327c63521ac8c870585");
    // An explicit count of 10 hashes just the written bytes.
    b.SHA1(&out, 0, 10);
    EXPECT_STREQ(Value_GetCString(&out), "d68c19a0a345b7eab78d5e11e991c026ec60db63");
    // A wrap buffer's range runs around the end.
    Buffer_Standard wrap(10, BUFFER_KIND_WRAP, 1);
    std::memcpy(wrap.data, "abcdefghij", 10);
    // From offset 6, 12 bytes run past the end at 10 and on from 0.
    wrap.MD5(&out, 6, 12);
    EXPECT_STREQ(Value_GetCString(&out), "120ba1dff56684acc6a75d5ff9f33677");  // "ghijabcdefgh"
    Buffer_Standard empty(0, BUFFER_KIND_GROW, 1);
    empty.SHA1(&out, 0, -1);
    // An empty buffer hashes no bytes at all, giving the standard digest of empty input.
    EXPECT_STREQ(Value_GetCString(&out), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    Buffer_Standard decoded(0, BUFFER_KIND_GROW, 1);
    // Decoding writes at offset 2 and stops at the first invalid character. "ABC" lands in bytes
    // 2..4, the grow buffer ends up 5 bytes long, and the call still returns 1.
    EXPECT_EQ(decoded.Base64Decode("QUJD!QUJD", 2, -1), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded.data), 5), std::string("\0\0ABC", 5));
    // Input with no valid group decodes nothing and returns 0.
    EXPECT_EQ(decoded.Base64Decode("!", 0, -1), 0);
    Value_Release(&out);

    // zlib at the default level, byte for byte as python3's zlib.compress.
    Buffer_Standard plain(15, BUFFER_KIND_FIXED, 1);
    for (char c : std::string("abcabcabcabcabc"))
        plain.Write(BUFFER_U8, MakeNumber(c));
    int64_t packedSize = 0;
    // Count -1 compresses the used part. The result is a newly allocated block, and its length
    // goes to `packedSize`.
    uint8_t* packed = plain.Compress(0, -1, &packedSize);
    ASSERT_NE(packed, nullptr);
    const std::vector<uint8_t> python = {0x78, 0x9c, 0x4b, 0x4c, 0x4a, 0x4e, 0x44, 0x42, 0x00, 0x2d, 0xf5, 0x05, 0xbf};
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + packedSize), python);
    Buffer_Standard wrapped;
    wrapped.WrapMemory(packed, packedSize, BUFFER_KIND_FIXED, 1, true);
    // `usedSize` is set by hand because `Decompress` reads only the used part; cutting it below
    // makes the stream incomplete.
    wrapped.usedSize = packedSize;
    int64_t inflatedSize = 0;
    uint8_t* inflated = wrapped.Decompress(&inflatedSize);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), size_t(inflatedSize)), "abcabcabcabcabc");
    // The inflated block is released through `MemoryManager_Free`.
    MemoryManager_Free(inflated);
    // A cut stream, or nothing written, inflates to nothing.
    wrapped.usedSize = packedSize - 3;
    EXPECT_EQ(wrapped.Decompress(&inflatedSize), nullptr);
    // Nothing written means nothing to compress, so the result is null.
    EXPECT_EQ(empty.Compress(0, -1, &packedSize), nullptr);
}

class BufferFileTest : public SandboxFixture {};

TEST_F(BufferFileTest, SavesWriteTheUsedPartAndLoadsPreferTheSaveArea)
{
    Buffer_Standard b(100, BUFFER_KIND_FIXED, 1);
    for (int i = 0; i < 10; ++i)
        b.Write(BUFFER_U8, MakeNumber(i));
    // Only the 10 written bytes go to the save area, and the missing `dir` is created.
    ASSERT_TRUE(b.Save("dir/b.bin", 0, -1));
    EXPECT_EQ(Read(save + "/dir/b.bin").size(), 10u);
    Buffer_Standard never(8, BUFFER_KIND_FIXED, 1);
    // A buffer with nothing written still saves, as an empty file.
    ASSERT_TRUE(never.Save("empty.bin", 0, -1));
    EXPECT_TRUE(Read(save + "/empty.bin").empty());
    // An absolute path is refused.
    EXPECT_FALSE(b.Save("/etc/refused.bin", 0, -1));

    Write(game + "/both.bin", "game");
    Write(save + "/both.bin", "saved");
    Buffer_Standard loaded;
    // The name exists in both areas, and the saved copy wins. The buffer takes the file's 5 bytes
    // and the cursor starts at 0.
    EXPECT_EQ(loaded.Load("both.bin", 0, -1, 0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded.data), size_t(loaded.size)), "saved");
    EXPECT_EQ(loaded.cursor, 0);
    EXPECT_EQ(loaded.Load("missing.bin", 0, -1, 0), 0);
    // A URL is not loaded and returns 0.
    EXPECT_EQ(loaded.Load("http://example.invalid/x", 0, -1, 0), 0);
    Buffer_Standard part(4, BUFFER_KIND_FIXED, 1);
    // Two file bytes from offset 1 ("av" of "saved") go to buffer position 1, and the rest stays
    // zero.
    EXPECT_EQ(part.Load("both.bin", 1, 2, 1), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(part.data), 4), std::string("\0av\0", 4));
    EXPECT_EQ(part.Load("both.bin", 0, -1, 9), 1);  // past the end: read, nothing placed
}

}  // namespace
