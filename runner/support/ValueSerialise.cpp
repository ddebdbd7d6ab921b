#include "runner/support/ValueSerialise.h"

#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/support/IBuffer.h"

namespace {

// Arrays nest at most this deep, in both directions: the writer puts an
// array any deeper down as undefined, and the reader refuses one, so that
// neither recursion can exhaust the stack.
constexpr int kMaxNesting = 256;

// Every item of the form takes at least this many bytes (the s32 kind word
// of an element, the s32 length of a row).
constexpr int64_t kSmallestItem = 4;

// Allocations a row count or a row length may ask for stay below this.
constexpr uint64_t kLargestBlock = 0x7FFFFFFFu;

struct Ancestor {
    const RefArray* array;
    const Ancestor* parent;
};

bool IsAncestor(const Ancestor* chain, const RefArray* array)
{
    for (; chain != nullptr; chain = chain->parent) {
        if (chain->array == array)
            return true;
    }
    return false;
}

// Writing: `written` turns false at the first item the buffer refuses
// (a full fixed buffer); the rest is still offered, as the buffer decides.
struct Writer {
    IBuffer* buffer;
    bool written;
};

void WriteItem(Writer& writer, int32_t type, uint32_t kind, int64_t bits)
{
    RValue item;
    item.v64 = bits;
    item.kind = kind;
    if (writer.buffer->Write(type, item) != 0)
        writer.written = false;
}

void WriteInt32(Writer& writer, int32_t number)
{
    WriteItem(writer, BUFFER_S32, VALUE_INT32, int64_t(uint32_t(number)));
}

void WriteInt64(Writer& writer, int64_t number)
{
    WriteItem(writer, BUFFER_U64, VALUE_INT64, number);
}

void WriteReal(Writer& writer, double number)
{
    int64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    WriteItem(writer, BUFFER_F64, VALUE_NUMBER, bits);
}

void WriteText(Writer& writer, const char* text)
{
    // The string form has nothing for a missing text, which would leave the
    // reader one item out of step: it is written as empty instead.
    if (writer.buffer->WriteString(text != nullptr ? text : "") != 0)
        writer.written = false;
}

void WriteValue(Writer& writer, const RValue* value, const Ancestor* chain, int depth);

void WriteArray(Writer& writer, const RefArray* array, const Ancestor* chain, int depth)
{
    int32_t rowCount = array != nullptr ? array->rowCount : 0;
    WriteInt32(writer, rowCount);
    Ancestor self{array, chain};
    for (int32_t r = 0; r < rowCount; ++r) {
        const RefArrayRow& row = array->rows[r];
        WriteInt32(writer, row.length);
        for (int32_t c = 0; c < row.length; ++c)
            WriteValue(writer, &row.items[c], &self, depth + 1);
    }
}

void WriteValue(Writer& writer, const RValue* value, const Ancestor* chain, int depth)
{
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_ARRAY && (depth >= kMaxNesting || IsAncestor(chain, value->pArray))) {
        WriteInt32(writer, int32_t(VALUE_UNDEFINED));
        return;
    }
    WriteInt32(writer, int32_t(value->kind));
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        WriteReal(writer, value->val);
        break;
    case VALUE_STRING:
        WriteText(writer, Value_GetCString(value));
        break;
    case VALUE_ARRAY:
        WriteArray(writer, value->pArray, chain, depth);
        break;
    case VALUE_PTR:
        WriteInt64(writer, 0);
        break;
    case VALUE_INT32:
        WriteInt32(writer, value->v32);
        break;
    case VALUE_INT64:
        WriteInt64(writer, value->v64);
        break;
    default:
        break;
    }
}

// Reading: `budget` is what the buffer held when the read began, less what
// has been read since; no count may claim more items than it can pay for.
struct Reader {
    IBuffer* buffer;
    int64_t budget;
};

bool Corrupt(const char* what, int64_t count = 0)
{
    if (MainConsole != nullptr)
        MainConsole->Output("Corrupt value in buffer: %s (%lld)\n", what, static_cast<long long>(count));
    return false;
}

// Reads one item; false when the buffer has run out.
bool ReadItem(Reader& reader, int32_t type, int64_t size, RValue& item)
{
    if (reader.budget < size || reader.buffer->Read(type, item) != 0) {
        Value_Release(&item);
        return Corrupt("the value is cut short", reader.budget);
    }
    reader.budget -= size;
    return true;
}

bool ReadInt32(Reader& reader, int32_t* out)
{
    RValue item;
    if (!ReadItem(reader, BUFFER_S32, 4, item))
        return false;
    *out = VXGI32(&item, 0);
    Value_Release(&item);
    return true;
}

bool ReadInt64(Reader& reader, int64_t* out)
{
    RValue item;
    if (!ReadItem(reader, BUFFER_U64, 8, item))
        return false;
    *out = VXGInt64(&item, 0);
    Value_Release(&item);
    return true;
}

