/*
 * Exercises the vertex format builder and helpers directly, not through script built-ins: element
 * sizes, the layout of a finished format, repeated usages, the builder's states, deletion and id
 * handling, and the per-element byte reversal with and without wrap. Formats are made in the
 * required order Begin, Add per element, End, and the id End returns is looked up with
 * VertexFormat_Find. Deletion tests watch a recording device to see whether a pending vertex batch
 * is drawn before the format goes.
 */
#include "graphics/DeviceTestSupport.h"
#include "runner/graphics/VertexFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Make records any failed Begin or Add only as a non-fatal expectation, so it still returns
// whatever VertexFormat_End gives.
struct FormatBuilder {
    // Ends any format a failed test left under construction.
    FormatBuilder() { VertexFormat_End(); }

    int32_t Make(std::initializer_list<std::pair<int32_t, int32_t>> elements)
    {
        EXPECT_TRUE(VertexFormat_Begin());
        for (auto [type, usage] : elements)
            EXPECT_EQ(VertexFormat_Add(type, usage), VertexFormatAdd::Added);
        return VertexFormat_End();
    }
};

TEST(VertexFormat, ElementSizes)
{
    // Indexed by type number; types 0 and 7 have size 0.
    const uint32_t expected[] = {0, 4, 8, 12, 16, 4, 4, 0};
    for (int32_t type = 0; type <= 7; ++type)
        EXPECT_EQ(VertexFormat_ElementSize(type), expected[type]) << type;
}

TEST(VertexFormat, OffsetsStrideAndUsageMask)
{
    FormatBuilder builder;
    int32_t id = builder.Make({{VertexType_Float3, VertexUsage_Position},
                               {VertexType_Colour, VertexUsage_Colour},
                               {VertexType_Float2, VertexUsage_TexCoord}});
    // Every id handed out by End carries VertexFormat_IdBit.
    EXPECT_NE(id & VertexFormat_IdBit, 0);
    const VertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    // Stride 24 is 12 + 4 + 8, the sizes of float3, colour and float2; the offsets 0, 12, 16 are
    // the running sums before each element.
    EXPECT_EQ(format->stride, 24u);
    EXPECT_EQ(format->usageMask, 0x16u);
    // Each element's bit is 1 << its index, so three elements give 1 | 2 | 4 = 0x7.
    EXPECT_EQ(format->bits, 0x7u);
    ASSERT_EQ(format->elements.size(), 3u);
    const uint32_t offsets[] = {0, 12, 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(format->elements[i].offset, offsets[i]);
        EXPECT_EQ(format->elements[i].bit, 1u << i);
        EXPECT_EQ(format->inputElements[i].offset, offsets[i]);
        // Each usage appears once here, so every semantic index is 0.
        EXPECT_EQ(format->inputElements[i].semanticIndex, 0);
    }
}

TEST(VertexFormat, RepeatedUsagesGetRisingSemanticIndices)
{
    FormatBuilder builder;
    int32_t id = builder.Make({{VertexType_Float2, VertexUsage_Position},
                               {VertexType_Float2, VertexUsage_TexCoord},
                               {VertexType_Colour, VertexUsage_Colour},
                               {VertexType_Float2, VertexUsage_TexCoord}});
    const VertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    // The second texcoord gets semantic index 1 while the first keeps 0; its offset 20 is 8 + 8 +
    // 4 from the three elements before it.
    EXPECT_EQ(format->inputElements[1].semanticIndex, 0);
    EXPECT_EQ(format->inputElements[3].semanticIndex, 1);
    EXPECT_EQ(format->inputElements[3].offset, 20u);
}

TEST(VertexFormat, BuilderStatesAndTheThirtyThirdElement)
{
    FormatBuilder builder;
    // Before Begin an Add returns NotStarted and End returns -1.
    EXPECT_EQ(VertexFormat_Add(VertexType_Float1, VertexUsage_Position), VertexFormatAdd::NotStarted);
    EXPECT_EQ(VertexFormat_End(), -1);
    ASSERT_TRUE(VertexFormat_Begin());
    // A second Begin while one format is being built returns false and leaves the first build
    // running.
    EXPECT_FALSE(VertexFormat_Begin());
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(VertexFormat_Add(VertexType_Float1, VertexUsage_Fog), VertexFormatAdd::Added) << i;
    // The 33rd Add is refused with TooManyElements; the 32 accepted elements own bits 0..31, hence
    // 0xFFFFFFFF.
    EXPECT_EQ(VertexFormat_Add(VertexType_Float1, VertexUsage_Fog), VertexFormatAdd::TooManyElements);
    int32_t id = VertexFormat_End();
    const VertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elements.size(), 32u);
    EXPECT_EQ(format->bits, 0xFFFFFFFFu);
    EXPECT_FALSE(VertexFormat_IsBuilding());
}

