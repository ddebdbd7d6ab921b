#include "runner/core/Crc32.h"

#include <cstring>

namespace {

struct CrcTable {
    uint32_t entries[256];
};

CrcTable MakeTable()
{
    CrcTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        table.entries[i] = entry;
    }
    return table;
}

// Network and loader threads checksum too: the first caller on any thread
// builds the table, exactly once, and the others wait for it.
const CrcTable& Table()
{
    static const CrcTable table = MakeTable();
    return table;
}

uint32_t Crc32_Update(uint32_t crc, const uint8_t* bytes, size_t length)
{
    const uint32_t* entries = Table().entries;
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ entries[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

}  // namespace

void CRC32_BuildTable() { Table(); }

uint32_t CRC32_Buffer(const void* data, size_t length)
{
    return Crc32_Update(0xFFFFFFFFu, static_cast<const uint8_t*>(data), length);
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr)
        return 0xFFFFFFFFu;
    return CRC32_Buffer(text, std::strlen(text));
}
