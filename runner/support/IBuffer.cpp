// Buffers: construction, typed values at the cursor, seeking, resizing and
// raw block access.
#include "runner/support/IBuffer.h"

#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/HalfFloat.h"

namespace {

// Rounds the requested alignment up to the next power of two, capped at 1,024; anything at or
// below 1 gives 1. For example, 3 gives 4, 8 stays 8, and 5000 gives 1024.
int32_t EffectiveAlignment(int32_t requested)
{
    int32_t alignment = 1;
    while (alignment < requested && alignment < 1024)
        alignment *= 2;
    return alignment;
}

int64_t Smaller(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Larger(int64_t a, int64_t b) { return a > b ? a : b; }

// `position` brought into 0..size - 1 (size > 0).
int64_t Wrapped(int64_t position, int64_t size)
{
    // In C++ the remainder keeps the sign of the dividend, so a negative position is lifted by one
    // size. For example, -3 with size 10 gives -3, then 7.
    const int64_t rest = position % size;
    return rest < 0 ? rest + size : rest;
}

void SetNumber(RValue& out, double x)
{
    // The old contents are released first, so a string that `out` held is not leaked when it
    // becomes a number.
    Value_Release(&out);
    out.val = x;
    out.flags = 0;
    out.kind = VALUE_NUMBER;
}

void SetInt32(RValue& out, int32_t x)
{
    Value_Release(&out);
    // The 64-bit field is cleared before the 32-bit store, so no stale upper bits remain from an
    // earlier int64 value.
    out.v64 = 0;
    out.v32 = x;
    out.flags = 0;
    out.kind = VALUE_INT32;
}

void SetInt64(RValue& out, int64_t x)
{
    Value_Release(&out);
    out.v64 = x;
    out.flags = 0;
    out.kind = VALUE_INT64;
}

// Writes the low byte first. For example, bits 0x0102 with count 2 give small[0] = 0x02 and
// small[1] = 0x01.
void PutLE(BufferItem* item, uint64_t bits, int count)
{
    for (int i = 0; i < count; ++i)
        item->small[i] = uint8_t(bits >> (8 * i));
    item->count = count;
}

}  // namespace

bool IBuffer_ItemBytes(int32_t type, const RValue& value, BufferItem* item, bool wideAsInt32)
{
    // The item is reset to the inline bytes with count 0, so a failed conversion leaves an empty
    // item.
    item->bytes = item->small;
    item->count = 0;
    const RValue* v = &value;
    switch (type) {
    case BUFFER_U8:
    // Only the low byte of the int32 is kept, so 300 is stored as 44.
    case BUFFER_S8: PutLE(item, uint32_t(VXGI32(v, 0)), 1); return true;
    // With `wideAsInt32` the value goes through the int32 getter and its low 16 bits are kept;
    // otherwise the unsigned getter is used.
    case BUFFER_U16: PutLE(item, wideAsInt32 ? uint32_t(VXGI32(v, 0)) : VXGU32(v, 0), 2); return true;
    case BUFFER_S16: PutLE(item, uint32_t(VXGI32(v, 0)), 2); return true;
    case BUFFER_U32: PutLE(item, wideAsInt32 ? uint32_t(VXGI32(v, 0)) : VXGU32(v, 0), 4); return true;
    case BUFFER_S32: PutLE(item, uint32_t(VXGI32(v, 0)), 4); return true;
    case BUFFER_F16: PutLE(item, Half_FromFloat(float(VXGR(v, 0))), 2); return true;
    case BUFFER_F32: {
        const float f = VXGF(v, 0);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutLE(item, bits, 4);
        return true;
    }
    case BUFFER_F64: {
        const double d = VXGR(v, 0);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutLE(item, bits, 8);
        return true;
    }
    case BUFFER_BOOL: PutLE(item, VXGB(v, 0) ? 1 : 0, 1); return true;
    case BUFFER_U64: PutLE(item, uint64_t(Value_ToInt64(v)), 8); return true;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        const char* text = VXGS(v, 0);
        if (text == nullptr)
            return false;
        // String items point at the value's own text rather than copying it, so the item is only
        // usable while `value` is alive and unchanged.
        item->bytes = reinterpret_cast<const uint8_t*>(text);
        // buffer_string also stores the terminating zero and buffer_text does not: "ab" takes 3
        // bytes as a string and 2 as text.
        item->count = int64_t(std::strlen(text)) + (type == BUFFER_STRING ? 1 : 0);
        return true;
    }
    default: return false;
    }
}