bool ReadReal(Reader& reader, double* out)
{
    RValue item;
    if (!ReadItem(reader, BUFFER_F64, 8, item))
        return false;
    *out = VXGR(&item, 0);
    Value_Release(&item);
    return true;
}

bool ReadString(Reader& reader, RValue* value)
{
    char* text = reader.buffer->ReadString();
    if (text == nullptr)
        return Corrupt("the value is cut short", reader.budget);
    reader.budget -= int64_t(std::strlen(text)) + 1;
    // Stored as any string is set: the value is released first, so a string
    // comes back with its flags cleared.
    Value_SetString(value, text);
    MemoryManager_Free(text);
    if (reader.budget < 0)
        return Corrupt("a text runs past the end of the value", reader.budget);
    return true;
}

// A count of items that each take at least `kSmallestItem` bytes.
bool ReadCount(Reader& reader, const char* what, int32_t* count)
{
    if (!ReadInt32(reader, count))
        return false;
    if (*count < 0 || *count > reader.budget / kSmallestItem)
        return Corrupt(what, *count);
    return true;
}

void* NewBlock(int32_t count, size_t size)
{
    uint64_t bytes = uint64_t(count) * size;
    if (bytes == 0 || bytes > kLargestBlock)
        return nullptr;
    return MemoryManager_Alloc(uint32_t(bytes), __FILE__, __LINE__, true);
}

bool ReadValue(Reader& reader, RValue* value, int depth);

bool ReadArray(Reader& reader, RValue* value, int depth)
{
    if (depth >= kMaxNesting)
        return Corrupt("arrays nest too deeply", depth);
    RefArray* array = RefArray_Create(value);
    value->pArray = array;
    int32_t rowCount = 0;
    if (!ReadCount(reader, "a row count exceeds the bytes left", &rowCount))
        return false;
    if (rowCount > 0) {
        array->rows = static_cast<RefArrayRow*>(NewBlock(rowCount, sizeof(RefArrayRow)));
        if (array->rows == nullptr)
            return Corrupt("a row table cannot be made", rowCount);
        array->rowCount = rowCount;
    }
    // The rows together hold no more than any array may: a large buffer
    // pays for more, but such an array could never have been written.
    int64_t elements = 0;
    for (int32_t r = 0; r < rowCount; ++r) {
        int32_t length = 0;
        if (!ReadCount(reader, "a row length exceeds the bytes left", &length))
            return false;
        if (length == 0)
            continue;
        elements += length;
        if (elements > ARRAY_MAX_ELEMENTS)
            return Corrupt("an array holds more elements than an array may", elements);
        RefArrayRow& row = array->rows[r];
        row.items = static_cast<RValue*>(NewBlock(length, sizeof(RValue)));
        if (row.items == nullptr)
            return Corrupt("a row cannot be made", length);
        row.length = length;  // zeroed items are number 0 until read
        for (int32_t c = 0; c < length; ++c) {
            if (!ReadValue(reader, &row.items[c], depth + 1))
                return false;
        }
    }
    return true;
}

bool IsKnownKind(uint32_t kind)
{
    return kind <= VALUE_ITERATOR || kind == VALUE_UNSET;
}

bool ReadValue(Reader& reader, RValue* value, int depth)
{
    value->v64 = 0;
    int32_t kindWord = 0;
    if (!ReadInt32(reader, &kindWord)) {
        value->kind = VALUE_UNDEFINED;
        return false;
    }
    uint32_t kind = uint32_t(kindWord);
    if (!IsKnownKind(kind)) {
        value->kind = VALUE_UNDEFINED;
        return Corrupt("unknown value kind", kindWord);
    }
    value->kind = kind;
    switch (kind) {
    case VALUE_NUMBER:
        return ReadReal(reader, &value->val);
    case VALUE_BOOL: {
        double payload = 0.0;
        const bool read = ReadReal(reader, &payload);
        Value_InitStoredBool(value, payload);
        return read;
    }
    case VALUE_STRING:
        return ReadString(reader, value);
    case VALUE_ARRAY:
        return ReadArray(reader, value, depth);
    case VALUE_PTR: {
        // The stored word is consumed, but an address from a file is never
        // trusted: the pointer comes back null.
        int64_t ignored = 0;
        return ReadInt64(reader, &ignored);
    }
    case VALUE_INT32: {
        int32_t number = 0;
        bool read = ReadInt32(reader, &number);
        value->v32 = number;
        return read;
    }
    case VALUE_INT64:
        return ReadInt64(reader, &value->v64);
    default:
        return true;  // no payload; an object comes back with a null pointer
    }
}

}  // namespace

bool Value_WriteToBuffer(const RValue* value, IBuffer* buffer)
{
    Writer writer{buffer, true};
    WriteValue(writer, value, nullptr, 0);
    return writer.written;
}

bool Value_ReadFromBuffer(RValue* value, IBuffer* buffer)
{
    Reader reader{buffer, buffer->BytesLeft()};
    return ReadValue(reader, value, 0);
}
