/*
 * Implements the debugger's wire encodings. The writer appends every multi-byte value to its byte
 * vector through U8, low byte first. The reader moves a cursor toward m_end, and each read returns
 * false when too few bytes are left. Debug_WriteValue encodes a script value by its kind using
 * these writer calls.
 */
#include "runner/debugger/DebuggerWire.h"

#include <cstring>

#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/debugger/DebuggerHandles.h"

void DebugWriter::U16(uint16_t value)
{
    U8(uint8_t(value));
    U8(uint8_t(value >> 8));
}

void DebugWriter::U32(uint32_t value)
{
    // Bytes go out low first: 0x11223344 is written as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        U8(uint8_t(value >> shift));
}

void DebugWriter::U64(uint64_t value)
{
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
}

void DebugWriter::F32(float value)
{
    uint32_t bits;
    // memcpy copies the float's bit pattern into the integer, so the bits are sent unchanged.
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void DebugWriter::F64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    U64(bits);
}

void DebugWriter::Bytes(const void* data, size_t length)
{
    const auto* from = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), from, from + length);
}

void DebugWriter::String(const char* text)
{
    if (text == nullptr)
        text = "<null>";
    const size_t length = strlen(text);
    // The length includes the terminating zero: "ab" is sent as 3, then 'a', 'b', 0.
    U32(uint32_t(length + 1));
    Bytes(text, length + 1);
}

void DebugWriter::ByteBlock(const void* data, uint32_t length)
{
    U32(length);
    Bytes(data, length);
    // Pads up to a multiple of 4: a length of 5 adds 3 zero bytes, and a length of 8 adds none
    // because (4 - 0) % 4 is 0.
    m_bytes.resize(m_bytes.size() + (4 - length % 4) % 4, 0);
}

void DebugWriter::PatchU32(size_t at, uint32_t value)
{
    // Overwrites four bytes that already exist, so `at` must be a position that Placeholder
    // returned.
    for (int i = 0; i < 4; ++i)
        m_bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

bool DebugReader::U32(uint32_t* out)
{
    if (Left() < 4)
        return false;
    *out = uint32_t(m_at[0]) | uint32_t(m_at[1]) << 8 | uint32_t(m_at[2]) << 16 | uint32_t(m_at[3]) << 24;
    m_at += 4;
    return true;
}

bool DebugReader::I32(int32_t* out)
{
    uint32_t bits;
    if (!U32(&bits))
        return false;
    *out = int32_t(bits);
    return true;
}

bool DebugReader::U64(uint64_t* out)
{
    uint32_t low, high;
    // Checking for 8 bytes first means a remainder of 4 to 7 bytes fails without consuming the low
    // half.
    if (Left() < 8 || !U32(&low) || !U32(&high))
        return false;
    *out = uint64_t(high) << 32 | low;
    return true;
}

bool DebugReader::F64(double* out)
{
    uint64_t bits;
    if (!U64(&bits))
        return false;
    std::memcpy(out, &bits, 8);
    return true;
}

bool DebugReader::String(std::string* out)
{
    uint32_t length;
    // A length of zero is refused because every string carries at least its zero byte. The text
    // stops at the first zero inside the field, but the cursor skips the whole field.
    if (!U32(&length) || length == 0 || Left() < length)
        return false;
    out->assign(reinterpret_cast<const char*>(m_at), strnlen(reinterpret_cast<const char*>(m_at), length));
    m_at += length;
    return true;
}

bool DebugReader::Bytes(size_t length, std::vector<uint8_t>* out)
{
    if (Left() < length)
        return false;
    out->assign(m_at, m_at + length);
    m_at += length;
    return true;
}

bool DebugReader::Skip(size_t length)
{
    if (Left() < length)
        return false;
    m_at += length;
    return true;
}

void Debug_WriteValue(DebugWriter& out, const RValue& value)
{
    out.U32(value.kind);
    // The switch uses only the low 28 bits of kind, while the full kind word has already been
    // sent.
    switch (value.kind & 0x0FFFFFFF) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        out.F64(value.val);
        break;
    case VALUE_STRING:
        out.String(value.pString != nullptr ? value.pString->text : nullptr);
        break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
        out.U64(Debug_HandleFor(value));
        break;
    case VALUE_INT32:
        out.I32(value.v32);
        break;
    case VALUE_INT64:
        out.U64(uint64_t(value.v64));
        break;
    // Any other kind is sent as its kind word alone.
    default:
        break;
    }
}
