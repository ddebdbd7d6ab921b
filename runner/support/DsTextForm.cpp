/*
 * Writes values to a stream as a kind integer and its payload, arrays as a row count then each
 * row's length and elements, nesting up to kDsTextMaxDepth. Reads follow a mode: legacy texts keep
 * each value as text, older texts carry payloads only for numbers, strings and arrays, and current
 * texts carry them all. Counts read back are checked against the bytes left before anything is
 * allocated. Finish and SetResult turn a written stream into hex text and hand it over as a string
 * value.
 */
#include "runner/support/DsTextForm.h"

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/support/Stream.h"

namespace {

// Arrays nest through their elements; a text (or a cyclic array) deeper than
// this is cut off: past it values are written and read as undefined.
constexpr int kDsTextMaxDepth = 64;

void WriteValueAt(CStream* stream, const RValue* value, int depth);

// A null or too-deep array still writes a row count, so the kind already written is followed by
// what a reader expects.
void TextWriteArray(CStream* stream, const RefArray* array, int depth)
{
    if (array == nullptr || depth >= kDsTextMaxDepth) {
        stream->WriteInteger(0);
        return;
    }
    stream->WriteInteger(array->rowCount);
    for (int32_t row = 0; row < array->rowCount; ++row) {
        const RefArrayRow& items = array->rows[row];
        stream->WriteInteger(items.length);
        for (int32_t i = 0; i < items.length; ++i)
            WriteValueAt(stream, &items.items[i], depth + 1);
    }
}

// An unsupported kind is logged and written with no payload.
void WriteValueAt(CStream* stream, const RValue* value, int depth)
{
    const uint32_t kind = Value_Kind(value);
    stream->WriteInteger(int32_t(kind));
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        stream->WriteDouble(value->val);
        break;
    case VALUE_STRING:
        stream->WriteString(Value_GetCString(value));
        break;
    case VALUE_ARRAY:
        TextWriteArray(stream, value->pArray, depth);
        break;
    case VALUE_PTR:
        // Readers turn this back into a plain INT64; no pointer comes out of a text.
        stream->WriteInt64(int64_t(reinterpret_cast<intptr_t>(value->ptr)));
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        stream->WriteInteger(value->v32);
        break;
    case VALUE_INT64:
        stream->WriteInt64(value->v64);
        break;
    default:
        MainConsole->Output("Attempting to WriteValue for unsupported type %d\n", int(value->kind));
        break;
    }
}

