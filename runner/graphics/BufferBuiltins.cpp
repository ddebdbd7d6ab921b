// The buffer_* built-ins. Most set their default result, then check the
// buffer index: a bad one raises the fatal "Illegal Buffer Index %d" (the
// built-in keeps its default when the report returns).
#include "runner/graphics/BufferBuiltins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/BuiltinTable.h"
#include "runner/support/AsyncSaveLoad.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/graphics/BufferSurface.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/support/BufferManager.h"

namespace {


IBuffer* BufferArgument(const RValue* args, int index)
{
    // The index is read from argument `index`. For a bad index the report is raised and null is
    // still returned, so every caller checks the pointer.
    const int32_t id = VXGI32(args, index);
    IBuffer* buffer = Buffer_GetByIndex(id);
    if (buffer == nullptr)
        Error_Raise("Illegal Buffer Index %d", id);
    return buffer;
}

// Index arguments of the query built-ins count only as these kinds.
bool IsIndexKind(const RValue* value)
{
    // Any other kind is treated as naming no buffer.
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

IBuffer* QueriedBuffer(const RValue* args)
{
    // Unlike BufferArgument, this raises no report. buffer_exists, buffer_get_type and
    // buffer_get_alignment therefore answer false or -1 for any bad argument.
    return IsIndexKind(&args[0]) ? Buffer_GetByIndex(VXGI32(args, 0)) : nullptr;
}

void F_BufferCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // -1 stays the result when either check fails. A size of 0 passes.
    Builtin_SetNumber(result, -1);
    const int32_t size = VXGI32(a.values, 0);
    const int32_t kind = VXGI32(a.values, 1);
    const int32_t alignment = VXGI32(a.values, 2);
    if (size < 0) {
        Error_Raise("buffer_create: Illegal size %d", size);
        return;
    }
    // Only alignments from 1 to 1024 are accepted, so 0 or 2048 is refused.
    if (alignment < 1 || alignment > 1024) {
        Error_Raise("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    Builtin_SetNumber(result, Buffer_Create(size, kind, alignment));
}

void F_BufferDelete(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const int32_t id = VXGI32(a.values, 0);
    IBuffer* buffer = Buffer_GetByIndex(id);
    // A bad index is ignored here without any report, unlike most built-ins in this file.
    if (buffer == nullptr)
        return;
    // A buffer that others still reference is kept, and the count of those references is reported.
    if (buffer->referenceCount > 0) {
        Error_Raise("Cannot delete buffer, it's in use by %d others", buffer->referenceCount);
        return;
    }
    Buffer_Free(id);
}

void F_BufferWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    Builtin_SetNumber(result, -1);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        Builtin_SetNumber(result, buffer->Write(VXGI32(a.values, 1), a.values[2]));
}

void F_BufferRead(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    Builtin_SetNumber(result, 0);
    IBuffer* buffer = BufferArgument(a.values, 0);
    if (buffer == nullptr)
        return;
    // Only a negative return that leaves the number -3 in result is reported as a read outside the
    // buffer, and result is then set back to 0. Other failures keep whatever Read left.
    if (buffer->Read(VXGI32(a.values, 1), result) < 0 && Value_Kind(&result) == VALUE_NUMBER &&
        result.val == -3.0) {
        Error_Raise("Attempting to read from outside the buffer, returning 0");
        Builtin_SetNumber(result, 0);
    }
}

void F_BufferPoke(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<4> a(argc, raw);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Poke(VXGI32(a.values, 1), VXGI32(a.values, 2), a.values[3]);
}

void F_BufferPeek(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // The old result is released and made undefined, so a bad index yields undefined rather than a
    // number.
    Value_Release(&result);
    result.kind = VALUE_UNDEFINED;
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Peek(VXGI32(a.values, 1), VXGI32(a.values, 2), result);
}

void F_BufferSeek(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // The position returned by Seek becomes the number result. On a bad index, -1 stays.
    Builtin_SetNumber(result, -1);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        Builtin_SetNumber(result, double(buffer->Seek(VXGI32(a.values, 1), VXGI32(a.values, 2))));
}

// A failure is shown only on the console. Neither save built-in changes its result of 0.
void SaveReporting(IBuffer* buffer, const char* name, int64_t offset, int64_t size)
{
    // A save that does not reach the disk is said so: the game believes
    // its progress is kept.
    if (!buffer->Save(name, offset, size))
        MainConsole->Output("ERROR!!! :: Failed to save buffer to file: %s\n", name != nullptr ? name : "");
}

void F_BufferSave(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    Builtin_SetNumber(result, 0);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        SaveReporting(buffer, VXGS(a.values, 1), 0, -1);
}

void F_BufferSaveExt(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<4> a(argc, raw);
    Builtin_SetNumber(result, 0);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        SaveReporting(buffer, VXGS(a.values, 1), VXGI32(a.values, 2), VXGI32(a.values, 3));
}

void F_BufferLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    const char* name = VXGS(a.values, 0);
    // A fresh standard buffer is loaded first and is registered only on success. A failed load
    // deletes it, writes to the console and leaves -1.
    auto* buffer = new Buffer_Standard();
    if (buffer->Load(name, 0, -1, 0) == 0) {
        delete buffer;
        MainConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name != nullptr ? name : "");
        return;
    }
    // Buffer_Adopt gives the buffer an index, which becomes the result. This built-in never
    // deletes the buffer after that.
    Builtin_SetNumber(result, Buffer_Adopt(buffer));
}

