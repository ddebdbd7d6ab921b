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

}  // namespace

bool DebugInfo_Scan(uint8_t* file, uint32_t size)
{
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
    const uint32_t offset = Wad_U32At(d.instances + size_t(n) * 4);
    if (offset == 0 || offset >= d.size)
        return nullptr;
    const char* name = reinterpret_cast<const char*>(d.file + offset);
    if (std::memchr(name, 0, d.size - offset) == nullptr)
        return nullptr;
    return name;
}

void DebugInfo_Free()
{
    MemoryManager_Free(DebugInfoFile.file);
    DebugInfoFile = DebugInfoTables{};
}
