// Script built-ins over the vertex buffers. Misuse is a fatal error naming
// the built-in: the code that made it stops there and the run ends; a
// refused call changes nothing.

#include "runner/functions/VertexBufferBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/support/BufferManager.h"
#include "runner/support/BuiltinArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vertex_buffer_builtins {
namespace {

using Args = RValue*;

// Every refusal ends the run the same way, at once: the code after a
// misused call must not go on drawing from a buffer it never built.
void Fatal(const char* message) { Error_Raise("%s", message); }

// The element writers, in the order of `kWriters`.
enum Writer : int {
    // Each enumerator is the index of its row in kWriters and the template argument of F_Checked
    // and F_Fast. Inserting one shifts every later row, so the table, the switch in Store and
    // kSwitched must change together.
    W_Position,
    W_Position3D,
    W_Colour,
    // Shares its store case and its warning name with W_Colour. Only the registered script name
    // differs.
    W_Color,
    W_Argb,
    W_TexCoord,
    W_Normal,
    W_Float1,
    W_Float2,
    W_Float3,
    W_Float4,
    W_UByte4,
};

// argc counts the buffer id as argument 0 plus the written values, so vertex_float3 takes 4.
struct WriterInfo {
    const char* name;
    const char* warnName;  // in the out-of-order warning
    int32_t argc;
    int32_t usage;  // 0: any usage
    // Compared with each format element's type by CheckedElement.
    int32_t type;
    uint32_t size;  // bytes the fast writer appends
};

// Rows are indexed by Writer. Usage 0 rows match on type alone, so vertex_float2 can fill a
// position element whose type is Float2.
constexpr WriterInfo kWriters[] = {
    {"vertex_position", "vertex_position", 3, VertexUsage_Position, VertexType_Float2, 8},
    {"vertex_position_3d", "vertex_position_3d", 4, VertexUsage_Position, VertexType_Float3, 12},
    {"vertex_colour", "vertex_colour", 3, VertexUsage_Colour, VertexType_Colour, 4},
    {"vertex_color", "vertex_colour", 3, VertexUsage_Colour, VertexType_Colour, 4},
    {"vertex_argb", "vertex_argb", 2, VertexUsage_Colour, VertexType_Colour, 4},
    {"vertex_texcoord", "vertex_texcoord", 3, VertexUsage_TexCoord, VertexType_Float2, 8},
    {"vertex_normal", "vertex_normal", 4, VertexUsage_Normal, VertexType_Float3, 12},
    {"vertex_float1", "vertex_float1", 2, 0, VertexType_Float1, 4},
    {"vertex_float2", "vertex_float2", 3, 0, VertexType_Float2, 8},
    {"vertex_float3", "vertex_float3", 4, 0, VertexType_Float3, 12},
    {"vertex_float4", "vertex_float4", 5, 0, VertexType_Float4, 16},
    {"vertex_ubyte4", "vertex_ubyte4", 5, 0, VertexType_UByte4, 4},
};

// Arguments 1 to count are converted to float and stored 4 bytes apart. memcpy puts no alignment
// demand on the destination.
void StoreFloats(uint8_t* destination, const RValue* args, int count)
{
    for (int i = 0; i < count; ++i) {
        const float value = VXGF(args, 1 + i);
        std::memcpy(destination + 4 * i, &value, 4);
    }
}

void StoreWord(uint8_t* destination, uint32_t word) { std::memcpy(destination, &word, 4); }

// The colour word of a colour and an alpha: the alpha byte is alpha x 255
// truncated and clamped to 0..255.
uint32_t ColourWord(uint32_t colour, float alpha)
{
    // Alpha 0.5 gives 127.5, truncated to 127 (0x7F), so colour 0x0000FF becomes 0x7F0000FF. Alpha
    // 2 clamps to 255, and a negative alpha clamps to 0.
    const float scaled = alpha * 255.0f;
    // NaN passes through std::clamp unchanged and cannot be converted to an integer, so it is
    // mapped to 0 first.
    const uint32_t byte = std::isnan(scaled) ? 0u : uint32_t(std::clamp(std::trunc(scaled), 0.0f, 255.0f));
    // Only the low 24 bits of the colour are kept. The alpha byte replaces whatever the top byte
    // held.
    return (colour & 0xFFFFFFu) | (byte << 24);
}

// Writes the writer's values (arguments 1 onwards) at `destination`.
void Store(uint8_t* destination, int writer, const RValue* args)
{
    // Writers of equal width share a case. For each writer the bytes stored here equal its size in
    // kWriters, which the fast path relies on to advance writeOffset.
    switch (writer) {
    case W_Position: case W_TexCoord: case W_Float2: StoreFloats(destination, args, 2); break;
    case W_Position3D: case W_Normal: case W_Float3: StoreFloats(destination, args, 3); break;
    case W_Float1: StoreFloats(destination, args, 1); break;
    case W_Float4: StoreFloats(destination, args, 4); break;
    case W_Colour: case W_Color: StoreWord(destination, ColourWord(VXGU32(args, 1), VXGF(args, 2))); break;
    // The word is stored as given, alpha in the top byte, with no clamping.
    case W_Argb: StoreWord(destination, VXGU32(args, 1)); break;
    case W_UByte4:
        for (int i = 0; i < 4; ++i)
            destination[i] = uint8_t(VXGU32(args, 1 + i));
        break;
    default: break;
    }
}

void Fail(const char* message)
{
    char text[160];
    // A message longer than the space left after the prefix is cut to fit 160 bytes.
    std::snprintf(text, sizeof text, "VERTEX BUILDER: %s", message);
    Fatal(text);
}

// The checks of a checked writer and the element it fills: the place of the
// element in the current vertex, or null after a report. The element is
// counted as written; a vertex whose every element is written is complete.
uint8_t* CheckedElement(RValue& result, int argc, const RValue* args, const WriterInfo& writer)
{
    // The result is 0 on every path, success included.
    Builtin_SetNumber(result, 0);
    if (argc != writer.argc) {
        Fail("Illegal argument count");
        return nullptr;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VXGI32(args, 0));
    // A frozen buffer is refused with the same message as a missing id.
    if (buffer == nullptr || buffer->frozen) {
        Fail("Illegal vertex buffer specified.");
        return nullptr;
    }
    // -1 means no build is open. CloseAsFilled also sets it, so filled-from-buffer results refuse
    // writers too.
    if (buffer->buildingFormat == -1) {
        Fail("Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    const VertexFormat* format = VertexFormat_Find(buffer->buildingFormat);
    if (format == nullptr) {
        Fail("vertex format invalid\n\n");
        return nullptr;
    }
    // Space for a whole vertex is reserved only when a new vertex starts (mask 0), so later
    // elements of that vertex land inside it. A failed reserve returns null with no Fail from this
    // function.
    if (buffer->mask == 0 && !VertexBuffer_Reserve(*buffer, uint64_t(buffer->writeOffset) + format->stride, format->stride))
        return nullptr;
    const VertexElement* element = nullptr;
    bool kindFound = false;
    // Takes the first matching element not yet written in this vertex, so a format with two Float2
    // elements gets them on successive calls. If every match is already written, kindFound selects
    // the message.
    for (const VertexElement& e : format->elements) {
        if (e.type != writer.type || (writer.usage != 0 && e.usage != writer.usage))
            continue;
        kindFound = true;
        if ((buffer->mask & e.bit) == 0) {
            element = &e;
            break;
        }
    }
    if (element == nullptr) {
        Fail(kindFound ? "element already written, must write the whole vertex first\n\n"
                       : "Vertex format does not contain selected type.\n\n");
        return nullptr;
    }
    buffer->mask |= element->bit;
    // Only writers with a fixed usage warn. Each lower bit still clear prints its own line, so
    // writing element bit 4 while bits 1 and 2 are clear prints two warnings. bit != 0 ends the
    // loop if the shift runs out of bits.
    if (writer.usage != 0)
        for (uint32_t bit = 1; bit != 0 && bit < element->bit; bit <<= 1)
            if ((buffer->mask & bit) == 0)
                MainConsole->Output("warning - %s - vertex buffer is being filled out of order, should be filled in "
                                    "same order as format declaration\n",
                                    writer.warnName);
    // Taken before the vertex is completed, because completing moves writeOffset on to the next
    // vertex.
    uint8_t* destination = buffer->data + buffer->writeOffset + element->offset;
    // When every format bit is set the vertex is complete. mask returns to 0 so the next write
    // reserves a fresh vertex, and writeOffset moves one stride.
    if (buffer->mask == format->bits) {
        buffer->mask = 0;
        ++buffer->vertexCount;
        buffer->writeOffset += format->stride;
    }
    return destination;
}

// The fast writer's place for an element of `size` bytes: the end of what
// was written, whatever the format declares there. A buffer that is not
// being built takes nothing.
uint8_t* FastElement(const RValue* args, uint32_t size)
{
    VertexBuffer* buffer = VertexBuffer_Get(VXGI32(args, 0));
    // Refusals here are silent: no report and no result change.
    if (buffer == nullptr || buffer->frozen || buffer->buildingFormat == -1)
        return nullptr;
    const VertexFormat* format = VertexFormat_Find(buffer->buildingFormat);
    // With no format record, the element's own size serves as the stride.
    const uint32_t stride = format != nullptr ? format->stride : size;
    // Reserves on every element, enough for one stride or the element size if larger, not once per
    // vertex.
    if (!VertexBuffer_Reserve(*buffer, uint64_t(buffer->writeOffset) + std::max(stride, size), stride))
        return nullptr;
    uint8_t* destination = buffer->data + buffer->writeOffset;
    // The element goes at writeOffset whatever the format declares there. writeOffset grows by the
    // element size, so vertex layout comes only from the sizes written.
    buffer->writeOffset += size;
    // Counts elements, not bytes. With elementsPerVertex 3, every third fast write completes a
    // vertex.
    if (++buffer->elementIndex >= buffer->elementsPerVertex) {
        ++buffer->vertexCount;
        buffer->elementIndex = 0;
    }
    return destination;
}

// One instantiation per writer. W selects both the kWriters row and the Store case.
template <int W>
void F_Checked(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // Store runs only when CheckedElement returned a place, so nothing is written after a Fail.
    if (uint8_t* destination = CheckedElement(result, argc, args, kWriters[W]))
        Store(destination, W, args);
}

template <int W>
void F_Fast(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    // 5 matches the largest argc in kWriters (vertex_float4 and vertex_ubyte4).
    BuiltinArgs<5> a(argc, args);
    if (uint8_t* destination = FastElement(a.values, kWriters[W].size))
        Store(destination, W, a.values);
}

void F_VertexCreateBuffer(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    // -1 stays the result when the argument count is wrong.
    Builtin_SetNumber(result, -1);
    if (argc != 0) {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    Builtin_SetNumber(result, VertexBuffer_Create(VertexBuffer_DefaultBytes));
}

void F_VertexCreateBufferExt(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    // Requested sizes below VertexBuffer_SmallestBytes are raised to it.
    const int32_t id = VertexBuffer_Create(std::max(VXGU32(a.values, 0), VertexBuffer_SmallestBytes));
    // The negative id is still returned after the fatal report.
    if (id < 0)
        Fatal("vertex_create_buffer_ext: could not create vertex buffer");
    Builtin_SetNumber(result, id);
}

void F_VertexDeleteBuffer(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    if (argc != 1) {
        Fatal("vertex_delete_buffer: Illegal argument count");
        return;
    }
    if (!VertexBuffer_Delete(int32_t(VXGU32(args, 0))))
        Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
}

void F_VertexBegin(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<2> a(argc, args);
    // Checks on the buffer and format are left to VertexBuffer_Begin.
    VertexBuffer_Begin(VXGI32(a.values, 0), VXGI32(a.values, 1));
}

void F_VertexEnd(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    BuiltinArgs<1> a(argc, args);
    VertexBuffer_End(VXGI32(a.values, 0));
}

void F_VertexFreeze(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    if (argc != 1) {
        Fatal("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VXGI32(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // A buffer still being built cannot be frozen, so vertex_end must come first.
    if (buffer->buildingFormat != -1) {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    VertexBuffer_Freeze(*buffer);
}

void F_VertexFreezeFast(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    BuiltinArgs<1> a(argc, args);
    // No state checks: a frozen or still-building buffer goes straight to VertexBuffer_Freeze.
    if (VertexBuffer* buffer = VertexBuffer_Get(VXGI32(a.values, 0)))
        VertexBuffer_Freeze(*buffer);
}

void F_VertexSubmit(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    if (argc != 3) {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VXGI32(args, 0));
    if (buffer == nullptr) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // CloseAsFilled sets submitFormat. -1 means there is no closed build to draw.
    if (buffer->submitFormat == -1) {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    const int32_t primitive = VXGI32(args, 1);
    // A frozen buffer accepts primitives up to TriangleStrip, an unfrozen one only up to
    // TriangleFan.
    const int32_t last = buffer->frozen ? Primitive_TriangleStrip : Primitive_TriangleFan;
    if (primitive < Primitive_PointList || primitive > last) {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    VertexBuffer_Submit(*buffer, primitive, VXGPtrOrNumber(args, 2));
}

// Without the checks of the checked form; a buffer that has nothing to
// submit, or a primitive outside 1..6, still draws nothing.
void F_VertexSubmitFast(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    BuiltinArgs<3> a(argc, args);
    VertexBuffer* buffer = VertexBuffer_Get(VXGI32(a.values, 0));
    const int32_t primitive = VXGI32(a.values, 1);
    // The upper bound is TriangleFan whether or not the buffer is frozen, and every refusal is
    // silent.
    if (buffer != nullptr && buffer->submitFormat != -1 && primitive >= Primitive_PointList &&
        primitive <= Primitive_TriangleFan)
        VertexBuffer_Submit(*buffer, primitive, VXGPtrOrNumber(a.values, 2));
}

void F_VertexGetNumber(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0);
    if (argc != 1) {
        Fatal("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* buffer = VertexBuffer_Get(VXGI32(args, 0));
    if (buffer == nullptr) {
        Fatal("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // Counts only completed vertices; a vertex still being written is not included.
    Builtin_SetNumber(result, buffer->vertexCount);
}

void F_VertexGetBufferSize(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    BuiltinArgs<1> a(argc, args);
    const VertexBuffer* buffer = VertexBuffer_Get(VXGI32(a.values, 0));
    if (buffer == nullptr) {
        // Raised directly rather than through Fatal, so the message does not name the built-in.
        Error_Raise("Vertex Buffer index is out of range");
        return;
    }
    // Reports capacity, not writeOffset.
    Builtin_SetNumber(result, buffer->capacity);
}

// A closed buffer ready to submit, holding `bytes` written bytes of
// `vertexCount` vertices of the format.
void CloseAsFilled(VertexBuffer& buffer, int32_t format, const VertexFormat& record, uint32_t bytes,
                   uint32_t vertexCount)
{
    // buildingFormat -1 makes the writers refuse the buffer, and submitFormat makes vertex_submit
    // accept it.
    buffer.buildingFormat = -1;
    buffer.submitFormat = format;
    buffer.writeOffset = bytes;
    buffer.vertexCount = vertexCount;
    buffer.elementIndex = 0;
    buffer.elementsPerVertex = uint32_t(record.elements.size());
    buffer.mask = 0;
}

// The byte buffer and format of the two "from buffer" built-ins; false
// after a report naming `name`.
bool FindSources(const char* name, const RValue* args, IBuffer** source, const VertexFormat** format)
{
    char text[160];
    *source = Buffer_GetByIndex(VXGI32(args, 0));
    if (*source == nullptr) {
        std::snprintf(text, sizeof text, "%s: specified buffer doesn't exists", name);
        Fatal(text);
        return false;
    }
    *format = VertexFormat_Find(VXGI32(args, 1));
    if (*format == nullptr) {
        std::snprintf(text, sizeof text, "%s: specified vertex format doesn't exist", name);
        Fatal(text);
        return false;
    }
    return true;
}

void CannotCreate(const char* name)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: could not create vertex buffer", name);
    Fatal(text);
}

void F_VertexCreateBufferFromBuffer(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    static const char kName[] = "vertex_create_buffer_from_buffer";
    Builtin_SetNumber(result, -1);
    if (argc != 2) {
        Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
        return;
    }
    IBuffer* source = nullptr;
    const VertexFormat* format = nullptr;
    if (!FindSources(kName, args, &source, &format))
        return;
    // A source with no data counts as empty, and usedSize is clamped into 0..size. A usedSize of
    // 700 in a 512-byte buffer copies 512.
    const int64_t used = std::clamp<int64_t>(source->data != nullptr ? source->usedSize : 0, 0, source->size);
    // Checked before used is narrowed to uint32_t for the create call.
    if (used > int64_t(VertexBuffer_MaxBytes)) {
        CannotCreate(kName);
        return;
    }
    // The buffer is at least SmallestBytes, so an empty source still yields a buffer with zero
    // vertices.
    const int32_t id = VertexBuffer_Create(std::max(uint32_t(used), VertexBuffer_SmallestBytes));
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) {
        CannotCreate(kName);
        return;
    }
    if (used > 0)
        std::memcpy(buffer->data, source->data, size_t(used));
    // Only whole vertices count: 100 bytes at stride 24 gives 4 vertices, and the last 4 bytes are
    // copied but not counted. A zero stride gives 0.
    const uint32_t vertices = format->stride > 0 ? uint32_t(used) / format->stride : 0;
    CloseAsFilled(*buffer, format->id, *format, uint32_t(used), vertices);
    Builtin_SetNumber(result, id);
}

// Copies `count` bytes of the byte buffer from `offset` to `out`: a wrap
// buffer wraps the offset and the copy around its end; any other buffer
// clamps the offset into itself and stops at its end (the rest stays 0).
void CopyRegion(const IBuffer& source, int64_t offset, uint8_t* out, uint64_t count)
{
    const int64_t size = source.size;
    if (source.data == nullptr || size <= 0 || count == 0)
        return;
    if (source.kind == BUFFER_KIND_WRAP) {
        // The double modulo maps any offset into 0..size-1: offset -3 with size 10 starts at 7.
        int64_t at = ((offset % size) + size) % size;
        for (uint64_t done = 0; done < count;) {
            // Each piece runs to the source's end or the remaining count, and later pieces restart
            // at 0. Size 10, start 7 and count 25 copy pieces of 3, 10, 10 and 2.
            const uint64_t piece = std::min<uint64_t>(count - done, uint64_t(size - at));
            std::memcpy(out + done, source.data + at, size_t(piece));
            done += piece;
            at = 0;
        }
        return;
    }
    // Out-of-range offsets are clamped: offset 50 in a 10-byte buffer reads only byte 9.
    const int64_t at = std::clamp<int64_t>(offset, 0, size - 1);
    std::memcpy(out, source.data + at, size_t(std::min<uint64_t>(count, uint64_t(size - at))));
}

void F_VertexCreateBufferFromBufferExt(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    static const char kName[] = "vertex_create_buffer_from_buffer_ext";
    Builtin_SetNumber(result, -1);
    if (argc != 4) {
        Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
        return;
    }
    IBuffer* source = nullptr;
    const VertexFormat* format = nullptr;
    if (!FindSources(kName, args, &source, &format))
        return;
    const int64_t offset = VXGInt64(args, 2);
    const int32_t vertices = VXGI32(args, 3);
    // Computed in 64 bits so stride times vertices cannot wrap before the max check: stride 32 and
    // 1000 vertices give 32000 bytes.
    const uint64_t size = uint64_t(format->stride) * uint64_t(vertices < 0 ? 0 : vertices);
    if (vertices < 0 || size > VertexBuffer_MaxBytes) {
        CannotCreate(kName);
        return;
    }
    // The buffer is exactly size bytes with no SmallestBytes floor, so 0 vertices asks for a
    // 0-byte buffer.
    const int32_t id = VertexBuffer_Create(uint32_t(size));
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) {
        CannotCreate(kName);
        return;
    }
    CopyRegion(*source, offset, buffer->data, size);
    // The vertex count is the requested one, however much the copy could fill from the source.
    CloseAsFilled(*buffer, format->id, *format, uint32_t(size), uint32_t(vertices));
    Builtin_SetNumber(result, id);
}

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Built-ins with a single version: registered once and never swapped by
// VertexBuffer_UseFastWriters.
const Row kRows[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
    {"vertex_begin", F_VertexBegin, 2},
    {"vertex_end", F_VertexEnd, 1},
    {"vertex_get_number", F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
};

// The built-ins with a checked and a fast version; the checked one is
// registered.
struct Switched {
    const char* name;
    int32_t argc;
    BuiltinFunctionPtr checked;
    BuiltinFunctionPtr fast;
};

// An element writer's row, named and counted by its entry in `kWriters`.
template <int W>
constexpr Switched WriterRow()
{
    // Name and argc come from kWriters, so a writer's registered argc and the argc that
    // CheckedElement tests cannot disagree.
    return {kWriters[W].name, kWriters[W].argc, F_Checked<W>, F_Fast<W>};
}

const Switched kSwitched[] = {
    WriterRow<W_Position>(),
    WriterRow<W_Position3D>(),
    WriterRow<W_Colour>(),
    WriterRow<W_Color>(),
    WriterRow<W_Argb>(),
    WriterRow<W_TexCoord>(),
    WriterRow<W_Normal>(),
    WriterRow<W_Float1>(),
    WriterRow<W_Float2>(),
    WriterRow<W_Float3>(),
    WriterRow<W_Float4>(),
    WriterRow<W_UByte4>(),
    {"vertex_submit", 3, F_VertexSubmit, F_VertexSubmitFast},
    {"vertex_freeze", 1, F_VertexFreeze, F_VertexFreezeFast},
};

}  // namespace
}  // namespace vertex_buffer_builtins

void VertexBuffer_RegisterBuiltins()
{
    for (const vertex_buffer_builtins::Row& row : vertex_buffer_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
    for (const vertex_buffer_builtins::Switched& s : vertex_buffer_builtins::kSwitched)
        Function_Register(s.name, s.checked, s.argc);
}

void VertexBuffer_UseFastWriters(bool on)
{
    // Every switched built-in is swapped together, submit and freeze included. Passing false
    // restores the checked forms.
    for (const vertex_buffer_builtins::Switched& s : vertex_buffer_builtins::kSwitched)
        Function_Replace(s.name, on ? s.fast : s.checked);
}
