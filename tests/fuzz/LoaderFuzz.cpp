// libFuzzer target: the game data file loader over arbitrary bytes. Both
// chunk passes run over every input, with the readers of rooms (and their
// layers), objects, options, languages, embedded images and texture groups
// registered as a running game has them, and the same bytes are scanned as
// a debug information file. Any crash, sanitizer report, hang or leak is a
// fault of the loader: a damaged file must only end the load with a
// message.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzGame.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/data/DataFile.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/WadImage.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/RoomTable.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    return true;
}

void ScanAsDebugFile(const uint8_t* data, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(size) + 1, __FILE__, __LINE__, false));
    memcpy(copy, data, size);
    copy[size] = 0;
    DebugInfo_Scan(copy, uint32_t(size));
    DebugInfo_Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    if (size > (1u << 24))
        return 0;
    fuzz::InstallGameServices();
    Wad_ClearLoadError();
    Function_ClearTable();
    std::vector<uint8_t> image(data, data + size);
    image.push_back(0);
    uint32_t length = uint32_t(size);
    if (Wad_PrescanChunks(image.data(), length))
        Wad_ProcessChunks(image.data(), length);
    Room_FreeAll();
    CameraManager.FreeAll();
    Object_FreeAll();
    Wad_Free();
    Script_Reset();
    ScanAsDebugFile(data, size);
    return 0;
}