namespace {

// The value of a fixed-size item from its little-endian bytes.
void FromItem(int32_t type, const uint8_t* bytes, RValue& out)
{
    // Bytes are assembled from the last to the first, which reads them as little-endian. For
    // example, {0x34, 0x12} gives 0x1234.
    uint64_t bits = 0;
    const int count = IBuffer_TypeSize(type);
    for (int i = count - 1; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    switch (type) {
    case BUFFER_U8: SetInt32(out, int32_t(bits)); break;
    // The narrowing cast sign-extends, so byte 0xFF reads as -1. For u8 the same byte reads as
    // 255.
    case BUFFER_S8: SetInt32(out, int8_t(bits)); break;
    case BUFFER_U16: SetInt32(out, int32_t(bits)); break;
    case BUFFER_S16: SetInt32(out, int16_t(bits)); break;
    // u32 is returned as int64, so values of 2^31 and above stay positive; s32 goes through
    // uint32_t and then int32_t to keep its sign.
    case BUFFER_U32: SetInt64(out, int64_t(bits)); break;
    case BUFFER_S32: SetInt32(out, int32_t(uint32_t(bits))); break;
    case BUFFER_F16: SetNumber(out, Half_ToFloat(uint16_t(bits))); break;
    case BUFFER_F32: {
        float f;
        const uint32_t word = uint32_t(bits);
        std::memcpy(&f, &word, 4);
        SetNumber(out, f);
        break;
    }
    case BUFFER_F64: {
        double d;
        std::memcpy(&d, &bits, 8);
        SetNumber(out, d);
        break;
    }
    case BUFFER_BOOL: SetInt32(out, int32_t(bits)); break;
    case BUFFER_U64: SetInt64(out, int64_t(bits)); break;
    default: SetNumber(out, 0); break;
    }
}

}  // namespace

int32_t IBuffer_TypeSize(int32_t type)
{
    switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL: return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16: return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32: return 4;
    case BUFFER_F64:
    case BUFFER_U64: return 8;
    default: return 0;
    }
}

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int64_t newSize, int32_t newKind, int32_t requestedAlignment)
    : alignment(EffectiveAlignment(requestedAlignment)), kind(newKind)
{
    // An out-of-range size becomes 0, but a block of `alignment` bytes is still allocated.
    if (newSize < 0 || newSize > kBufferMaxSize)
        newSize = 0;
    // The extra `alignment` bytes leave room to move `data` forward to an aligned address; the cap
    // plus 1,024 still fits the uint32_t the allocator takes.
    allocatedSize = newSize + alignment;
    rawBlock = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(allocatedSize), __FILE__, __LINE__, true));
    const uintptr_t address = reinterpret_cast<uintptr_t>(rawBlock);
    // Moves forward by the distance to the next multiple. For example, address 0x1003 with
    // alignment 8 moves 5 bytes to 0x1008, and an already aligned address moves (8 - 0) % 8 = 0.
    data = rawBlock + ((uintptr_t(alignment) - address % uintptr_t(alignment)) % uintptr_t(alignment));
    size = newSize;
}

IBuffer::~IBuffer() { FreeBlock(); }

void IBuffer::FreeBlock()
{
    // Only an owned block is freed; pointers and sizes are cleared either way, so a borrowed block
    // is simply dropped.
    if (ownsBlock && rawBlock != nullptr)
        MemoryManager_Free(rawBlock);
    rawBlock = nullptr;
    data = nullptr;
    size = allocatedSize = 0;
}

