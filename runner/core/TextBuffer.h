#pragma once
// A growable text for building strings (value concatenation, repeated
// strings, error texts). Growth is by half again the capacity, or by half
// again the length needed when that is more, so appends are amortised.

#include <cstddef>
#include <cstdint>

struct RValue;

class CTextBuffer {
public:
    CTextBuffer() = default;
    // Frees the text and zeroes every field.
    ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // Makes room for `n` more bytes after the text plus a terminator, and
    // answers where to write them (the text's end). The caller writes there
    // and then calls `Advance` with the number of characters written. Null
    // when the memory cannot be had, and (after a run-time error) when the
    // text would grow past the longest string (REFSTRING_MAX_LENGTH); the
    // buffer is then unchanged.
    char* Reserve(size_t n);
    // Counts `n` characters written at the `Reserve` position and ends the
    // text after them.
    void Advance(size_t n);

    // Appends a zero-terminated text; null appends nothing.
    void Append(const char* text);

    // Appends the engine's text form of a value; defined with the value
    // operators, which know every kind.
    void AppendValue(const RValue& value);

    // The text so far, always terminated ("" before anything was appended).
    const char* Text() const { return text != nullptr ? text : ""; }
    uint32_t Length() const { return length; }
    uint32_t Capacity() const { return capacity; }

private:
    char* text = nullptr;   // memory-manager block
    uint32_t capacity = 0;  // bytes
    uint32_t length = 0;    // bytes, terminator excluded
};
