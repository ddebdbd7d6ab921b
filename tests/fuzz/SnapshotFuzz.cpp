// libFuzzer target: a saved game state queued with game_load_buffer and
// applied at the next step. Every section is checked before anything
// applies; a damaged snapshot is refused, never crashes or leaks.
#include <cstdint>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/run/RoomSwitch.h"
#include "runner/support/BufferManager.h"
#include "runner/run/GameState.h"

namespace {

DummyConsole g_quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    if (size > 1 << 16)
        return 0;
    void* copy = size > 0 ? MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, false) : nullptr;
    if (copy != nullptr)
        std::memcpy(copy, data, size);
    const int32_t index = Buffer_CreateFromMemory(copy, int64_t(size), true);
    Game_LoadFromBuffer(index);
    Game_ApplyPendingLoad();
    Buffer_Free(index);
    Run_FreeRooms();
    return 0;
}