void F_BufferLoadExt(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // This loads into an existing buffer, passing argument 2 where buffer_load passes 0 as the
    // last value. No result is set.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Load(VXGS(a.values, 1), 0, -1, VXGI32(a.values, 2));
}

void F_BufferLoadPartial(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<5> a(argc, raw);
    // Arguments 2 to 4 take the places of the 0, -1 and last value that buffer_load_ext passes.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Load(VXGS(a.values, 1), VXGI32(a.values, 2), VXGI32(a.values, 3), VXGI32(a.values, 4));
}

void F_BufferCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<5> a(argc, raw);
    Builtin_SetNumber(result, 0);
    // Argument 0 is the source and argument 3 the destination. Arguments 1 and 2 go to Copy first
    // and argument 4 goes last.
    const int32_t sourceId = VXGI32(a.values, 0), destinationId = VXGI32(a.values, 3);
    IBuffer* source = Buffer_GetByIndex(sourceId);
    if (source == nullptr) {
        Error_Raise("Illegal Source Buffer Index %d", sourceId);
        return;
    }
    IBuffer* destination = Buffer_GetByIndex(destinationId);
    if (destination == nullptr) {
        Error_Raise("Illegal Destination Buffer Index %d", destinationId);
        return;
    }
    // Copying a buffer onto itself is refused before Copy is called.
    if (source == destination) {
        Error_Raise("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(VXGI32(a.values, 1), VXGI32(a.values, 2), destination, VXGI32(a.values, 4));
}

void F_BufferExists(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Value_SetBool(&result, QueriedBuffer(a.values) != nullptr);
}

void F_BufferGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const IBuffer* buffer = QueriedBuffer(a.values);
    Builtin_SetNumber(result, buffer != nullptr ? buffer->kind : -1);
}

void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const IBuffer* buffer = QueriedBuffer(a.values);
    Builtin_SetNumber(result, buffer != nullptr ? buffer->alignment : -1);
}

void F_BufferFill(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<5> a(argc, raw);
    // Fill receives arguments 1, 4, 2 and 3 in that order, not the script order, followed by -1
    // and true.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Fill(VXGI32(a.values, 1), VXGI32(a.values, 4), VXGI32(a.values, 2), a.values[3], -1, true);
}

void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    // The result is the buffer's size field as a number.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        Builtin_SetNumber(result, double(buffer->size));
}

void F_BufferTell(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    // The result is the buffer's cursor field as a number.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        Builtin_SetNumber(result, double(buffer->cursor));
}

