// The vertex_* built-ins: every misuse report, elements landing at their
// format offsets (and in call order with the fast writers), growth of the
// block, buffers made from byte buffers with bad sizes and offsets, and
// long lists reaching the batch in chunks.
#include "DeviceTestSupport.h"
#include "graphics/ScriptCall.h"

#include "common/CollectingConsole.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/functions/VertexBufferBuiltins.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/graphics/VertexFormatBuiltins.h"
#include "runner/graphics/BufferBuiltins.h"
#include "runner/support/BufferManager.h"

#include <gmock/gmock.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

class VertexBufferBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before any format is begun; after it, the three registration calls make the
        // vertex, vertex-format and byte-buffer builtins callable by name through `calls`.
        VertexFormat_End();
        VertexFormat_RegisterBuiltins();
        VertexBuffer_RegisterBuiltins();
        RegisterBufferFunctions();
        // The previous console is kept so TearDown can put it back; while the test runs, warnings
        // written to MainConsole land in `console.lines`, which the warning checks read.
        savedConsole_ = MainConsole;
        MainConsole = &console;
    }
    void TearDown() override
    {
        // The console is restored first, so messages printed while buffers are freed go to the
        // saved console and not to this fixture's collector.
        MainConsole = savedConsole_;
        // Every vertex buffer and then every byte buffer is freed, so no test sees buffers or
        // taken slots left by an earlier one.
        VertexBuffer_DeleteAll();
        Buffer_FreeAll();
    }

    // A format of (type, usage) elements in order.
    static int32_t Format(const std::vector<std::pair<int32_t, int32_t>>& elements)
    {
        // Begin opens a format, each pair adds one element in list order, and End closes it and
        // returns its index, which the tests pass to vertex_begin and the from-buffer builtins.
        VertexFormat_Begin();
        for (const auto& [type, usage] : elements)
            VertexFormat_Add(type, usage);
        return VertexFormat_End();
    }
    // Runs a builtin by name and returns the numeric part of its result; builtins that refuse
    // still return a value here, and tests read the refusal from `calls.reports`.
    double Number(const char* name, std::vector<RValue> args = {})
    {
        RValue result = calls.Call(name, std::move(args));
        // The number is copied out before the release, because the release may free what the
        // result holds.
        const double value = result.val;
        Value_Release(&result);
        return value;
    }
    // Same call path as Number with the value thrown away, so a discarded result is still
    // released.
    void Do(const char* name, std::vector<RValue> args = {}) { Number(name, std::move(args)); }

    // Reads a T from the vertex buffer's data at a byte offset; memcpy allows any offset, such as
    // a float at 28 or a colour word at 60, with no alignment requirement.
    template <typename T>
    static T At(int32_t buffer, uint32_t offset)
    {
        T value{};
        std::memcpy(&value, VertexBuffer_Get(buffer)->data + offset, sizeof value);
        return value;
    }

    // Runs builtins and records their error reports; `reports` must be empty after a clean call,
    // and OnlyReport checks for the single report the case expects.
    ScriptCalls calls;
    CollectingConsole console;
    tagIConsole* savedConsole_ = nullptr;
};

// Float2 position then colour: the position takes bytes 0 to 7 and the colour bytes 8 to 11, for a
// 12-byte stride.
const std::vector<std::pair<int32_t, int32_t>> kPositionColour = {
    {VertexType_Float2, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}};