void IBuffer::WrapMemory(void* memory, int64_t newSize, int32_t newKind, int32_t requestedAlignment, bool owns)
{
    // Any current block is released first, following the same ownership rule.
    FreeBlock();
    rawBlock = static_cast<uint8_t*>(memory);
    // The wrapped memory is used as it is; no alignment offset is applied.
    data = rawBlock;
    size = allocatedSize = memory != nullptr && newSize > 0 ? newSize : 0;
    kind = newKind;
    alignment = EffectiveAlignment(requestedAlignment);
    ownsBlock = owns;
    // Cursor, used size and phase restart at 0 for the new block.
    cursor = usedSize = alignmentPhase = 0;
}

void IBuffer::AlignCursor()
{
    if (alignment > 1) {
        const int64_t a = alignment;
        // Rounds the stream position (cursor plus phase) up to a multiple of the alignment, then
        // takes the phase away again; this relies on the alignment being a power of two. For
        // example, alignment 4, phase 2 and cursor 5 give (5 + 2 + 3) & ~3 = 8, so the cursor
        // becomes 6.
        cursor = ((cursor + alignmentPhase + a - 1) & ~(a - 1)) - alignmentPhase;
    }
    WrapCursor();
}

void IBuffer::WrapCursor()
{
    if (IsWrap() && size > 0 && cursor >= size) {
        // Every lap adds the size to the phase.
        const int64_t laps = cursor / size;
        cursor -= laps * size;
        // For example, size 10, alignment 4 and cursor 23 give 2 laps and cursor 3, with phase 0 +
        // 2 * 2 = 4, which is 0 mod 4. This matches stream position 23, which is 3 mod 4.
        alignmentPhase = (alignmentPhase + (laps % alignment) * (size % alignment)) % alignment;
    }
}

void IBuffer::RaiseUsed(int64_t end) { usedSize = Smaller(Larger(usedSize, end), size); }

void IBuffer::PutBytes(int64_t position, const void* bytes, int64_t count)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    // A non-wrap copy goes straight in; the caller has already checked the range.
    if (!IsWrap()) {
        std::memcpy(data + position, from, size_t(count));
        return;
    }
    // The wrap path splits the copy at the end of the buffer. For example, size 10, position 8 and
    // count 5 put 2 bytes at 8..9 and 3 at 0..2. `Wrapped` divides by the size, so this path needs
    // size > 0.
    while (count > 0) {
        position = Wrapped(position, size);
        const int64_t piece = Smaller(count, size - position);
        std::memcpy(data + position, from, size_t(piece));
        from += piece;
        position += piece;
        count -= piece;
    }
}

void IBuffer::GetBytes(int64_t position, void* bytes, int64_t count) const
{
    uint8_t* to = static_cast<uint8_t*>(bytes);
    if (!IsWrap()) {
        std::memcpy(to, data + position, size_t(count));
        return;
    }
    // Same splitting as `PutBytes`, in the reading direction; it also needs a non-zero size on a
    // wrap buffer.
    while (count > 0) {
        position = Wrapped(position, size);
        const int64_t piece = Smaller(count, size - position);
        std::memcpy(to, data + position, size_t(piece));
        to += piece;
        position += piece;
        count -= piece;
    }
}

int32_t IBuffer::Write(int32_t type, const RValue& value)
{
    // Alignment happens before any check, so a refused write can still have moved the cursor.
    AlignCursor();
    if (IsWrap() && size == 0)
        return -2;
    // After `WrapCursor` a wrap cursor is always below the size, so this refuses a fixed buffer
    // whose cursor sits at or past its end.
    if (cursor >= size && kind != BUFFER_KIND_GROW)
        return -2;
    BufferItem item;
    if (!IBuffer_ItemBytes(type, value, &item, false))
        return -1;
    if (cursor + item.count > size) {
        if (kind == BUFFER_KIND_GROW) {
            // Doubling keeps sequential writes amortised constant; a buffer
            // of size 0 starts at what the value needs.
            const int64_t need = cursor + item.count;
            // For example, size 16, cursor 14 and a 4-byte item need 18, so the size doubles to
            // 32. An empty buffer with a need of 5 starts at 5.
            int64_t grown = size > 0 ? size : need;
            while (grown < need)
                grown *= 2;
            // Growth is capped at `kBufferMaxSize`; if the capped size still falls short of the
            // need, the write is refused.
            if (!Resize(Smaller(grown, kBufferMaxSize)) || need > size)
                return -2;
        } else if (!IsWrap()) {
            // Wrap buffers fall through here and let `PutBytes` split the item across the end.
            return -2;
        }
    }
    PutBytes(cursor, item.bytes, item.count);
    cursor += item.count;
    WrapCursor();
    RaiseUsed(cursor);
    return 0;
}

