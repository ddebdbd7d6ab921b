// libFuzzer target: the game data file loader over arbitrary bytes. Both
// chunk passes run over every input, and the same bytes are scanned as a
// debug information file. Any crash, sanitizer report, hang or leak is a
// fault of the loader: a damaged file must only end the load with a
// message.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/data/DataFile.h"
#include "runner/data/DataServices.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/WadImage.h"

namespace {

void NoBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

void RegisterBuiltins()
{
    Function_Register("draw_self", NoBuiltin, 0);
    Function_Register("show_debug_message", NoBuiltin, 1);
}

// The variable-name tables' documented answers, without keeping names:
// defined names get slot + 100000, looked-up and flat names fixed ids.
int32_t DefineName(const char* name, int32_t scope, int32_t slot)
{
    if (scope == -6)
        return strcmp(name, "x") == 0 ? 0 : -1;
    return slot + 100000;
}

int32_t FindOrAddName(const char* name)
{
    return name[0] == 0 ? -1 : 100000 + int32_t(strlen(name));
}

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    return true;
}

void InstallServices()
{
    DataServices_Reset();
    DataServices.InitKWLFunctions = RegisterBuiltins;
    DataServices.Variable_DefineName = DefineName;
    DataServices.Variable_FindOrAddName = FindOrAddName;
    DataServices.Variable_BuiltIn_Find = [](const char*) { return -1; };
    DataServices.Variable_InitTables = [](int32_t, int32_t, int32_t) {};
    DataServices.Variable_LoadLocalNames = [](const uint8_t*, uint32_t, const uint8_t*, uint32_t) {};
    DataServices.Process_Exit = [](int) {};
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
    InstallServices();
    Wad_ClearLoadError();
    Function_ClearTable();
    std::vector<uint8_t> image(data, data + size);
    image.push_back(0);
    uint32_t length = uint32_t(size);
    if (Wad_PrescanChunks(image.data(), length))
        Wad_ProcessChunks(image.data(), length);
    Wad_Free();
    Script_Reset();
    ScanAsDebugFile(data, size);
    return 0;
}
