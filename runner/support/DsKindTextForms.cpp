// The text form of each kind: its two version marks, its own fields and its
// values. Readers check the mark first (an unknown mark changes nothing),
// hold every count against the bytes left, and only then replace the
// content.

#include <cstring>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DSStack.h"
#include "runner/support/DsTextForm.h"
#include "runner/support/Stream.h"

namespace {

enum : int32_t {
    kStackOlder = 101,
    kStackNewer = 102,
    kQueueOlder = 201,
    kQueueNewer = 202,
    kListOlder = 301,
    kListNewer = 302,
    kMapOlder = 401,
    kMapNewer = 402,
    kPriorityOlder = 501,
    kPriorityNewer = 502,
    kGridOlder = 601,
    kGridNewer = 602,
};

// The stream of a text whose mark is one of the kind's two, positioned after
// the mark, with the read mode it selects; false (stream unusable) else.
bool OpenText(CStream& stream, const char* text, int32_t older, int32_t newer, bool legacy, int32_t* mode)
{
    stream.FromHexString(text);
    const int32_t mark = stream.ReadInteger();
    if (mark != older && mark != newer)
        return false;
    *mode = legacy ? DS_READ_LEGACY : mark == older ? DS_READ_OLDER : DS_READ_CURRENT;
    return true;
}

// Whether `count` items of at least `perItem` values each fit the bytes left.
bool TextHolds(const CStream& stream, int64_t count, int32_t mode, int64_t perItem = 1)
{
    if (count < 0)
        return false;
    const int64_t least = DsText_MinValueBytes(mode) * perItem;
    return count <= stream.Remaining() / least;
}

RValue TextZero()
{
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_NUMBER;
    return value;
}

// Stacks and lists share one text shape: a count, then each value.
template <typename ItemAt>
char* WriteCounted(int32_t mark, int32_t count, ItemAt itemAt)
{
    CStream stream;
    stream.WriteInteger(mark);
    stream.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i)
        WriteValue(&stream, itemAt(i));
    return DsText_Finish(&stream);
}

template <typename Clear, typename Append>
bool ReadCounted(const char* text, int32_t older, int32_t newer, bool legacy, Clear clear, Append append)
{
    CStream stream;
    int32_t mode = 0;
    if (!OpenText(stream, text, older, newer, legacy, &mode))
        return false;
    clear();
    const int32_t count = stream.ReadInteger();
    if (!TextHolds(stream, count, mode))
        return true;
    RValue value = TextZero();
    for (int32_t i = 0; i < count; ++i) {
        ReadValue(&value, &stream, mode);
        append(&value);
    }
    Value_Release(&value);
    return true;
}

}  // namespace

void CDS_Stack::WriteToString(char** text) const
{
    *text = WriteCounted(kStackNewer, m_count, [this](int32_t i) { return &m_items[i]; });
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    return ReadCounted(
        text, kStackOlder, kStackNewer, legacy, [this] { Clear(); }, [this](const RValue* value) { Push(value); });
}

void CDS_Queue::WriteToString(char** text) const
{
    CStream stream;
    stream.WriteInteger(kQueueNewer);
    stream.WriteInteger(m_tail);
    stream.WriteInteger(m_head);
    stream.WriteInteger(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i)
        WriteValue(&stream, &m_items[i]);
    *text = DsText_Finish(&stream);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    CStream stream;
    int32_t mode = 0;
    if (!OpenText(stream, text, kQueueOlder, kQueueNewer, legacy, &mode))
        return false;
    Clear();
    const int32_t tail = stream.ReadInteger();
    const int32_t head = stream.ReadInteger();
    const int32_t capacity = stream.ReadInteger();
    // Head and tail must lie inside the block the text carries.
    if (!TextHolds(stream, capacity, mode) || head < 0 || head > tail || tail > capacity)
        return true;
    if (capacity > 0 && !GrowTo(capacity))
        return true;
    for (int32_t i = 0; i < capacity; ++i)
        ReadValue(&m_items[i], &stream, mode);
    m_head = head;
    m_tail = tail;
    return true;
}

void CDS_List::WriteToString(char** text) const
{
    *text = WriteCounted(kListNewer, GetSize(), [this](int32_t i) { return GetItem(i); });
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    return ReadCounted(
        text, kListOlder, kListNewer, legacy, [this] { Clear(); }, [this](const RValue* value) { Add(value); });
}

void CDS_Priority::WriteToString(char** text) const
{
    CStream stream;
    stream.WriteInteger(kPriorityNewer);
    stream.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_values[i]);
    *text = DsText_Finish(&stream);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    CStream stream;
    int32_t mode = 0;
    if (!OpenText(stream, text, kPriorityOlder, kPriorityNewer, legacy, &mode))
        return false;
    Clear();
    const int32_t count = stream.ReadInteger();
    if (!TextHolds(stream, count, mode, 2) || (count > 0 && !GrowTo(count)))
        return true;
    for (int32_t i = 0; i < count; ++i)
        ReadValue(&m_priorities[i], &stream, mode);
    for (int32_t i = 0; i < count; ++i)
        ReadValue(&m_values[i], &stream, mode);
    m_count = count;
    return true;
}