int32_t IBuffer::Read(int32_t type, RValue& out)
{
    // `out` is set to 0 first, so every early return leaves a number in it.
    SetNumber(out, 0);
    AlignCursor();
    if (cursor >= size) {
        SetNumber(out, -3.0);
        return -1;
    }
    if (type == BUFFER_STRING || type == BUFFER_TEXT) {
        // A string is read up to the next zero byte, or to the end of the buffer when there is
        // none.
        const void* zero = std::memchr(data + cursor, 0, size_t(size - cursor));
        const int64_t end = zero != nullptr ? static_cast<const uint8_t*>(zero) - data : size;
        const int64_t length = end - cursor;
        // The bytes are copied into a zero-terminated block because the text in the buffer may end
        // without a zero.
        char* text = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
        std::memcpy(text, data + cursor, size_t(length));
        text[length] = '\0';
        Value_Release(&out);
        Value_InitString(&out, text);
        MemoryManager_Free(text);
        // The cursor moves one past the zero; when there was none it lands past the end, so the
        // next read fails.
        cursor = end + 1;
        return 0;
    }
    const int64_t count = IBuffer_TypeSize(type);
    if (count == 0)
        return -1;
    // On a non-wrap buffer the whole item must fit; a wrap buffer reads it split across the end.
    if (!IsWrap() && cursor + count > size) {
        SetNumber(out, -3.0);
        return -1;
    }
    uint8_t bytes[8];
    GetBytes(cursor, bytes, count);
    cursor += count;
    WrapCursor();
    FromItem(type, bytes, out);
    return 0;
}

void IBuffer::Peek(int64_t offset, int32_t type, RValue& out)
{
    // A negative or out-of-range offset leaves `out` untouched, while an unknown type or a string
    // sets it to 0.
    if (offset < 0)
        return;
    const int64_t count = IBuffer_TypeSize(type);
    if (count == 0) {
        SetNumber(out, 0);
        return;
    }
    if (IsWrap()) {
        if (size == 0)
            return;
        offset = Wrapped(offset, size);
    } else if (offset > size - count) {
        return;
    }
    uint8_t bytes[8];
    GetBytes(offset, bytes, count);
    FromItem(type, bytes, out);
}

void IBuffer::Poke(int64_t offset, int32_t type, const RValue& value)
{
    // Type numbers outside buffer_u8..buffer_text are ignored. Strings and texts are accepted and
    // written without their wrap position being split-checked beyond `PutBytes`.
    if (offset < 0 || type < BUFFER_U8 || type > BUFFER_TEXT)
        return;
    BufferItem item;
    if (!IBuffer_ItemBytes(type, value, &item, false))
        return;
    if (IsWrap()) {
        if (size == 0)
            return;
        offset = Wrapped(offset, size);
    } else if (offset > size - item.count) {
        return;
    }
    // `RaiseUsed` clamps to the size, so a wrapped item that passes the end marks the whole buffer
    // as used.
    RaiseUsed(offset + item.count);
    PutBytes(offset, item.bytes, item.count);
}