void TextSetUndefined(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

void TextSetReal(RValue* value, uint32_t kind, double number)
{
    value->val = number;
    value->flags = 0;
    value->kind = kind;
}

void TextSetString(RValue* value, CStream* stream)
{
    char* text = nullptr;
    stream->ReadString(&text);
    value->pString = nullptr;
    value->flags = 0;
    value->kind = VALUE_STRING;
    // A missing string reads as empty; the buffer ReadString returned is freed once the value is
    // set.
    Value_InitString(value, text != nullptr ? text : "");
    MemoryManager_Free(text);
}

void ReadValueAt(RValue* value, CStream* stream, int32_t mode, int depth);

// A count read from the text, held against the bytes left: each item takes
// at least `itemBytes`, so a larger count cannot be real.
bool TextCountFits(int64_t count, const CStream* stream, int64_t itemBytes)
{
    return count >= 0 && count <= stream->Remaining() / itemBytes;
}

void TextReadArray(RValue* value, CStream* stream, int32_t mode, int depth)
{
    // Rows are checked at 4 bytes each, elements at the mode's minimum. On failure the stream
    // moves to its end so later reads find nothing, as with a text that ends early.
    const int64_t itemBytes = DsText_MinValueBytes(mode);
    int32_t rowCount = stream->ReadInteger();
    if (depth >= kDsTextMaxDepth || rowCount > ARRAY_MAX_ROWS || !TextCountFits(rowCount, stream, 4)) {
        TextSetUndefined(value);
        stream->Seek(0, 2);
        return;
    }
    // The value is an array before rows are read, so a failing row leaves the rows read so far.
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    value->pArray = RefArray_Create(value);
    RefArray* array = value->pArray;
    if (rowCount == 0)
        return;
    array->rows = static_cast<RefArrayRow*>(
        MemoryManager_Alloc(uint32_t(rowCount) * uint32_t(sizeof(RefArrayRow)), __FILE__, __LINE__, true));
    array->rowCount = rowCount;
    int64_t elements = 0;
    for (int32_t row = 0; row < rowCount; ++row) {
        int32_t length = stream->ReadInteger();
        // Summed in 64 bits across rows, so the total limit holds even when each row fits alone.
        elements += length;
        if (!TextCountFits(length, stream, itemBytes) || elements > ARRAY_MAX_ELEMENTS) {
            // The rest of the text cannot hold the row, or no array can: it
            // is treated as missing, like a text that ends early.
            stream->Seek(0, 2);
            return;
        }
        if (length == 0)
            continue;
        RefArrayRow& items = array->rows[row];
        items.items = static_cast<RValue*>(
            MemoryManager_Alloc(uint32_t(length) * uint32_t(sizeof(RValue)), __FILE__, __LINE__, true));
        items.length = length;
        for (int32_t i = 0; i < length; ++i)
            ReadValueAt(&items.items[i], stream, mode, depth + 1);
    }
}

void TextReadLegacy(RValue* value, CStream* stream)
{
    // A legacy value is a kind, a number and a text; only the text is kept.
    stream->ReadInteger();  // the stored kind: the value is its text whatever the kind
    stream->ReadDouble();
    TextSetString(value, stream);
}

void ReadValueAt(RValue* value, CStream* stream, int32_t mode, int depth)
{
    // Releases the old content first, since ReadCounted and the map reader reuse one value for
    // every item.
    Value_Release(value);
    if (mode == DS_READ_LEGACY) {
        TextReadLegacy(value, stream);
        return;
    }
    const uint32_t kind = uint32_t(stream->ReadInteger());
    if (mode == DS_READ_OLDER) {
        switch (kind) {
        case VALUE_NUMBER:
            TextSetReal(value, VALUE_NUMBER, stream->ReadDouble());
            return;
        case VALUE_STRING:
            TextSetString(value, stream);
            return;
        case VALUE_ARRAY:
            TextReadArray(value, stream, mode, depth);
            return;
        case VALUE_PTR:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            // These older texts carry no payload: the kind with a zero payload
            // (a pointer as an integer: no address comes out of a text).
            value->v64 = 0;
            value->flags = 0;
            value->kind = kind == VALUE_PTR ? VALUE_INT64 : kind;
            return;
        default:
            TextSetUndefined(value);
            return;
        }
    }
    switch (kind) {
    case VALUE_NUMBER:
        TextSetReal(value, kind, stream->ReadDouble());
        return;
    case VALUE_BOOL:
        // Bools are stored as doubles and rebuilt by Value_InitStoredBool.
        Value_InitStoredBool(value, stream->ReadDouble());
        return;
    case VALUE_STRING:
        TextSetString(value, stream);
        return;
    case VALUE_ARRAY:
        TextReadArray(value, stream, mode, depth);
        return;
    case VALUE_PTR:
    case VALUE_INT64:
        value->v64 = stream->ReadInt64();
        value->flags = 0;
        value->kind = VALUE_INT64;
        return;
    case VALUE_UNDEFINED:
        TextSetUndefined(value);
        return;
    case VALUE_INT32:
        // Zeroing v64 first clears the upper half left by any earlier value.
        value->v64 = 0;
        value->v32 = stream->ReadInteger();
        value->flags = 0;
        value->kind = VALUE_INT32;
        return;
    default:
        MainConsole->Output("Attempting to ReadValue for unsupported type %d\n", int(kind));
        TextSetUndefined(value);
        return;
    }
}

}  // namespace

// Public calls start at depth 0, so nesting counts from the outermost value.
void WriteValue(CStream* stream, const RValue* value) { WriteValueAt(stream, value, 0); }

void ReadValue(RValue* value, CStream* stream, int32_t mode) { ReadValueAt(value, stream, mode, 0); }

// Least bytes one value takes in this mode; 1000 values against 40 bytes in the current mode (40 /
// 4 = 10 possible) are refused.
int64_t DsText_MinValueBytes(int32_t mode) { return mode == DS_READ_LEGACY ? 16 : 4; }

char* DsText_Finish(CStream* stream)
{
    char* text = nullptr;
    stream->ToHexString(&text);
    return text;
}

void DsText_SetResult(RValue& result, char* text)
{
    // A null text gives the empty string; the text is freed here, so it must come from the memory
    // manager.
    Value_Release(&result);
    result.pString = nullptr;
    result.kind = VALUE_STRING;
    Value_InitString(&result, text != nullptr ? text : "");
    MemoryManager_Free(text);
}