void CDS_Grid::WriteToString(char** text) const
{
    CStream stream;
    stream.WriteInteger(kGridNewer);
    stream.WriteInteger(m_width);
    stream.WriteInteger(m_height);
    for (int32_t x = 0; x < m_width && m_height > 0; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            WriteValue(&stream, Cell(x, y));
    *text = DsText_Finish(&stream);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    CStream stream;
    int32_t mode = 0;
    if (!OpenText(stream, text, kGridOlder, kGridNewer, legacy, &mode))
        return false;
    const int32_t width = stream.ReadInteger();
    const int32_t height = stream.ReadInteger();
    // Both sides and the cell count (in 64 bits) within the grid's limits and
    // held against the bytes that follow: a side of two billion with no
    // cells is refused too, never walked.
    if (width < 0 || height < 0 || !SizeFits(width, height) ||
        !TextHolds(stream, int64_t(width) * int64_t(height), mode)) {
        SetSize(0, 0);
        return true;
    }
    SetSize(width, height);
    for (int32_t x = 0; x < m_width && m_height > 0; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            ReadValue(Cell(x, y), &stream, mode);
    return true;
}

void CDS_Map::WriteToString(char** text) const
{
    CStream stream;
    stream.WriteInteger(kMapNewer);
    stream.WriteInteger(GetSize());
    // The collector's walk hands over key, then value, in iteration order.
    VisitValues([](const RValue* value, void* context) { WriteValue(static_cast<CStream*>(context), value); },
                &stream);
    *text = DsText_Finish(&stream);
}

namespace {

int ColonDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field of the colon text: from `at` up to ':' or ',' or the end. A
// real is up to 16 upper-case digits giving the double's bytes from the most
// significant down; a string is upper-case digit pairs. False for a field
// that breaks those rules (a lower-case or other non-digit, more than 16
// digits for a real, an odd count for a string).
bool ReadColonField(const char*& at, bool isString, RValue* out)
{
    const char* start = at;
    while (*at != 0 && *at != ':' && *at != ',')
        ++at;
    const size_t digits = size_t(at - start);
    for (size_t i = 0; i < digits; ++i)
        if (ColonDigit(start[i]) < 0)
            return false;
    if (isString) {
        if (digits % 2 != 0)
            return false;
        std::string bytes;
        for (size_t i = 0; i < digits; i += 2)
            bytes.push_back(char(ColonDigit(start[i]) << 4 | ColonDigit(start[i + 1])));
        Value_SetString(out, bytes.c_str());
        out->flags = 0;
        return true;
    }
    if (digits > 16)
        return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < 16; ++i)
        bits = bits << 4 | uint64_t(i < digits ? ColonDigit(start[i]) : 0);
    double number;
    std::memcpy(&number, &bits, 8);
    Value_Release(out);
    out->val = number;
    out->flags = 0;
    out->kind = VALUE_NUMBER;
    return true;
}

// Records of: type character, separator, key, separator, value; records
// separated by one character.
bool ReadColonText(CDS_Map* map, const char* text)
{
    const char* at = text;
    while (*at != 0) {
        const int flags = *at - '0';
        if (at[1] == 0)
            return false;
        at += 2;
        RValue key, value;
        if (!ReadColonField(at, (flags & 1) != 0, &key))
            return false;
        if (*at == 0) {
            Value_Release(&key);
            return false;
        }
        ++at;
        if (!ReadColonField(at, (flags & 2) != 0, &value)) {
            Value_Release(&key);
            return false;
        }
        map->Add(&key, &value);
        Value_Release(&key);
        Value_Release(&value);
        if (*at == 0)
            break;
        ++at;
    }
    return true;
}

}  // namespace

bool CDS_Map::ReadFromString(const char* text)
{
    Clear();
    if (text == nullptr || text[0] == 0 || text[1] == 0)
        return false;
    if (text[1] == ':')
        return ReadColonText(this, text);
    CStream stream;
    int32_t mode = 0;
    if (!OpenText(stream, text, kMapOlder, kMapNewer, false, &mode))
        return false;
    const int32_t count = stream.ReadInteger();
    if (!TextHolds(stream, count, DS_READ_CURRENT, 2))
        return true;
    RValue key = TextZero(), value = TextZero();
    for (int32_t i = 0; i < count; ++i) {
        ReadValue(&key, &stream, DS_READ_CURRENT);
        ReadValue(&value, &stream, DS_READ_CURRENT);
        Add(&key, &value);
    }
    Value_Release(&key);
    Value_Release(&value);
    return true;
}
