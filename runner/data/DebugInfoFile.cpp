/*
 * Reads a debug file held in memory: DebugInfo_Scan adopts the block, checks its size field and
 * notes where the DBGI, SCPT and INST chunk payloads lie. The lookups then turn list entries into
 * zero-terminated texts or line tables inside that block. DebugInfo_Free releases the block and
 * clears every record, so returned pointers last only until the next scan or free.
 */
#include "runner/data/DebugInfoFile.h"

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/WadImage.h"

DebugInfoTables DebugInfoFile;

namespace {

bool KeepPayload(const WadChunk& chunk, void*)
{
    DebugConsole->Output("Process Chunk: %s   %d\n", chunk.tag, int32_t(chunk.size));
    if (memcmp(chunk.tag, "DBGI", 4) == 0) {
        DebugInfoFile.debugRecords = chunk.payload;
        DebugInfoFile.debugRecordsSize = chunk.size;
    } else if (memcmp(chunk.tag, "SCPT", 4) == 0) {
        DebugInfoFile.codeNames = chunk.payload;
        DebugInfoFile.codeNamesSize = chunk.size;
    } else if (memcmp(chunk.tag, "INST", 4) == 0 && chunk.size >= 4) {
        DebugInfoFile.instanceCount = Wad_U32At(chunk.payload);
        DebugInfoFile.instances = chunk.payload + 4;
        DebugInfoFile.instancesSize = chunk.size - 4;
    }
    return true;
}

// Entry `index` of a list payload (a u32 count, then u32 file offsets):
// the offset, or 0 when the list has no such entry.
uint32_t ListEntry(const uint8_t* payload, uint32_t size, uint32_t index)
{
    // Both the stated count and the bytes present bound the index: a size of 12 allows two entries
    // whatever the count says.
    if (payload == nullptr || size < 4 || index >= Wad_U32At(payload) || index >= (size - 4) / 4)
        return 0;
    return Wad_U32At(payload + 4 + size_t(index) * 4);
}

const char* TextAt(uint32_t offset)
{
    const DebugInfoTables& d = DebugInfoFile;
    // Offset 0 is ListEntry's no-entry answer; a text must also end before the file does.
    if (offset == 0 || offset >= d.size)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(d.file + offset);
    return std::memchr(text, 0, d.size - offset) != nullptr ? text : nullptr;
}

}  // namespace

bool DebugInfo_Scan(uint8_t* file, uint32_t size)
{
    // Any earlier file is released first; a refused file is freed as well, since the tables own
    // it.
    DebugInfo_Free();
    DebugInfoFile.file = file;
    DebugInfoFile.size = size;
    bool sized = file != nullptr && size >= 8 && uint64_t(Wad_U32At(file + 4)) + 8 == size;
    if (!sized || !Wad_ForEachChunk(file, size, KeepPayload, nullptr)) {
        DebugConsole->Output("The debug file is damaged and is not used\n");
        DebugInfo_Free();
        return false;
    }
    return true;
}

const char* DebugInfo_InstanceName(uint32_t n)
{
    const DebugInfoTables& d = DebugInfoFile;
    if (d.instances == nullptr || n >= d.instanceCount || n >= d.instancesSize / 4)
        return nullptr;
    return TextAt(Wad_U32At(d.instances + size_t(n) * 4));
}

bool DebugInfo_LineTable(uint32_t index, const uint8_t** pairs, uint32_t* bytes)
{
    const DebugInfoTables& d = DebugInfoFile;
    const uint32_t offset = ListEntry(d.debugRecords, d.debugRecordsSize, index);
    if (offset == 0 || offset % 4 != 0 || offset >= d.size || d.size - offset < 4)
        return false;
    const uint32_t words = Wad_U32At(d.file + offset);
    // The line table is pairs of u32 words: 5 words give 2 pairs, 16 bytes, and an odd last word
    // is dropped.
    if (words / 2 > (d.size - offset - 4) / 8)
        return false;
    *pairs = d.file + offset + 4;
    *bytes = words / 2 * 8;
    return true;
}

const char* DebugInfo_SourceText(uint32_t index)
{
    return TextAt(ListEntry(DebugInfoFile.codeNames, DebugInfoFile.codeNamesSize, index));
}

void DebugInfo_Free()
{
    MemoryManager_Free(DebugInfoFile.file);
    // Assigning a fresh table leaves every pointer null and every count zero.
    DebugInfoFile = DebugInfoTables{};
}
