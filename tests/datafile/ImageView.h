// Reads a data file the way the runner's offset tables describe it, without
// any code of the writer: little-endian fields at file offsets, chunks found
// by walking the FORM container. Every read is bounds-checked and fails the
// test instead of reading past the image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datafile_test {

class ImageView {
public:
    explicit ImageView(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    size_t Size() const { return m_bytes.size(); }

    uint8_t U8(size_t at) const { return Check(at, 1) ? m_bytes[at] : 0; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
    uint32_t U32(size_t at) const
    {
        if (!Check(at, 4))
            return 0;
        return uint32_t{m_bytes[at]} | uint32_t{m_bytes[at + 1]} << 8 | uint32_t{m_bytes[at + 2]} << 16 |
               uint32_t{m_bytes[at + 3]} << 24;
    }
    int32_t S32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(size_t at) const
    {
        const uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string Tag(size_t at) const
    {
        return Check(at, 4) ? std::string(reinterpret_cast<const char*>(&m_bytes[at]), 4) : std::string();
    }

    // The zero-terminated text at a file offset.
    std::string Text(size_t at) const
    {
        std::string text;
        for (size_t p = at; Check(p, 1); ++p) {
            if (m_bytes[p] == 0)
                return text;
            text.push_back(static_cast<char>(m_bytes[p]));
        }
        ADD_FAILURE() << "text at " << at << " has no terminating zero byte";
        return text;
    }

    // The file offset of a chunk's payload, found by walking the chunks from
    // offset 8; 0 when the tag is not there.
    size_t Payload(const char* tag) const
    {
        for (size_t at = 8; at + 8 <= m_bytes.size(); at += 8 + U32(at + 4))
            if (Tag(at) == tag)
                return at + 8;
        ADD_FAILURE() << "no chunk " << tag;
        return 0;
    }
    uint32_t PayloadSize(const char* tag) const
    {
        const size_t payload = Payload(tag);
        return payload ? U32(payload - 4) : 0;
    }

private:
    bool Check(size_t at, size_t size) const
    {
        if (at + size <= m_bytes.size())
            return true;
        ADD_FAILURE() << "read of " << size << " bytes at " << at << " past the image end " << m_bytes.size();
        return false;
    }

    const std::vector<uint8_t>& m_bytes;
};

}  // namespace datafile_test