void F_BufferResize(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    IBuffer* buffer = BufferArgument(a.values, 0);
    if (buffer == nullptr)
        return;
    // A negative size has no sound outcome: it is refused.
    const int32_t size = VXGI32(a.values, 1);
    // Resize returns false for a size it refuses. The message goes to the console and is not
    // fatal.
    if (!buffer->Resize(size))
        MainConsole->Output("buffer_resize: Illegal size %d\n", size);
}

void F_BufferMD5(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // MD5, SHA1 and Base64 encoding set no default, so on a bad index the result is left as it
    // came in. Otherwise the call writes the result for the range given by arguments 1 and 2.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->MD5(&result, VXGI32(a.values, 1), VXGI32(a.values, 2));
}

void F_BufferSHA1(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->SHA1(&result, VXGI32(a.values, 1), VXGI32(a.values, 2));
}

void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Base64Encode(&result, VXGI32(a.values, 1), VXGI32(a.values, 2));
}

void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    // The text is decoded into a fresh standard buffer. A zero return deletes that buffer silently
    // and keeps -1.
    auto* buffer = new Buffer_Standard();
    if (buffer->Base64Decode(VXGS(a.values, 0), 0, -1) == 0) {
        delete buffer;
        return;
    }
    Builtin_SetNumber(result, Buffer_Adopt(buffer));
}

void F_BufferBase64DecodeExt(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // This decodes into an existing buffer from offset argument 2. The return is not used and no
    // result is set.
    if (IBuffer* buffer = BufferArgument(a.values, 0))
        buffer->Base64Decode(VXGS(a.values, 1), VXGI32(a.values, 2), -1);
}

void F_BufferSizeof(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    // No buffer is involved. The type code in argument 0 maps straight to its size.
    Builtin_SetNumber(result, IBuffer_TypeSize(VXGI32(a.values, 0)));
}

void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    IBuffer* buffer = BufferArgument(a.values, 0);
    if (buffer == nullptr)
        return;
    // The previous value is released first. The result then becomes a pointer to the buffer's data
    // with cleared flags. A bad index leaves the result untouched.
    Value_Release(&result);
    result.ptr = buffer->data;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

IBuffer* SurfaceBuffer(const RValue* args, int32_t* surface)
{
    IBuffer* buffer = BufferArgument(args, 0);
    if (buffer == nullptr)
        return nullptr;
    *surface = VXGI32(args, 1);
    // A missing surface raises the report and returns null.
    if (!Surface_Exists(*surface)) {
        Error_Raise("surface does not exist %d", *surface);
        return nullptr;
    }
    return buffer;
}

void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<5> a(argc, raw);
    int32_t surface = -1;
    // Arguments 2 to 4 follow the surface into Buffer_GetSurface.
    if (IBuffer* buffer = SurfaceBuffer(a.values, &surface))
        Buffer_GetSurface(buffer, surface, VXGI32(a.values, 2), VXGI32(a.values, 3), VXGI32(a.values, 4));
}

void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<5> a(argc, raw);
    int32_t surface = -1;
    // buffer_set_surface passes only arguments 3 and 4, and argument 2 is read by neither the
    // check nor the call.
    if (IBuffer* buffer = SurfaceBuffer(a.values, &surface))
        Buffer_SetSurface(buffer, surface, VXGI32(a.values, 3), VXGI32(a.values, 4));
}

// The vertex-buffer copies: every refusal is a non-fatal report naming the
// built-in, and the built-in keeps its default result.
void VertexCopyReport(const char* name, const char* text)
{
    char message[192];
    // snprintf cuts the combined text at 191 characters, so a long name cannot overrun the array.
    std::snprintf(message, sizeof message, "%s: %s", name, text);
    Error_Show(message, false);
}

