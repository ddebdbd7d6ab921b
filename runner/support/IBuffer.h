#pragma once
// The byte buffer as the engine's own serialisers see it.
//
// Value serialisation and the saved game state write and read typed items
// at a buffer's cursor through this interface; the script-visible buffers
// (fixed, grow, wrap and fast kinds) implement it. Multi-byte items are
// little-endian. Main thread only.

#include <cstdint>

struct RValue;

// Item types, numbered as the script constants buffer_u8 ... buffer_text.
enum : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

class IBuffer {
public:
    virtual ~IBuffer() = default;

    // Writes the value as one item of the type at the cursor and advances
    // it. 0; -1 for an unknown type or a string value without text; -2 when
    // the item does not fit a buffer that cannot grow.
    virtual int32_t Write(int32_t type, const RValue& value) = 0;

    // Reads one item of the type at the cursor into `out` and advances the
    // cursor. 0; -1 (with `out` the number -3.0) when the item would pass
    // the end, or -1 (with `out` the number 0) for an unknown type. Item
    // kinds: u32 and u64 read as int64, s32 as int32, f32 and f64 as
    // numbers, strings as strings.
    virtual int32_t Read(int32_t type, RValue& out) = 0;

    // Writes the text and its terminating zero (the buffer_string form).
    // The result of `Write`: -1 and nothing written for a null text.
    virtual int32_t WriteString(const char* text) = 0;

    // Reads a buffer_string item: a new memory-manager copy of its text that
    // the caller frees, or null when nothing could be read.
    virtual char* ReadString() = 0;

    // Bytes a reader can still take from the cursor before the end (a wrap
    // buffer answers its whole size). Readers of outside data bound every
    // count they read by it, so a corrupt count never drives a large
    // allocation or a long loop.
    virtual int64_t BytesLeft() const = 0;
};