// Whether `change` sends a pending batch to the device before it acts.
template <typename Change>
bool FlushesPendingBatch(RecordingDevice& device, Change change)
{
    // Forget clears earlier draws, and the reserve leaves a 3-vertex triangle batch pending; the
    // result is true only if `change` caused exactly one draw of that count.
    device.Forget();
    EXPECT_NE(VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 3), nullptr);
    change();
    return device.draws.size() == 1 && device.draws[0].count == 3;
}

TEST(VertexFormat, DeleteFlushesForgetsAndNeverReusesIds)
{
    FormatBuilder builder;
    RecordingDeviceScope scope;
    int32_t first = builder.Make({{VertexType_Float2, VertexUsage_Position}});
    int32_t second = builder.Make({{VertexType_Float3, VertexUsage_Position}});
    EXPECT_NE(first, second);
    ASSERT_NE(VertexFormat_Find(first), nullptr);  // now cached
    EXPECT_TRUE(FlushesPendingBatch(scope.device, [&] { VertexFormat_Delete(first); }));
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    EXPECT_NE(VertexFormat_Find(second), nullptr);
    VertexFormat_Delete(0x7777);  // never made: nothing changes
    EXPECT_NE(VertexFormat_Find(second), nullptr);
    int32_t third = builder.Make({{VertexType_Float2, VertexUsage_Position}});
    // Deleted ids are not handed out again: the next format gets a new id.
    EXPECT_NE(third, first);

    ASSERT_TRUE(VertexFormat_Begin());
    // Shut-down: everything goes, the builder too.
    EXPECT_TRUE(FlushesPendingBatch(scope.device, [] { VertexFormat_DeleteAll(); }));
    EXPECT_EQ(VertexFormat_Find(second), nullptr);
    EXPECT_EQ(VertexFormat_Find(third), nullptr);
    EXPECT_FALSE(VertexFormat_IsBuilding());
    int32_t fourth = builder.Make({{VertexType_Float2, VertexUsage_Position}});
    // Ids keep rising even after DeleteAll.
    EXPECT_GT(fourth, third);
}

// FormatBuilder's constructor ends any stale build before the fixture makes its format.
struct ReverseFixture {
    int32_t id;
    const VertexFormat* format;  // float2 position + colour: stride 12
    ReverseFixture()
    {
        FormatBuilder builder;
        id = builder.Make({{VertexType_Float2, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}});
        format = VertexFormat_Find(id);
    }
};

// Byte i holds i, so after a reversal each byte shows where it came from.
std::vector<uint8_t> Counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(VertexFormat, ReverseBytesWithoutWrapStaysInsideTheBuffer)
{
    ReverseFixture f;
    ASSERT_NE(f.format, nullptr);
    std::vector<uint8_t> bytes = Counting(40);
    // Two whole vertices fit after offset 4 in 30 bytes; ask for five.
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), 5, 4, 30, false);
    for (size_t i = 0; i < 40; ++i) {
        bool touched = i >= 4 && i < 28;
        // Inside 4..27 each 4-byte word is reversed: byte i takes word start + (3 - i's place in
        // the word); e.g. i = 5 gives 4 + 2 = 6. Two 12-byte vertices end at 28, and a third would
        // pass the 30-byte limit.
        size_t expected = touched ? 4 + ((i - 4) / 4) * 4 + (3 - (i - 4) % 4) : i;
        EXPECT_EQ(bytes[i], expected) << i;
    }
    std::vector<uint8_t> untouched = Counting(40);
    bytes = untouched;
    // A start offset past the size, a negative count and a negative offset each leave the bytes
    // unchanged.
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), 3, 31, 30, false);  // start past the end
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), -1, 0, 30, false);
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), 3, -8, 30, false);
    EXPECT_EQ(bytes, untouched);
}

TEST(VertexFormat, ReverseBytesWithWrapContinuesAtTheStart)
{
    ReverseFixture f;
    ASSERT_NE(f.format, nullptr);
    std::vector<uint8_t> bytes = Counting(24);
    // Start 18 (= 42 mod 24): vertex words at 18, 22, 26->2; then 6, 10, 14.
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), 100, 42, 24, true);
    std::vector<uint8_t> expected = Counting(24);
    // The expected bytes reverse each of the six words once, indices taken mod 24; e.g. word 2
    // starts at 26, so byte 2 gets (26 + 3) % 24 = 5.
    for (int word = 0; word < 6; ++word) {
        int base = 18 + 4 * word;
        for (int k = 0; k < 4; ++k)
            expected[(base + k) % 24] = static_cast<uint8_t>((base + 3 - k) % 24);
    }
    EXPECT_EQ(bytes, expected);
    std::vector<uint8_t> untouched = Counting(24);
    bytes = untouched;
    // A negative size leaves the buffer unchanged even with wrap on.
    VertexFormat_ReverseElementBytes(*f.format, bytes.data(), 2, 0, -24, true);
    EXPECT_EQ(bytes, untouched);
}

}  // namespace