// The vertex buffer to copy from and its bytes per vertex (0 without a
// format); null after the report of a missing, frozen or empty buffer.
const VertexBuffer* VertexCopySource(const char* name, int32_t id, const char* missing, const char* frozenText,
                                     const char* emptyText, bool formatNeeded, uint32_t* stride)
{
    // The checks run in the order missing, frozen, then empty, so a buffer that is both frozen and
    // empty gets the frozen text.
    const VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) {
        VertexCopyReport(name, missing);
        return nullptr;
    }
    if (buffer->frozen) {
        VertexCopyReport(name, frozenText);
        return nullptr;
    }
    const VertexFormat* format = VertexFormat_Find(buffer->submitFormat);
    *stride = format != nullptr ? format->stride : 0;
    // formatNeeded makes a zero stride count as empty. The other two callers leave that check to
    // VertexCopyRange.
    if (buffer->vertexCount == 0 || buffer->data == nullptr || (formatNeeded && *stride == 0)) {
        VertexCopyReport(name, emptyText);
        return nullptr;
    }
    return buffer;
}

// The vertices from `first` (checked against the buffer) and at most
// `count` of them; false after the report.
bool VertexCopyRange(const char* name, const VertexBuffer& buffer, uint32_t stride, int32_t first, int32_t* count)
{
    // A count of 0 or less is refused before the start is looked at.
    if (*count <= 0) {
        VertexCopyReport(name, "Specified number of verts invalid.");
        return false;
    }
    if (first < 0 || uint32_t(first) >= buffer.vertexCount) {
        VertexCopyReport(name, "Specified start vertex out of range.");
        return false;
    }
    *count = int32_t(std::min<uint32_t>(uint32_t(*count), buffer.vertexCount - uint32_t(first)));
    // The stride is checked after the range, so a bad format is named only once count and start
    // have passed.
    if (stride == 0) {
        VertexCopyReport(name, "vertex format is invalid.");
        return false;
    }
    return true;
}

// A new buffer of `count` vertices' bytes filled from vertex `first`; its
// index, or -1 after a report.
int32_t VertexCopyIntoNew(const char* name, const VertexBuffer& buffer, uint32_t stride, uint32_t first,
                          uint32_t count, int32_t kind, int32_t alignment)
{
    // The byte count is formed in 64 bits, so stride × count cannot overflow.
    const int64_t bytes = int64_t(stride) * int64_t(count);
    const int32_t index = Buffer_Create(bytes, kind, alignment);
    // The index from Buffer_Create is looked up again, and if it names no buffer the copy is not
    // attempted.
    IBuffer* created = Buffer_GetByIndex(index);
    if (created == nullptr) {
        VertexCopyReport(name, "Error occurred created buffer");
        return -1;
    }
    // Bytes start at stride × first within the vertex data, bounded by its capacity, and land at
    // offset 0 of the new buffer.
    IBuffer_CopyMemory(created, buffer.data, buffer.capacity, int64_t(stride) * first, bytes, 0, false, false, false);
    return index;
}

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    static const char kName[] = "buffer_create_from_vertex_buffer";
    BuiltinArgs<3> a(argc, raw);
    Builtin_SetNumber(result, -1);
    uint32_t stride = 0;
    const VertexBuffer* buffer =
        VertexCopySource(kName, VXGI32(a.values, 0), "Specified vertex buffer doesn't exist.",
                         "Can't create buffer from frozen vertex buffer.", "Can't create buffer from empty vertex buffer.",
                         true, &stride);
    if (buffer == nullptr)
        return;
    // Alignment is checked after the vertex buffer, so a missing vertex buffer is reported first.
    const int32_t alignment = VXGI32(a.values, 2);
    if (alignment < 1 || alignment > 1024) {
        VertexCopyReport(kName, "Illegal alignment size");
        return;
    }
    // All vertices from 0 are copied, and argument 1 is the kind of the new buffer.
    Builtin_SetNumber(result, VertexCopyIntoNew(kName, *buffer, stride, 0, buffer->vertexCount, VXGI32(a.values, 1),
                                                alignment));
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    static const char kName[] = "buffer_create_from_vertex_buffer_ext";
    BuiltinArgs<5> a(argc, raw);
    Builtin_SetNumber(result, -1);
    uint32_t stride = 0;
    const VertexBuffer* buffer =
        VertexCopySource(kName, VXGI32(a.values, 0), "Specified vertex buffer doesn't exist.",
                         "Can't create buffer from frozen vertex buffer.", "Can't create buffer from empty vertex buffer.",
                         false, &stride);
    if (buffer == nullptr)
        return;
    const int32_t alignment = VXGI32(a.values, 2);
    if (alignment < 1 || alignment > 1024) {
        VertexCopyReport(kName, "Illegal alignment size");
        return;
    }
    const int32_t first = VXGI32(a.values, 3);
    int32_t count = VXGI32(a.values, 4);
    // count may be reduced here before it sizes the new buffer.
    if (!VertexCopyRange(kName, *buffer, stride, first, &count))
        return;
    Builtin_SetNumber(result, VertexCopyIntoNew(kName, *buffer, stride, uint32_t(first), uint32_t(count),
                                                VXGI32(a.values, 1), alignment));
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    static const char kName[] = "buffer_copy_from_vertex_buffer";
    BuiltinArgs<5> a(argc, raw);
    uint32_t stride = 0;
    const VertexBuffer* buffer =
        VertexCopySource(kName, VXGI32(a.values, 0), "Illegal Vertex Buffer Index",
                         "Can't copy from frozen vertex buffer.", "Can't copy from empty vertex buffer.", false, &stride);
    if (buffer == nullptr)
        return;
    const int32_t first = VXGI32(a.values, 1);
    int32_t count = VXGI32(a.values, 2);
    if (!VertexCopyRange(kName, *buffer, stride, first, &count))
        return;
    // The destination is looked up last, only after the source range is accepted.
    IBuffer* destination = Buffer_GetByIndex(VXGI32(a.values, 3));
    if (destination == nullptr) {
        VertexCopyReport(kName, "Illegal Destination Buffer Index");
        return;
    }
    const int64_t bytes = int64_t(stride) * count;
    // Argument 4 is the destination offset, read as 64 bits. The seventh argument is true for a
    // BUFFER_KIND_GROW destination or one of size 0, and the eighth is true for BUFFER_KIND_WRAP.
    IBuffer_CopyMemory(destination, buffer->data, buffer->capacity, int64_t(stride) * first, bytes,
                       VXGInt64(a.values, 4), destination->kind == BUFFER_KIND_GROW || destination->size == 0,
                       destination->kind == BUFFER_KIND_WRAP, false);
}

