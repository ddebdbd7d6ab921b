/*
 * Serves fuzz input to the engine's readers through the IBuffer interface, so a reader sees the
 * answers it would get from a real buffer. A cursor moves forward over borrowed bytes: Read
 * assembles an item little-endian and Decode turns its bits into a value, ReadString copies up to
 * the next zero, and both write methods refuse with -2. The buffer does not own the data, so the
 * input must outlive it.
 */
#pragma once
// A read-only byte buffer over fuzz input with the item forms of the
// engine's buffers (little-endian; u32 and u64 read as int64, s32 as int32,
// f32 and f64 as numbers, strings to their zero). Reads past the end answer
// -1 and the number -3, as the engine's buffers do.
#include <cstdint>
#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/support/IBuffer.h"

namespace fuzz {

class InputBuffer : public IBuffer {
public:
    InputBuffer(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    int32_t Write(int32_t, const RValue&) override { return -2; }
    int32_t WriteString(const char*) override { return -2; }

    int32_t Read(int32_t type, RValue& out) override
    {
        // Releasing first and resetting to the number 0 leaves a defined value on every path. An
        // unknown type answers -1 with 0, and a short read answers -1 with -3 without moving the
        // cursor.
        Value_Release(&out);
        out.kind = VALUE_NUMBER;
        out.val = 0;
        size_t size = ItemSize(type);
        if (size == 0)
            return -1;
        // Comparing against the bytes left cannot underflow, because the cursor never passes
        // m_size.
        if (size > m_size - m_cursor) {
            out.val = -3.0;
            return -1;
        }
        uint64_t bits = 0;
        // Walking from the last byte down builds a little-endian value. For example, the bytes 34
        // 12 read as U16 give 0x12 and then 0x1234.
        for (size_t i = size; i-- > 0;)
            bits = bits << 8 | m_data[m_cursor + i];
        m_cursor += size;
        Decode(type, bits, out);
        return 0;
    }

    char* ReadString() override
    {
        // At the end this gives null, not an empty string.
        if (m_cursor >= m_size)
            return nullptr;
        const void* end = memchr(m_data + m_cursor, 0, m_size - m_cursor);
        size_t length = end != nullptr ? size_t(static_cast<const uint8_t*>(end) - (m_data + m_cursor))
                                       : m_size - m_cursor;
        // The copy gets one extra byte for its terminator, and the caller frees it with
        // MemoryManager_Free.
        char* text = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, true));
        memcpy(text, m_data + m_cursor, length);
        text[length] = 0;
        // The terminating zero is consumed when found. Without one, the cursor stops at the end,
        // so the next ReadString answers null.
        m_cursor += end != nullptr ? length + 1 : length;
        return text;
    }

    int64_t BytesLeft() const override { return int64_t(m_size - m_cursor); }

private:
    static size_t ItemSize(int32_t type)
    {
        switch (type) {
        case BUFFER_U8: case BUFFER_S8: case BUFFER_BOOL: return 1;
        case BUFFER_U16: case BUFFER_S16: case BUFFER_F16: return 2;
        case BUFFER_U32: case BUFFER_S32: case BUFFER_F32: return 4;
        case BUFFER_F64: case BUFFER_U64: return 8;
        default: return 0;
        }
    }

    static void Decode(int32_t type, uint64_t bits, RValue& out)
    {
        switch (type) {
        // Casting through int32_t restores the sign, so the bits 0xFFFFFFFF read as -1.
        case BUFFER_S32: out.kind = VALUE_INT32; out.v32 = int32_t(uint32_t(bits)); return;
        // A U64 value above the int64 range wraps to a negative number.
        case BUFFER_U32: case BUFFER_U64: out.kind = VALUE_INT64; out.v64 = int64_t(bits); return;
        // The signed casts sign-extend, so a byte 0xFF reads as -1.
        case BUFFER_S8: out.val = int8_t(bits); return;
        case BUFFER_S16: out.val = int16_t(bits); return;
        case BUFFER_F32: {
            float f;
            uint32_t word = uint32_t(bits);
            memcpy(&f, &word, 4);
            out.val = f;
            return;
        }
        case BUFFER_F64: memcpy(&out.val, &bits, 8); return;
        default: out.val = double(bits); return;
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_cursor = 0;
};

}  // namespace fuzz
