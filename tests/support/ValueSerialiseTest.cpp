/*
 * Tests the value serialiser against an in-memory IBuffer. The checks cover round trips of each
 * plain kind, the exact bytes of a one-row array, pointer and object payloads that are neither
 * written nor restored, and a full buffer reported by the writer. They also check that truncated,
 * corrupt, oversized, self-holding and too-deep input is cut or refused while leaving a value that
 * can still be released. MemoryBuffer keeps a byte vector with a write limit and a read cursor.
 * SameValue compares results deeply, and ReadBack wraps one call of Value_ReadFromBuffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ValueTestSupport.h"
#include "runner/core/RefArray.h"
#include "runner/support/ValueSerialise.h"
#include "runner/support/IBuffer.h"

namespace {

// A growing little-endian byte buffer with the item forms of the engine's
// buffers (s32 reads as int32, u64 as int64, f64 as a number).
class MemoryBuffer : public IBuffer {
public:
    // The size is chosen before the type is checked, so an unknown type still meets the limit test
    // with 8 bytes before it returns -1. A write that would pass `limit` returns -2 and leaves
    // `bytes` unchanged.
    int32_t Write(int32_t type, const RValue& value) override
    {
        size_t size = type == BUFFER_S32 ? 4 : 8;
        if (bytes.size() + size > limit)
            return -2;
        switch (type) {
        // An s32 keeps only the low 4 bytes of its 32-bit pattern, so -7 is stored as F9 FF FF FF.
        case BUFFER_S32: Put(uint64_t(uint32_t(Value_ToInt32(&value))), 4); return 0;
        case BUFFER_U64: Put(uint64_t(Value_ToInt64(&value)), 8); return 0;
        case BUFFER_F64: {
            double d = Value_ToReal(&value);
            uint64_t bits;
            // An f64 is stored as its raw IEEE bits, least significant byte first; memcpy copies
            // the bits without aliasing the double.
            std::memcpy(&bits, &d, 8);
            Put(bits, 8);
            return 0;
        }
        default: return -1;
        }
    }

    int32_t Read(int32_t type, RValue& out) override
    {
        // The previous contents are released and replaced by the number 0 first, so every failing
        // read leaves a plain number.
        Value_Release(&out);
        out = MakeNumber(0);
        int size = type == BUFFER_S32 ? 4 : (type == BUFFER_U64 || type == BUFFER_F64) ? 8 : 0;
        if (size == 0)
            return -1;
        // On a short read the cursor does not move and `out` holds -3.0.
        if (cursor + size_t(size) > bytes.size()) {
            out.val = -3.0;
            return -1;
        }
        uint64_t bits = 0;
        // Bytes are assembled from the highest address down, each shifting the earlier ones up: 05
        // 00 00 00 gives 5.
        for (int i = size - 1; i >= 0; --i)
            bits = (bits << 8) | bytes[cursor + size_t(i)];
        cursor += size_t(size);
        if (type == BUFFER_S32)
            out = MakeInt32(int32_t(uint32_t(bits)));
        else if (type == BUFFER_U64)
            out = MakeInt64(int64_t(bits));
        else
            std::memcpy(&out.val, &bits, 8);
        return 0;
    }

    // Text is stored with its terminating zero, which is how ReadString finds its end; null text
    // is refused with -1.
    int32_t WriteString(const char* text) override
    {
        if (text == nullptr)
            return -1;
        if (bytes.size() + std::strlen(text) + 1 > limit)
            return -2;
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return 0;
    }

    // Returns null only when the cursor is at or past the end. Text with no terminator is copied
    // up to the end, and the cursor then passes `bytes.size()`. The caller owns the returned
    // allocation.
    char* ReadString() override
    {
        if (cursor >= bytes.size())
            return nullptr;
        size_t end = cursor;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        size_t length = end - cursor;
        auto* text = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, true));
        std::memcpy(text, bytes.data() + cursor, length);
        cursor = end + 1;
        return text;
    }

    int64_t BytesLeft() const override
    {
        // Guarded because ReadString can leave the cursor one past the end; the answer is then 0,
        // never a wrapped size.
        return cursor < bytes.size() ? int64_t(bytes.size() - cursor) : 0;
    }

    // Writes the low `size` bytes of `bits`, least significant first. Tests use it to build
    // expected or corrupt encodings by hand.
    void Put(uint64_t bits, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    void PutS32(int32_t n) { Put(uint32_t(n), 4); }

    std::vector<uint8_t> bytes;
    size_t cursor = 0;
    size_t limit = SIZE_MAX;  // a fixed buffer refuses items beyond it
};

// A value that is an array: `Set` stores copies at single-number indexes.
struct ArrayValue : HeldValue {
    // The tests place row r, column c at index ARRAY_ROW_STRIDE * r + c.
    void Set(int32_t index, const RValue& element) { Value_AssignIndexed(&value, &element, index); }
};

// Same kind, same payload, texts and array contents compared deeply.
bool SameValue(const RValue& a, const RValue& b)
{
    // Raw kinds must match exactly before the payload is looked at.
    if (a.kind != b.kind)
        return false;
    switch (Value_Kind(&a)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
    // These payloads are compared by their 64-bit patterns, so -0.0 and 0.0 differ, while a NaN
    // equals itself.
    case VALUE_INT64: return a.v64 == b.v64;
    case VALUE_INT32: return a.v32 == b.v32;
    case VALUE_STRING: return std::strcmp(Value_GetCString(&a), Value_GetCString(&b)) == 0;
    case VALUE_ARRAY: {
        // An array with no storage counts as zero rows, so it compares equal to an empty array.
        int32_t rows = a.pArray != nullptr ? a.pArray->rowCount : 0;
        if (rows != (b.pArray != nullptr ? b.pArray->rowCount : 0))
            return false;
        for (int32_t r = 0; r < rows; ++r) {
            const RefArrayRow& ra = a.pArray->rows[r];
            const RefArrayRow& rb = b.pArray->rows[r];
            if (ra.length != rb.length)
                return false;
            for (int32_t c = 0; c < ra.length; ++c) {
                if (!SameValue(ra.items[c], rb.items[c]))
                    return false;
            }
        }
        return true;
    }
    // Undefined, unset, null and the remaining kinds are equal by kind alone.
    default: return true;
    }
}

RValue ReadBack(MemoryBuffer& buffer, bool* ok = nullptr)
{
    RValue back;
    bool read = Value_ReadFromBuffer(&back, &buffer);
    if (ok != nullptr)
        *ok = read;
    return back;
}

TEST(ValueSerialiseTest, ValuesOfEveryPlainKindComeBackTheSame)
{
    HeldValue text("text");
    ArrayValue nested;
    nested.Set(0, MakeInt32(5));
    ArrayValue array;
    array.Set(0, MakeNumber(1.5));
    array.Set(2, text.value);
    // Row 1 stays empty, so the round trip also covers an empty row between full ones and a nested
    // array.
    array.Set(ARRAY_ROW_STRIDE * 2 + 1, nested.value);
    array.Set(ARRAY_ROW_STRIDE * 2 + 2, MakeInt64(INT64_MIN));
    const RValue values[] = {
        MakeNumber(-0.25), MakeBool(1), MakeInt32(-7), MakeInt64(INT64_C(1) << 40), text.value,
        array.value, MakeKind(VALUE_UNDEFINED), MakeKind(VALUE_UNSET), MakeKind(VALUE_NULL),
    };
    MemoryBuffer buffer;
    // All values are written back to back and read in the same order. The final BytesLeft of 0
    // shows that each read consumed exactly what its write produced.
    for (const RValue& value : values)
        Value_WriteToBuffer(&value, &buffer);
    for (const RValue& value : values) {
        bool ok = false;
        RValue back = ReadBack(buffer, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(SameValue(value, back)) << "kind " << value.kind << " came back as " << back.kind;
        Value_Release(&back);
    }
    EXPECT_EQ(buffer.BytesLeft(), 0);
}

TEST(ValueSerialiseTest, OneRowArrayHasTheDocumentedBytes)
{
    HeldValue a("a");
    ArrayValue array;
    array.Set(0, MakeNumber(1));
    array.Set(1, a.value);
    MemoryBuffer buffer;
    Value_WriteToBuffer(&array.value, &buffer);

    MemoryBuffer expected;
    // Layout: the kind word, the row count, then for each row its element count followed by each
    // element as a kind word and payload; strings are zero-terminated text.
    expected.PutS32(VALUE_ARRAY);
    expected.PutS32(1);  // rows
    expected.PutS32(2);  // elements of row 0
    expected.PutS32(VALUE_NUMBER);
    expected.Put(0x3FF0000000000000u, 8);  // 1.0
    expected.PutS32(VALUE_STRING);
    expected.WriteString("a");
    EXPECT_EQ(buffer.bytes, expected.bytes);
}

TEST(ValueSerialiseTest, NoAddressIsWrittenOrRestored)
{
    int cell = 0;
    RValue pointer = MakeKind(VALUE_PTR);
    pointer.ptr = &cell;
    MemoryBuffer buffer;
    Value_WriteToBuffer(&pointer, &buffer);
    // The 4-byte kind plus an 8-byte payload that must be all zero.
    ASSERT_EQ(buffer.bytes.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.bytes.begin() + 4, buffer.bytes.end()), std::vector<uint8_t>(8, 0));

    // A stored address from elsewhere comes back null, and so does an object.
    MemoryBuffer stored;
    stored.PutS32(VALUE_PTR);
    // Address bits from another process; the read must give a null pointer, not these bits.
    stored.Put(0x00007FFF12345678u, 8);
    // Nothing follows the object kind, so the object read needs no payload bytes.
    stored.PutS32(VALUE_OBJECT);
    bool ok = false;
    RValue back = ReadBack(stored, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Value_Kind(&back), VALUE_PTR);
    EXPECT_EQ(back.ptr, nullptr);
    RValue object = ReadBack(stored, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Value_Kind(&object), VALUE_OBJECT);
    EXPECT_EQ(object.pObject, nullptr);
}

TEST(ValueSerialiseTest, FullBufferIsReportedByTheWriter)
{
    HeldValue text("long enough text");
    MemoryBuffer roomy;
    EXPECT_TRUE(Value_WriteToBuffer(&text.value, &roomy));
    MemoryBuffer full;
    // The 4-byte kind fits within 10, but the 17 bytes of text and terminator do not. WriteString
    // returns -2, and the writer must report false.
    full.limit = 10;
    EXPECT_FALSE(Value_WriteToBuffer(&text.value, &full));
}

TEST(ValueSerialiseTest, StringWithoutTextStaysInStep)
{
    RValue none = MakeKind(VALUE_STRING);
    // A string with no text is written as empty text, so the int32 after it is still read at the
    // right offset.
    none.pString = nullptr;
    RValue after = MakeInt32(9);
    MemoryBuffer buffer;
    Value_WriteToBuffer(&none, &buffer);
    Value_WriteToBuffer(&after, &buffer);
    RValue first = ReadBack(buffer);
    EXPECT_STREQ(Value_GetCString(&first), "");
    RValue second = ReadBack(buffer);
    EXPECT_TRUE(SameValue(second, after));
    Value_Release(&first);
}

TEST(ValueSerialiseTest, ReadKeepsTheFlagsButAStringIsSetAfresh)
{
    HeldValue text("t");
    const RValue number = MakeNumber(2);
    const RValue int32 = MakeInt32(-4);
    const RValue undefined = MakeKind(VALUE_UNDEFINED);
    const RValue truth = MakeBool(1.0);
    const struct {
        const char* label;
        const RValue* value;
        uint32_t flagsAfter;
    } cases[] = {
        {"number", &number, 0x30u},
        {"int32", &int32, 0x30u},
        {"undefined", &undefined, 0x30u},
        {"bool", &truth, 0x30u},
        {"string", &text.value, 0u},
    };
    for (const auto& c : cases) {
        MemoryBuffer buffer;
        Value_WriteToBuffer(c.value, &buffer);
        RValue back;
        // Preset flags must survive reads of non-string kinds, while a string read sets the value
        // afresh with flags 0.
        back.flags = 0x30;
        ASSERT_TRUE(Value_ReadFromBuffer(&back, &buffer)) << c.label;
        EXPECT_EQ(back.flags, c.flagsAfter) << c.label;
        EXPECT_EQ(back.kind, c.value->kind) << c.label;
        Value_Release(&back);
    }
}

// A stored bool keeps the number it holds (arithmetic leaves the bool 2);
// one stored as an integer's bits, as a faulty writer left it, comes back as
// the true it was meant for, never as a payload no truth test reads.
TEST(ValueSerialiseTest, AStoredBoolIsANumberWhateverTheFileHolds)
{
    const struct {
        const char* label;
        uint64_t bits;
        double back;
    } cases[] = {
        {"true", 0x3FF0000000000000u, 1.0},
        {"false", 0, 0.0},
        {"two", 0x4000000000000000u, 2.0},
        {"integer one", 1, 1.0},
        {"integer seven", 7, 1.0},
    };
    for (const auto& c : cases) {
        MemoryBuffer buffer;
        buffer.PutS32(VALUE_BOOL);
        buffer.Put(c.bits, 8);
        bool ok = false;
        RValue back = ReadBack(buffer, &ok);
        EXPECT_TRUE(ok) << c.label;
        EXPECT_EQ(Value_Kind(&back), VALUE_BOOL) << c.label;
        EXPECT_EQ(back.val, c.back) << c.label;
        // Truth is expected to follow a 0.5 threshold on the number read back.
        EXPECT_EQ(Value_ToBool(&back), c.back > 0.5) << c.label;
    }
}

TEST(ValueSerialiseTest, EveryTruncationIsRefusedWithAReleasableValue)
{
    HeldValue text("some text");
    ArrayValue inner;
    inner.Set(1, text.value);
    ArrayValue array;
    array.Set(0, inner.value);
    array.Set(ARRAY_ROW_STRIDE + 1, MakeNumber(3));
    MemoryBuffer whole;
    Value_WriteToBuffer(&array.value, &whole);
    // Every prefix of the encoding, the empty one included, must fail. Releasing `back` each time
    // shows that the partial arrays built before the cut are left in a releasable state.
    for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {
        MemoryBuffer truncated;
        truncated.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + ptrdiff_t(cut));
        bool ok = true;
        RValue back = ReadBack(truncated, &ok);
        EXPECT_FALSE(ok) << "cut at " << cut;
        Value_Release(&back);
    }
}

TEST(ValueSerialiseTest, CorruptCountsAndKindsAreRefusedWithoutLargeAllocations)
{
    struct Case {
        const char* name;
        std::vector<int32_t> words;
    } const cases[] = {
        {"huge row count", {VALUE_ARRAY, 0x7FFFFFFF}},
        {"negative row count", {VALUE_ARRAY, -1}},
        {"huge row length", {VALUE_ARRAY, 1, 0x10000000, 0, 0}},
        {"row count beyond the bytes", {VALUE_ARRAY, 4, 0, 0}},
        {"unknown kind", {99}},
        {"negative kind", {-5}},
        {"unknown element kind", {VALUE_ARRAY, 1, 1, 0x00ABCDEF}},
    };
    // Each case is written as s32 words. "row count beyond the bytes" claims 4 rows with only 8
    // bytes left, so the counts must be checked against what remains rather than allocated up
    // front.
    for (const Case& c : cases) {
        MemoryBuffer buffer;
        for (int32_t word : c.words)
            buffer.PutS32(word);
        bool ok = true;
        RValue back = ReadBack(buffer, &ok);
        EXPECT_FALSE(ok) << c.name;
        // The unknown kind 99 must not be left in the value handed back.
        EXPECT_NE(back.kind, 99u);
        Value_Release(&back);
    }
}

// Rows that each fit but together hold more than any array may are refused
// before the row past the limit is made, however many bytes the buffer
// says it has left.
TEST(ValueSerialiseTest, RowsPastTheArrayLimitAreRefusedBeforeTheyAreMade)
{
    struct RoomyBuffer : MemoryBuffer {
        // BytesLeft always claims 2^31 bytes, so only the element limit can stop the second row.
        int64_t BytesLeft() const override { return int64_t(1) << 31; }
    };
    RoomyBuffer buffer;
    // Row 0 holds 2 undefined elements. Row 1 claims ARRAY_MAX_ELEMENTS - 1, and 2 + (max - 1)
    // passes the limit by one.
    for (int32_t word : {int32_t(VALUE_ARRAY), 2, 2, int32_t(VALUE_UNDEFINED), int32_t(VALUE_UNDEFINED),
                         ARRAY_MAX_ELEMENTS - 1})
        buffer.PutS32(word);
    RValue back;
    EXPECT_FALSE(Value_ReadFromBuffer(&back, &buffer));
    ASSERT_EQ(Value_Kind(&back), VALUE_ARRAY);
    ASSERT_EQ(back.pArray->rowCount, 2);
    EXPECT_EQ(back.pArray->rows[0].length, 2);
    EXPECT_EQ(back.pArray->rows[1].length, 0) << "the row past the limit was made";
    Value_Release(&back);
}

TEST(ValueSerialiseTest, ArrayHoldingItselfIsWrittenFinitely)
{
    ArrayValue array;
    array.Set(0, MakeNumber(1));
    // The array now holds a reference to itself. The read-back copy shows the writer putting
    // undefined where the cycle would recurse.
    array.Set(1, array.value);  // the array now holds itself
    MemoryBuffer buffer;
    Value_WriteToBuffer(&array.value, &buffer);
    RValue back = ReadBack(buffer);
    ASSERT_EQ(Value_Kind(&back), VALUE_ARRAY);
    ASSERT_EQ(back.pArray->rows[0].length, 2);
    EXPECT_EQ(back.pArray->rows[0].items[0].val, 1.0);
    EXPECT_EQ(Value_Kind(&back.pArray->rows[0].items[1]), VALUE_UNDEFINED);
    Value_Release(&back);
    // Break the cycle so the array can be freed.
    Value_Release(&array.value.pArray->rows[0].items[1]);
}

TEST(ValueSerialiseTest, DeepNestingIsCutOnWriteAndRefusedOnRead)
{
    // 400 levels deep: the writer cuts the nesting so its own output reads back, while a
    // hand-built 400-level encoding is refused.
    constexpr int kDepth = 400;
    ArrayValue outer;
    RValue* level = &outer.value;
    for (int i = 0; i < kDepth; ++i)
        level = Value_ArraySlotForWrite(level, 0);
    *level = MakeNumber(7);
    MemoryBuffer buffer;
    Value_WriteToBuffer(&outer.value, &buffer);
    bool ok = false;
    RValue back = ReadBack(buffer, &ok);
    EXPECT_TRUE(ok);
    Value_Release(&back);

    MemoryBuffer deep;
    // Each level is the array kind, 1 row and 1 element, and the innermost element is undefined.
    for (int i = 0; i < kDepth; ++i) {
        deep.PutS32(VALUE_ARRAY);
        deep.PutS32(1);
        deep.PutS32(1);
    }
    deep.PutS32(VALUE_UNDEFINED);
    RValue refused = ReadBack(deep, &ok);
    EXPECT_FALSE(ok);
    Value_Release(&refused);
}

}  // namespace
