/*
 * Builds a data file in memory as little-endian bytes behind an 8-byte FORM header, whose size
 * word is filled in last. Chunks are opened and closed one at a time, and each chunk's size is
 * patched when it closes. Texts are interned into one pool. TextRef leaves a zero placeholder and
 * a fixup, which Finish fills in once WriteStringPayload has laid out the pool. So the string
 * payload must be written after the last reference and before Finish.
 */
#include "tools/datafile/DataImage.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace datafile {

// The size after the tag is known only when the image is finished.
CDataImage::CDataImage() : m_bytes{'F', 'O', 'R', 'M', 0, 0, 0, 0} {}

void CDataImage::U16(uint16_t v)
{
    // Low byte first: 0x1234 is written as 34 12.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void CDataImage::U32(uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<uint8_t>(v >> shift));
}

void CDataImage::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void CDataImage::Bytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    const size_t at = m_bytes.size();
    m_bytes.resize(at + size);
    std::memcpy(m_bytes.data() + at, data, size);
}

uint32_t CDataImage::Read32(size_t at) const
{
    if (at + 4 > m_bytes.size())
        throw std::out_of_range("read past the end of the data image");
    return uint32_t{m_bytes[at]} | uint32_t{m_bytes[at + 1]} << 8 | uint32_t{m_bytes[at + 2]} << 16 |
           uint32_t{m_bytes[at + 3]} << 24;
}

void CDataImage::Patch32(size_t at, uint32_t v)
{
    if (at + 4 > m_bytes.size())
        throw std::out_of_range("patch past the end of the data image");
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t CDataImage::Offset(size_t pos)
{
    if (pos > std::numeric_limits<uint32_t>::max())
        throw std::length_error("data file larger than 32-bit offsets can address");
    return static_cast<uint32_t>(pos);
}

uint32_t CDataImage::Intern(const std::string& text)
{
    // A repeated text keeps its first index: interning "a", "b", "a" yields 0, 1, 0.
    auto [it, added] = m_textIndex.try_emplace(text, static_cast<uint32_t>(m_texts.size()));
    if (added)
        m_texts.push_back(text);
    return it->second;
}

void CDataImage::TextRef(const std::string& text)
{
    m_fixups.push_back({Pos(), Intern(text)});
    U32(0);
}

size_t CDataImage::BeginTable(uint32_t count)
{
    U32(count);
    size_t table = Pos();
    // For a count of 3 written at position 16, the slots occupy 20 to 31 and 20 is returned.
    Zero(4 * size_t{count});
    return table;
}

void CDataImage::BeginChunk(const char tag[4])
{
    if (m_inChunk)
        throw std::logic_error("chunk begun inside another chunk");
    Bytes(tag, 4);
    U32(0);
    m_chunkStart = Pos();
    m_inChunk = true;
}

void CDataImage::EndChunk()
{
    if (!m_inChunk)
        throw std::logic_error("chunk ended without being begun");
    Align4();  // the next chunk's header and records stay word-aligned
    // The size word sits just before m_chunkStart and counts the payload plus its padding, not the
    // 8-byte header.
    Patch32(m_chunkStart - 4, Offset(Pos() - m_chunkStart));
    m_inChunk = false;
}

void CDataImage::WriteStringPayload()
{
    // Every text referenced so far, plus those interned ahead of time, is
    // laid out here; references made after this point would have no target.
    size_t table = BeginTable(static_cast<uint32_t>(m_texts.size()));
    // Only texts interned before this call get a position; a later one has an index past this
    // size, which Finish rejects.
    m_textPos.assign(m_texts.size(), 0);
    for (uint32_t i = 0; i < m_texts.size(); ++i) {
        Align4();
        m_textPos[i] = Pos();
        SetEntry(table, i);
        U32(Offset(m_texts[i].size()));
        Bytes(m_texts[i].data(), m_texts[i].size());
        U8(0);
    }
    Align4();
}

std::vector<uint8_t> CDataImage::Finish()
{
    if (m_inChunk)
        throw std::logic_error("data image finished inside a chunk");
    for (const TextFixup& f : m_fixups) {
        if (f.index >= m_textPos.size())
            throw std::logic_error("text referenced after the string chunk was written");
        // Adding 4 skips the length word, so each reference lands on the first text byte.
        Patch32(f.at, Offset(m_textPos[f.index] + 4));
    }
    // The FORM size counts everything after its own 8-byte header.
    Patch32(4, Offset(Pos() - 8));
    return std::move(m_bytes);
}

}  // namespace datafile
