#pragma once
// The debugger protocol's encodings: little-endian fields written one by
// one into a reply, a bounded reader over a request, and the typed-value
// encoding. Everything a request holds is outside input: a read past the
// request's end fails the reader, and the command is then refused.

#include <cstdint>
#include <string>
#include <vector>

struct RValue;

constexpr uint32_t DEBUG_FRAME_MAGIC = 0xBE11C0DE;

class DebugWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(uint32_t(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void F64(double value);
    void Bytes(const void* data, size_t length);
    // uint32 length + 1, the text, one zero byte; null is sent as "<null>".
    void String(const char* text);
    void String(const std::string& text) { String(text.c_str()); }
    // uint32 length, the bytes, zero bytes up to a multiple of 4.
    void ByteBlock(const void* data, uint32_t length);

    // Where the next field goes, and a uint32 written again at `at`.
    size_t Position() const { return m_bytes.size(); }
    void PatchU32(size_t at, uint32_t value);
    // A count written as 0 now and patched when its entries are written.
    size_t Placeholder()
    {
        const size_t at = Position();
        U32(0);
        return at;
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

class DebugReader {
public:
    DebugReader(const uint8_t* data, size_t length) : m_at(data), m_end(data + length) {}

    bool U32(uint32_t* out);
    bool I32(int32_t* out);
    bool U64(uint64_t* out);
    bool F64(double* out);
    // A `string` field: uint32 n (the text and its zero), then n bytes.
    bool String(std::string* out);
    bool Bytes(size_t length, std::vector<uint8_t>* out);
    bool Skip(size_t length);
    size_t Left() const { return size_t(m_end - m_at); }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// Writes a script value: its kind word, then the payload by kind (number
// and bool a float64, string a `string`, array and object a uint64 handle
// from the handle table, int32, int64; nothing for the rest).
void Debug_WriteValue(DebugWriter& out, const RValue& value);