TEST_F(VertexBufferBuiltinsTest, MisuseGivesItsFatalReportAndChangesNothing)
{
    // Three buffers with three states: `building` holds a half-written vertex, `fresh` was never
    // begun, and `closed` was begun and ended with no vertices.
    const int32_t format = Format(kPositionColour);
    const double building = Number("vertex_create_buffer");
    const double fresh = Number("vertex_create_buffer");
    const double closed = Number("vertex_create_buffer");
    Do("vertex_begin", {Real(closed), Real(format)});
    Do("vertex_end", {Real(closed)});
    Do("vertex_begin", {Real(building), Real(format)});
    Do("vertex_position", {Real(building), Real(1), Real(2)});  // half a vertex
    // Setup must be clean, so any report seen in the loop comes from the case that made it.
    ASSERT_TRUE(calls.reports.empty());

    // Each case gives a builtin, arguments that it must refuse, and its exact report. Index 99 is
    // never a created buffer, and 12345 is never a created format.
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"vertex_create_buffer", {Real(1)}, "vertex_create_buffer: Illegal argument count"},
        {"vertex_delete_buffer", {Real(99)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_begin", {Real(99), Real(format)}, "Illegal vertex buffer specified"},
        {"vertex_begin", {Real(fresh), Real(12345)}, "Illegal vertex format specified"},
        {"vertex_end", {Real(99)}, "Illegal vertex buffer specified."},
        {"vertex_end", {Real(building)}, "Must finish writing vertex before end."},
        {"vertex_position", {Real(building), Real(1)}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_position", {Real(99), Real(1), Real(2)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position", {Real(fresh), Real(1), Real(2)},
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_position", {Real(building), Real(1), Real(2)},
         "VERTEX BUILDER: element already written, must write the whole vertex first"},
        {"vertex_normal", {Real(building), Real(0), Real(0), Real(1)},
         "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"vertex_ubyte4", {Real(building), Real(1), Real(2), Real(3), Real(4)},
         "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"vertex_submit", {Real(closed), Real(4)}, "vertex_submit: Illegal argument count"},
        {"vertex_submit", {Real(99), Real(4), Real(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_submit", {Real(fresh), Real(4), Real(-1)},
         "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_submit", {Real(closed), Real(0), Real(-1)}, "vertex_submit: Primitive type error."},
        {"vertex_submit", {Real(closed), Real(7), Real(-1)}, "vertex_submit: Primitive type error."},
        {"vertex_freeze", {Real(99)}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_freeze", {Real(building)}, "vertex_freeze: must end the vertex builder first"},
        {"vertex_get_number", {Real(99)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_get_buffer_size", {Real(99)}, "Vertex Buffer index is out of range"},
    };
    // After each call, exactly one report with that message must be recorded; `building` is
    // misused many times but must still hold its written position.
    for (const auto& c : cases) {
        Do(c.builtin, c.args);
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.builtin << " -> " << c.message;
    }
    // The half-written vertex is still there to finish.
    Do("vertex_colour", {Real(building), Real(0xFFFFFF), Real(1)});
    Do("vertex_end", {Real(building)});
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(Number("vertex_get_number", {Real(building)}), 1);
}

TEST_F(VertexBufferBuiltinsTest, EachWriterStoresAtItsElementsOffset)
{
    // Declared in an order the writes below do not follow.
    const int32_t format = Format({{VertexType_Float3, VertexUsage_Position},
                                   {VertexType_Colour, VertexUsage_Colour},
                                   {VertexType_Float3, VertexUsage_Normal},
                                   {VertexType_Float2, VertexUsage_TexCoord},
                                   {VertexType_Float1, VertexUsage_Fog},
                                   {VertexType_Float4, VertexUsage_Tangent},
                                   {VertexType_UByte4, VertexUsage_BlendIndices},
                                   {VertexType_Colour, VertexUsage_Colour}});
    // The stride is 64. Position is at 0, colour at 12, normal at 16, texcoord at 28, fog at 36,
    // tangent at 40, the byte element at 56 and the second colour at 60.
    const double b = Number("vertex_create_buffer");
    Do("vertex_begin", {Real(b), Real(format)});
    // Values above a byte keep only their low byte: 0x1FF stores FF and 0x104 stores 04.
    Do("vertex_ubyte4", {Real(b), Real(0x1FF), Real(2), Real(3), Real(0x104)});
    Do("vertex_float4", {Real(b), Real(5), Real(6), Real(7), Real(8)});
    Do("vertex_float1", {Real(b), Real(0.25)});
    Do("vertex_texcoord", {Real(b), Real(0.5), Real(0.75)});
    Do("vertex_normal", {Real(b), Real(0), Real(0), Real(-1)});
    // The buffer argument is left out, so the count is wrong and nothing is written; the real
    // colour write follows.
    Do("vertex_colour", {Real(0x123456 + 0x1000000 * 3), Real(0.5)});  // wrong count: reported below
    ASSERT_TRUE(calls.OnlyReport("VERTEX BUILDER: Illegal argument count", true));
    // 0x3123456 has bits above 24; alpha 0.5 gives 0.5 * 255 = 127.5, stored as 127 (0x7F).
    Do("vertex_colour", {Real(b), Real(0x3123456), Real(0.5)});
    Do("vertex_argb", {Real(b), Real(0x80FF0000u)});
    Do("vertex_position_3d", {Real(b), Real(10), Real(20), Real(30)});
    EXPECT_TRUE(calls.reports.empty());
    // All eight elements are now written, which completes exactly one vertex.
    EXPECT_EQ(Number("vertex_get_number", {Real(b)}), 1);

    EXPECT_EQ(At<float>(int32_t(b), 0), 10.0f);
    EXPECT_EQ(At<float>(int32_t(b), 8), 30.0f);
    // The first colour element is at 12, after the 12-byte position.
    EXPECT_EQ(At<uint32_t>(int32_t(b), 12), 0x7F123456u);  // colour bits above 24 dropped, alpha 127
    // Z of the normal: 16 + 8 = 24.
    EXPECT_EQ(At<float>(int32_t(b), 24), -1.0f);
    EXPECT_EQ(At<float>(int32_t(b), 28), 0.5f);
    EXPECT_EQ(At<float>(int32_t(b), 32), 0.75f);
    EXPECT_EQ(At<float>(int32_t(b), 36), 0.25f);
    EXPECT_EQ(At<float>(int32_t(b), 40), 5.0f);
    EXPECT_EQ(At<float>(int32_t(b), 52), 8.0f);
    // Little-endian word of bytes FF, 02, 03, 04 read from offset 56.
    EXPECT_EQ(At<uint32_t>(int32_t(b), 56), 0x040302FFu);  // the low byte of each value
    EXPECT_EQ(At<uint32_t>(int32_t(b), 60), 0x80FF0000u);  // the second colour element, unchanged

    // Each usage writer warned once for every earlier element not yet
    // written (argb fills the second colour element, after the unwritten
    // position); the float and byte writers never warn.
    std::vector<std::string> warnings;
    // Only out-of-order lines are kept, and each is cut at " - vertex buffer", so only the
    // "warning - <writer>" prefix is compared.
    for (const std::string& line : console.lines)
        if (line.find("vertex buffer is being filled out of order") != std::string::npos)
            warnings.push_back(line.substr(0, line.find(" - vertex buffer")));
    // Texcoord found position, colour and normal unwritten, giving three warnings. Normal found
    // position and colour, giving two. Colour and argb each found only the position, giving one
    // each. position_3d came last, with nothing before it, and gave none.
    EXPECT_THAT(warnings, ::testing::ElementsAre("warning - vertex_texcoord", "warning - vertex_texcoord",
                                                 "warning - vertex_texcoord", "warning - vertex_normal",
                                                 "warning - vertex_normal", "warning - vertex_colour",
                                                 "warning - vertex_argb"));
}

TEST_F(VertexBufferBuiltinsTest, AlphaIsTruncatedAndClampedIntoTheTopByte)
{
    // With a single colour element, each vertex_color call is a whole vertex, so successive
    // results sit 4 bytes apart.
    const int32_t format = Format({{VertexType_Colour, VertexUsage_Colour}});
    const double b = Number("vertex_create_buffer");
    Do("vertex_begin", {Real(b), Real(format)});
    const struct {
        double alpha;
        uint32_t word;
    } cases[] = {{-1, 0x00ABCDEFu}, {0, 0x00ABCDEFu}, {0.5, 0x7FABCDEFu}, {1, 0xFFABCDEFu}, {3, 0xFFABCDEFu}};
    uint32_t offset = 0;
    for (const auto& c : cases) {
        Do("vertex_color", {Real(b), Real(0xABCDEF), Real(c.alpha)});
        EXPECT_EQ(At<uint32_t>(int32_t(b), offset), c.word) << c.alpha;
        offset += 4;
    }
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(VertexBufferBuiltinsTest, FastWritersAppendInCallOrderWithoutAWord)
{
    const int32_t format = Format(kPositionColour);
    // The switch affects builtins called after it, so it is turned off before the checks that
    // follow.
    VertexBuffer_UseFastWriters(true);
    const double b = Number("vertex_create_buffer");
    Do("vertex_begin", {Real(b), Real(format)});
    // The colour is written first on purpose: a fast writer stores at the current write position
    // instead of the element's format offset.
    Do("vertex_colour", {Real(b), Real(0x0000FF), Real(1)});
    Do("vertex_position", {Real(b), Real(3), Real(4)});
    Do("vertex_position", {Real(99), Real(3), Real(4)});  // no buffer: dropped
    // Twelve bytes were appended, one stride, so vertex_end sees a whole vertex and the count is
    // 1.
    Do("vertex_end", {Real(b)});
    VertexBuffer_UseFastWriters(false);
    // No report and no console line: the fast path neither checks the buffer index nor warns about
    // order.
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(Number("vertex_get_number", {Real(b)}), 1);
    // Colour 0x0000FF with alpha 1 packs to 0xFF0000FF at offset 0, the position's slot in the
    // format.
    EXPECT_EQ(At<uint32_t>(int32_t(b), 0), 0xFF0000FFu);  // where the format wants the position
    EXPECT_EQ(At<float>(int32_t(b), 4), 3.0f);
    EXPECT_EQ(At<float>(int32_t(b), 8), 4.0f);

    // The checked writers are back.
    Do("vertex_position", {Real(99), Real(3), Real(4)});
    EXPECT_TRUE(calls.OnlyReport("Illegal vertex buffer specified.", true));
}

TEST_F(VertexBufferBuiltinsTest, BlockSizesAndTheirGrowth)
{
    const int32_t format = Format({{VertexType_Float3, VertexUsage_Position}});  // stride 12
    // A buffer made without a size starts with a 32768-byte block.
    EXPECT_EQ(Number("vertex_get_buffer_size", {Real(Number("vertex_create_buffer"))}), 32768);
    // Asking for 10 bytes gives a 256-byte block, as the next check shows.
    const double b = Number("vertex_create_buffer_ext", {Real(10)});
    EXPECT_EQ(Number("vertex_get_buffer_size", {Real(b)}), 256);
    Do("vertex_begin", {Real(b), Real(format)});
    // 21 vertices of 12 bytes end at byte 252, within the 256-byte block.
    for (int i = 0; i < 21; ++i)  // 252 bytes: still fits
        Do("vertex_position_3d", {Real(b), Real(i), Real(0), Real(0)});
    EXPECT_EQ(Number("vertex_get_buffer_size", {Real(b)}), 256);
    // The 22nd vertex would end at 264, past 256, so the block grows to 396 bytes.
    Do("vertex_position_3d", {Real(b), Real(21), Real(0), Real(0)});
    EXPECT_EQ(Number("vertex_get_buffer_size", {Real(b)}), 256 + 128 + 12);
    // The new vertex lands at 21 * 12 = 252, and the data from before the growth is still
    // readable.
    EXPECT_EQ(At<float>(int32_t(b), 21 * 12), 21.0f);
    EXPECT_EQ(At<float>(int32_t(b), 20 * 12), 20.0f);  // kept across the move
    EXPECT_TRUE(calls.reports.empty());

    // Deleting frees the slot for the next buffer.
    EXPECT_EQ(Number("vertex_delete_buffer", {Real(b)}), -1);
    EXPECT_EQ(Number("vertex_create_buffer"), b);
}

// A fixed byte buffer holding bytes 0, 1, 2 ... of `size`; its index.
int32_t CountingBuffer(int64_t size, int32_t kind)
{
    // The final 1 is passed to Buffer_Create unchanged; the buffer is filled with i modulo 256,
    // because each byte is stored as uint8_t.
    const int32_t index = Buffer_Create(size, kind, 1);
    IBuffer* buffer = Buffer_GetByIndex(index);
    for (int64_t i = 0; i < size; ++i)
        buffer->data[i] = uint8_t(i);
    // The used size is set to the full size, because the from-buffer builtins copy the written
    // part, which is marked by usedSize.
    buffer->usedSize = size;
    return index;
}

TEST_F(VertexBufferBuiltinsTest, BuffersFromByteBuffersCheckSizesAndOffsets)
{
    // Float1 plus colour gives an 8-byte stride, so the 50-byte buffer holds 6 whole vertices and
    // a 2-byte remainder.
    const int32_t format = Format({{VertexType_Float1, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}});
    const int32_t fixed = CountingBuffer(50, BUFFER_KIND_FIXED);
    const int32_t wrap = CountingBuffer(16, BUFFER_KIND_WRAP);

    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } refused[] = {
        {"vertex_create_buffer_from_buffer", {Real(fixed)}, "vertex_create_buffer_from_buffer: Illegal argument count"},
        {"vertex_create_buffer_from_buffer", {Real(99), Real(format)},
         "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer", {Real(fixed), Real(12345)},
         "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer_ext", {Real(fixed), Real(format), Real(0)},
         "vertex_create_buffer_from_buffer_ext: Illegal argument count"},
        {"vertex_create_buffer_from_buffer_ext", {Real(99), Real(format), Real(0), Real(1)},
         "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer_ext", {Real(fixed), Real(format), Real(0), Real(-1)},
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"vertex_create_buffer_from_buffer_ext", {Real(fixed), Real(format), Real(0), Real(0x7FFFFFFF)},
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
    };
    // Every refusal returns -1 and records exactly one report with its message.
    for (const auto& c : refused) {
        EXPECT_EQ(Number(c.builtin, c.args), -1) << c.message;
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }

    // The whole written part, closed and ready: 50 bytes are 6 whole vertices.
    const double whole = Number("vertex_create_buffer_from_buffer", {Real(fixed), Real(format)});
    EXPECT_EQ(Number("vertex_get_number", {Real(whole)}), 6);
    EXPECT_EQ(Number("vertex_get_buffer_size", {Real(whole)}), 256);
    EXPECT_EQ(At<uint8_t>(int32_t(whole), 49), 49);
    // The buffer comes out closed and ready, with the source format as its submit format.
    EXPECT_EQ(VertexBuffer_Get(int32_t(whole))->submitFormat, format);

    // Regions: (source, offset, vertices) -> the first and last byte copied.
    const struct {
        int32_t source;
        double offset;
        int vertices;
        uint8_t first, last;
    } regions[] = {
        {fixed, 4, 2, 4, 19},
        {fixed, -30, 1, 0, 7},     // a negative offset starts at 0
        {fixed, 1e9, 2, 49, 0},    // past the end: the last byte, then zeros
        {fixed, 45, 1, 45, 0},     // stops at the end
        {wrap, 12, 2, 12, 11},     // wraps around the end
        {wrap, -4, 1, 12, 3},      // a negative offset wraps too
    };
    // Each region asks for `vertices` * 8 bytes from the offset. For example, wrap from 12 with 2
    // vertices copies 16 bytes: 12 to 15, then 0 to 11, so the last byte is 11; -4 on the 16-byte
    // wrap buffer starts at 12.
    for (const auto& r : regions) {
        const double id =
            Number("vertex_create_buffer_from_buffer_ext", {Real(r.source), Real(format), Real(r.offset), Real(r.vertices)});
        ASSERT_GE(id, 0) << r.offset;
        EXPECT_EQ(Number("vertex_get_number", {Real(id)}), r.vertices);
        // These buffers are sized to exactly the bytes copied, unlike the 256-byte block from the
        // whole-buffer builtin.
        EXPECT_EQ(Number("vertex_get_buffer_size", {Real(id)}), 8 * r.vertices);
        EXPECT_EQ(At<uint8_t>(int32_t(id), 0), r.first) << r.offset;
        EXPECT_EQ(At<uint8_t>(int32_t(id), uint32_t(8 * r.vertices - 1)), r.last) << r.offset;
    }
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(VertexBufferBuiltinsTest, ByteBuffersCopiedFromAVertexBufferTakeWholeVertices)
{
    const int32_t format = Format({{VertexType_Float1, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}});
    // The 24 counting bytes make a 3-vertex buffer, with vertices at 0, 8 and 16.
    const int32_t source = CountingBuffer(24, BUFFER_KIND_FIXED);  // three vertices of 8 bytes
    const double vb = Number("vertex_create_buffer_from_buffer", {Real(source), Real(format)});
    const double empty = Number("vertex_create_buffer");
    const int32_t destination = CountingBuffer(12, BUFFER_KIND_FIXED);
    // Copies out a byte buffer's used bytes; an index with no bytes gives an empty vector, so a
    // refused create compares as empty.
    const auto bytesOf = [](double index) {
        uint32_t used = 0;
        const uint8_t* bytes = Buffer_Bytes(int32_t(index), &used);
        return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + used) : std::vector<uint8_t>{};
    };
    // Bytes from..to-1, the same pattern that CountingBuffer wrote.
    const auto counting = [](int from, int to) {
        std::vector<uint8_t> v;
        for (int i = from; i < to; ++i)
            v.push_back(uint8_t(i));
        return v;
    };

    // The whole vertex buffer is copied into a growing byte buffer: all 24 bytes.
    EXPECT_EQ(bytesOf(Number("buffer_create_from_vertex_buffer", {Real(vb), Real(BUFFER_KIND_GROW), Real(1)})),
              counting(0, 24));
    // From vertex 1, five asked, two there.
    EXPECT_EQ(bytesOf(Number("buffer_create_from_vertex_buffer_ext",
                             {Real(vb), Real(BUFFER_KIND_FIXED), Real(1), Real(1), Real(5)})),
              counting(8, 24));
    // Vertex 2 (bytes 16 to 23) is written at offset 4 of the 12-byte destination, giving 0, 1, 2,
    // 3 and then 16 to 23; the used size stays 12.
    Do("buffer_copy_from_vertex_buffer", {Real(vb), Real(2), Real(1), Real(destination), Real(4)});
    std::vector<uint8_t> copied = counting(0, 4);
    const std::vector<uint8_t> last = counting(16, 24);
    copied.insert(copied.end(), last.begin(), last.end());
    EXPECT_EQ(bytesOf(destination), copied);
    EXPECT_TRUE(calls.reports.empty());

    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } refused[] = {
        {"buffer_create_from_vertex_buffer", {Real(99), Real(1), Real(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer", {Real(empty), Real(1), Real(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {Real(vb), Real(1), Real(0)},
         "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {Real(vb), Real(1), Real(1025), Real(0), Real(1)},
         "buffer_create_from_vertex_buffer_ext: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {Real(vb), Real(1), Real(1), Real(0), Real(0)},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {Real(vb), Real(1), Real(1), Real(3), Real(1)},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {Real(99), Real(0), Real(1), Real(destination), Real(0)},
         "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
        {"buffer_copy_from_vertex_buffer", {Real(empty), Real(0), Real(1), Real(destination), Real(0)},
         "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {Real(vb), Real(-1), Real(1), Real(destination), Real(0)},
         "buffer_copy_from_vertex_buffer: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {Real(vb), Real(0), Real(1), Real(99), Real(0)},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    // The copy builtin's return value is not compared; only the two create builtins must answer
    // -1.
    for (const auto& c : refused) {
        const double answer = Number(c.builtin, c.args);
        if (std::string(c.builtin) != "buffer_copy_from_vertex_buffer") {
            EXPECT_EQ(answer, -1) << c.message;
        }
        // Unlike the vertex builtin cases, these are checked with false as OnlyReport's second
        // argument.
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.message;
    }
    // No refused copy wrote into the destination: it still holds the bytes from the successful
    // copy.
    EXPECT_EQ(bytesOf(destination), copied);
}

TEST_F(VertexBufferBuiltinsTest, LongListsReachTheBatchInChunksAndLongStripsDrawNothing)
{
    // Draws made while the scope lives are recorded with their vertex bytes.
    RecordingDeviceScope scope;
    const int32_t format = Format({{VertexType_Float3, VertexUsage_Position},
                                   {VertexType_Colour, VertexUsage_Colour},
                                   {VertexType_Float3, VertexUsage_Normal},
                                   {VertexType_Float2, VertexUsage_TexCoord}});  // stride 36
    // 12 + 4 + 12 + 8 gives a stride of 36, so 20000 vertices take 720000 bytes.
    constexpr uint32_t kVertices = 20000, kBytes = kVertices * 36;
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(kBytes, __FILE__, __LINE__, false));
    for (uint32_t i = 0; i < kBytes; ++i)
        bytes[i] = uint8_t(i * 7);
    const int32_t source = Buffer_CreateFromMemory(bytes, kBytes, true);
    const double b = Number("vertex_create_buffer_from_buffer", {Real(source), Real(format)});
    ASSERT_EQ(Number("vertex_get_number", {Real(b)}), kVertices);

    // Only the number of reservations is compared. The listed sizes show the split: 16383 is 5461
    // whole triangles and 16384 is 8192 whole lines, and each pair adds up to 20000.
    const struct {
        int primitive;
        std::vector<uint64_t> reservations;
    } cases[] = {
        {Primitive_TriangleList, {16383, 3617}},
        {Primitive_LineList, {16384, 3616}},
        {Primitive_TriangleStrip, {}},
        {Primitive_TriangleFan, {}},
    };
    for (const auto& c : cases) {
        // Draws from the previous case are cleared, and the reservation counter is sampled, so
        // only this submit's reservations are counted.
        scope.device.Forget();
        const uint64_t reservesBefore = g_VertexBatch.reserveCalls;
        Do("vertex_submit", {Real(b), Real(c.primitive), Real(-1)});
        // Flushing pushes any vertices still held in the batch to the device before the draws are
        // read.
        VertexBatchFlush();
        EXPECT_EQ(g_VertexBatch.reserveCalls - reservesBefore, c.reservations.size()) << c.primitive;
        std::vector<uint8_t> drawn;
        for (const RecordingDevice::Draw& d : scope.device.draws)
            drawn.insert(drawn.end(), d.bytes.begin(), d.bytes.end());
        if (c.reservations.empty()) {
            EXPECT_TRUE(drawn.empty()) << c.primitive;
            continue;
        }
        // The chunks' bytes, joined in draw order, must equal the whole buffer exactly.
        ASSERT_EQ(drawn.size(), size_t(kBytes)) << c.primitive;
        EXPECT_EQ(std::memcmp(drawn.data(), VertexBuffer_Get(int32_t(b))->data, kBytes), 0) << c.primitive;
    }
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(VertexBufferBuiltinsTest, WithoutAUserShaderAFormatNeedsPositionAndColour)
{
    RecordingDeviceScope scope;
    // Position only, with no colour element; -1 as the last submit argument.
    const int32_t format = Format({{VertexType_Float2, VertexUsage_Position}});
    const double b = Number("vertex_create_buffer");
    Do("vertex_begin", {Real(b), Real(format)});
    Do("vertex_position", {Real(b), Real(1), Real(2)});
    Do("vertex_end", {Real(b)});
    Do("vertex_submit", {Real(b), Real(Primitive_PointList), Real(-1)});
    EXPECT_TRUE(calls.OnlyReport("vertex_submit: vertex format not supported by fixed function emulation (at a "
                                 "minimum you need position and colour)",
                                 true));
    // After the refused submit, a flush still produces no draw.
    VertexBatchFlush();
    EXPECT_TRUE(scope.device.draws.empty());
}

}  // namespace