int64_t IBuffer::Seek(int32_t base, int64_t offset)
{
    switch (base) {
    case BUFFER_SEEK_START:
        // Start and end seeks count from position 0 of the stream, so the phase starts again at 0.
        // A start seek clamps negatives but not positions past the end.
        alignmentPhase = 0;
        cursor = Larger(offset, 0);
        break;
    case BUFFER_SEEK_RELATIVE:
        if (IsWrap()) {
            if (size == 0) {
                cursor = 0;
                break;
            }
            const int64_t position = cursor + offset;
            // This is floor division. For example, position -3 with size 10 gives laps -1 and
            // cursor 7.
            const int64_t laps = position >= 0 ? position / size : -((-position + size - 1) / size);
            cursor = position - laps * size;
            // Each lap forward adds the size to the phase, each lap back
            // takes it away.
            const int64_t a = alignment;
            const int64_t shift = ((laps % a) * (size % a)) % a;
            // `laps % a` can be negative, so the sum is brought back into 0..a-1. For example,
            // alignment 4, size 10 and laps -1 give a shift of -2 and phase 2; cursor 7 plus 2 is
            // 1 mod 4, as is -3.
            alignmentPhase = ((alignmentPhase + shift) % a + a) % a;
        } else {
            cursor = Larger(cursor + offset, 0);
        }
        break;
    case BUFFER_SEEK_END:
        alignmentPhase = 0;
        // The offset is counted back from the end and clamped to 0..size. With size 10, offset 3
        // gives 7 and offset 20 gives 0.
        cursor = size - Smaller(Larger(offset, 0), size);
        break;
    default: break;
    }
    return cursor;
}

bool IBuffer::Resize(int64_t newSize)
{
    if (newSize < 0 || newSize > kBufferMaxSize)
        return false;
    const int64_t newAllocated = newSize + alignment;
    // A new block is allocated even when shrinking, with the same alignment slack as the
    // constructor.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(newAllocated), __FILE__, __LINE__, true));
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uint8_t* newData = block + ((uintptr_t(alignment) - address % uintptr_t(alignment)) % uintptr_t(alignment));
    if (data != nullptr && size > 0)
        std::memcpy(newData, data, size_t(Smaller(size, newSize)));
    if (ownsBlock && rawBlock != nullptr)
        MemoryManager_Free(rawBlock);
    rawBlock = block;
    allocatedSize = newAllocated;
    data = newData;
    size = newSize;
    // The new block always belongs to the buffer, even when it was wrapping borrowed memory.
    ownsBlock = true;
    if (cursor >= newSize)
        cursor = alignmentPhase = 0;
    // The used size is raised to at least the cursor and then clamped to the new size.
    usedSize = Smaller(Larger(usedSize, cursor), newSize);
    return true;
}

int32_t IBuffer::WriteArray(int32_t type, const void* bytes, int64_t count)
{
    if (type != BUFFER_U8)
        return -4;
    if (count <= 0 || bytes == nullptr)
        return 0;
    if (cursor + count > size) {
        // There is no alignment here. Growth is at least double: size 10, cursor 8 and count 30
        // give 38. A need past the cap makes `Resize` fail, which gives -2, and fixed and wrap
        // buffers refuse outright.
        if (kind != BUFFER_KIND_GROW || !Resize(Larger(size * 2, cursor + count)))
            return -2;
    }
    std::memcpy(data + cursor, bytes, size_t(count));
    cursor += count;
    RaiseUsed(cursor);
    return 0;
}

int32_t IBuffer::WriteString(const char* text)
{
    if (text == nullptr)
        return -1;
    RValue value;
    // The fields are set before `Value_InitString` fills the value; the value is released once
    // `Write` has copied its text in.
    value.kind = VALUE_STRING;
    value.flags = 0;
    value.pString = nullptr;
    Value_InitString(&value, text);
    const int32_t result = Write(BUFFER_STRING, value);
    Value_Release(&value);
    return result;
}

