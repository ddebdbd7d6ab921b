// CDataImage: the growing bytes of a data file while its chunks are written.
// Positions in the image are file offsets (the image starts with the FORM
// header), so a record's position is what other records store to point at
// it. Texts are collected into one string pool; a reference to a text is
// written as a placeholder and filled in when the string chunk is laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace datafile {

class CDataImage {
public:
    CDataImage();

    size_t Pos() const { return m_bytes.size(); }

    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Bytes(const void* data, size_t size);
    void Zero(size_t size) { m_bytes.resize(m_bytes.size() + size, 0); }
    void Align4() { Zero((4 - m_bytes.size() % 4) % 4); }

    uint32_t Read32(size_t at) const;
    void Patch32(size_t at, uint32_t v);

    // A u32 holding the offset of the text itself (the byte after its
    // length word), as every record but the string chunk's own table holds.
    void TextRef(const std::string& text);
    // Makes the text the next entry of the string chunk's table now, so that
    // its index there is fixed; returns that index.
    uint32_t Intern(const std::string& text);

    // An offset table: a u32 count then count u32 slots, all 0 until
    // SetEntry fills slot i with the current position. Returns the position
    // of the first slot.
    size_t BeginTable(uint32_t count);
    void SetEntry(size_t table, uint32_t i) { Patch32(table + 4 * size_t{i}, Offset(Pos())); }

    // Chunks: an 8-byte header, the tag in file order and the payload size.
    void BeginChunk(const char tag[4]);
    void EndChunk();

    // The string chunk payload: u32 count, count offsets each pointing at a
    // u32 length followed by the text and a zero byte.
    void WriteStringPayload();

    // Resolves every text reference and the FORM size. Throws
    // std::length_error when the image does not fit 32-bit offsets, and
    // std::logic_error when a referenced text was never laid out.
    std::vector<uint8_t> Finish();

    static uint32_t Offset(size_t pos);

private:
    struct TextFixup {
        size_t at;
        uint32_t index;
    };

    std::vector<uint8_t> m_bytes;
    size_t m_chunkStart = 0;
    bool m_inChunk = false;
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, uint32_t> m_textIndex;
    std::vector<size_t> m_textPos;  // position of each text's length word, once laid out
    std::vector<TextFixup> m_fixups;
};

}  // namespace datafile