void F_BufferCompress(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    Builtin_SetNumber(result, -1);
    IBuffer* buffer = Buffer_GetByIndex(VXGI32(a.values, 0));
    if (buffer == nullptr) {
        // A bad index here gets a non-fatal Error_Show instead of the raised report.
        Error_Show("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    int64_t size = 0;
    // Arguments 1 and 2 choose the range, and Compress writes the block's length into size.
    uint8_t* block = buffer->Compress(VXGI32(a.values, 1), VXGI32(a.values, 2), &size);
    if (block == nullptr)
        return;
    // An empty block is freed here. A non-empty one goes to Buffer_CreateFromMemory with true, and
    // its index becomes the result.
    if (size < 1) {
        MemoryManager_Free(block);
        return;
    }
    Builtin_SetNumber(result, Buffer_CreateFromMemory(block, size, true));
}

void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    IBuffer* buffer = Buffer_GetByIndex(VXGI32(a.values, 0));
    if (buffer == nullptr) {
        Error_Show("Error in buffer_decompress(): Illegal Buffer Index", false);
        return;
    }
    int64_t size = 0;
    uint8_t* block = buffer->Decompress(&size);
    if (block == nullptr)
        return;
    // As with compression, an empty block is freed and -1 remains.
    if (size < 1) {
        MemoryManager_Free(block);
        return;
    }
    Builtin_SetNumber(result, Buffer_CreateFromMemory(block, size, true));
}

// Each record gives the script name, the handler and the argument count. For every handler in this
// file, the count matches its BuiltinArgs size.
const BuiltinRegistration kBufferBuiltins[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_md5", F_BufferMD5, 3},
    {"buffer_sha1", F_BufferSHA1, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_get_surface", F_BufferGetSurface, 5},
    {"buffer_set_surface", F_BufferSetSurface, 5},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};

}  // namespace

// The whole table is passed to Function_RegisterRecords in one call.
void RegisterBufferFunctions() { Function_RegisterRecords(kBufferBuiltins); }