char* IBuffer::ReadString()
{
    RValue value;
    value.kind = VALUE_UNDEFINED;
    // Anything but a successful string read gives null.
    if (Read(BUFFER_STRING, value) != 0 || Value_Kind(&value) != VALUE_STRING) {
        Value_Release(&value);
        return nullptr;
    }
    const char* text = Value_GetCString(&value);
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // The caller gets its own memory-manager copy because `value` is released before returning. An
    // empty text gives a one-byte block holding only the zero.
    char* copy = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
    if (length > 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    Value_Release(&value);
    return copy;
}

int64_t IBuffer::BytesLeft() const { return IsWrap() ? size : Larger(size - cursor, 0); }

int64_t IBuffer::ReadBlock(void* destination, int64_t elementSize, int64_t count)
{
    // The division test keeps elementSize * count from overflowing; for example, elementSize 8
    // with count 2^61 is refused.
    if (elementSize <= 0 || count <= 0 || destination == nullptr || count > kBufferMaxSize / elementSize)
        return 0;
    int64_t n = elementSize * count;
    if (IsWrap()) {
        if (size == 0)
            return 0;
        cursor = Wrapped(cursor, size);
        // A wrap buffer always delivers all n bytes, repeating its contents when n is larger than
        // the size; the cursor is wrapped afterwards.
        GetBytes(cursor, destination, n);
        cursor = Wrapped(cursor + n, size);
        return n;
    }
    if (cursor < 0)
        cursor = 0;
    if (cursor >= size)
        return 0;
    // A non-wrap read is cut to what remains. For example, size 10, cursor 7 and 8 bytes asked
    // give 3.
    n = Smaller(n, size - cursor);
    std::memcpy(destination, data + cursor, size_t(n));
    cursor += n;
    return n;
}

int64_t IBuffer::WriteBlock(const void* source, int64_t elementSize, int64_t count)
{
    if (elementSize <= 0 || count <= 0 || source == nullptr || count > kBufferMaxSize / elementSize)
        return 0;
    int64_t n = elementSize * count;
    if (kind == BUFFER_KIND_GROW) {
        if (cursor < 0)
            cursor = 0;
        // Grow buffers resize to the exact need here, without the doubling that `Write` uses.
        if (cursor + n > size && !Resize(cursor + n))
            return 0;
    } else if (IsWrap()) {
        if (size == 0)
            return 0;
        cursor = Wrapped(cursor, size);
        PutBytes(cursor, source, n);
        const int64_t end = cursor + n;
        // A write that reaches or passes the end marks the whole buffer as used.
        usedSize = end >= size ? size : Larger(usedSize, end);
        cursor = Wrapped(end, size);
        return n;
    } else {
        if (cursor >= size)
            return 0;
        // Fixed buffers truncate the write to the space that is left.
        n = Smaller(n, size - cursor);
    }
    std::memcpy(data + cursor, source, size_t(n));
    cursor += n;
    RaiseUsed(cursor);
    return n;
}

int32_t Buffer_Fast::Write(int32_t type, const RValue& value)
{
    if (type != BUFFER_U8)
        return -4;
    if (cursor >= size)
        return -2;
    // Only the low byte of the int32 is stored, with no alignment or wrapping.
    data[cursor++] = uint8_t(VXGI32(&value, 0));
    usedSize = Larger(usedSize, cursor);
    return 0;
}

int32_t Buffer_Fast::Read(int32_t type, RValue& out)
{
    SetNumber(out, 0);
    if (type != BUFFER_U8)
        return -4;
    if (cursor >= size)
        return -2;
    // The byte is returned as a real number, not an int32.
    SetNumber(out, data[cursor++]);
    return 0;
}

void Buffer_Fast::Peek(int64_t offset, int32_t type, RValue& out)
{
    // Unlike `IBuffer::Peek`, an out-of-range or wrong-type peek sets `out` to 0.
    SetNumber(out, 0);
    if (type == BUFFER_U8 && offset >= 0 && offset < size)
        SetNumber(out, data[offset]);
}

void Buffer_Fast::Poke(int64_t offset, int32_t type, const RValue& value)
{
    if (type == BUFFER_U8 && offset >= 0 && offset < size) {
        data[offset] = uint8_t(VXGI32(&value, 0));
        usedSize = Larger(usedSize, offset + 1);
    }
}
