/*
 * Typed saved-state items are written to and read from an IBuffer. Writes go through Put or
 * WriteString, and any nonzero status clears the writer's ok flag. Reads go through ReadItem,
 * which skips the buffer once ok is false and substitutes the number 0. The typed readers then
 * convert whatever kind of value came back.
 */
#include "runner/object/StateRecord.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/support/IBuffer.h"

namespace {

// The item of the type, or the number 0 once any read has failed.
RValue ReadItem(StateReader& reader, int32_t type)
{
    // The item starts as the number 0, so a skipped read yields 0. A failed read releases whatever
    // the buffer left in the item before resetting it.
    RValue item;
    item.val = 0.0;
    item.kind = VALUE_NUMBER;
    if (reader.ok && reader.buffer->Read(type, item) != 0)
        reader.ok = false;
    if (!reader.ok) {
        Value_Release(&item);
        item.val = 0.0;
        item.kind = VALUE_NUMBER;
    }
    return item;
}

}  // namespace

void StateWriter::Put(int32_t type, double number)
{
    RValue item;
    item.val = number;
    item.kind = VALUE_NUMBER;
    if (buffer->Write(type, item) != 0)
        ok = false;
}

void StateWriter::S32(int32_t v) { Put(BUFFER_S32, v); }
void StateWriter::U32(uint32_t v) { Put(BUFFER_U32, v); }
void StateWriter::F32(float v) { Put(BUFFER_F32, v); }
void StateWriter::Flag(bool v) { S32(v ? 1 : 0); }

void StateWriter::Text(const char* text)
{
    if (buffer->WriteString(text != nullptr ? text : "") != 0)
        ok = false;
}

int32_t StateReader::S32()
{
    RValue item = ReadItem(*this, BUFFER_S32);
    // The buffer may hand back an int32 or another kind of value; any other kind is converted
    // through int64 and narrowed.
    const int32_t v = Value_Kind(&item) == VALUE_INT32 ? item.v32 : static_cast<int32_t>(Value_ToInt64(&item));
    Value_Release(&item);
    return v;
}

uint32_t StateReader::U32()
{
    RValue item = ReadItem(*this, BUFFER_U32);
    const uint32_t v = Value_Kind(&item) == VALUE_INT64 ? static_cast<uint32_t>(item.v64)
                                                         : static_cast<uint32_t>(Value_ToInt64(&item));
    Value_Release(&item);
    return v;
}

float StateReader::F32()
{
    RValue item = ReadItem(*this, BUFFER_F32);
    const float v = Value_Kind(&item) == VALUE_NUMBER ? static_cast<float>(item.val)
                                                      : static_cast<float>(Value_ToReal(&item));
    Value_Release(&item);
    return v;
}

bool StateReader::Flag() { return S32() != 0; }

char* StateReader::Text()
{
    if (!ok)
        return nullptr;
    // The caller owns the returned text and frees it with MemoryManager_Free, as TextString does.
    char* text = buffer->ReadString();
    if (text == nullptr)
        ok = false;
    return text;
}

std::string StateReader::TextString()
{
    char* text = Text();
    if (text == nullptr)
        return {};
    std::string copy(text);
    MemoryManager_Free(text);
    return copy;
}

int32_t StateReader::Count(int64_t itemBytes)
{
    const int32_t n = S32();
    // itemBytes must be above 0. For example, with 100 bytes left and itemBytes 8, n = 13 exceeds
    // 12, so the reader fails and 0 is returned.
    if (ok && (n < 0 || n > buffer->BytesLeft() / itemBytes))
        ok = false;
    return ok ? n : 0;
}
