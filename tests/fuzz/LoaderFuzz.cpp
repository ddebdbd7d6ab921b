// libFuzzer target: the runner's start-up over arbitrary game files. Each
// input is written as a game file and run by the entry as a user runs it
// (load, the header's checks, the window and the graphics device on the
// offscreen driver, one frame, the shut-down), so header values that reach
// the device are fuzzed with every chunk reader. The same bytes are then
// scanned as a debug information file. Any crash, sanitizer report, hang or
// leak is a fault: a damaged file must only end the run with a message and
// exit code 1. Each run counts as launched by another game, so that an
// error the game's own code raises ends that game and comes back here
// instead of ending the fuzzing process.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/startup/Entry.h"

namespace {

DummyConsole g_quiet;
std::string g_gameFile;

void ScanAsDebugFile(const uint8_t* data, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(size) + 1, __FILE__, __LINE__, false));
    memcpy(copy, data, size);
    copy[size] = 0;
    DebugInfo_Scan(copy, uint32_t(size));
    DebugInfo_Free();
}

bool WriteGameFile(const uint8_t* data, size_t size)
{
    FILE* file = fopen(g_gameFile.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char folder[] = "/tmp/loader-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    g_gameFile = std::string(folder) + "/game.win";
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24) || !WriteGameFile(data, size))
        return 0;
    std::string game = g_gameFile;
    char program[] = "runner", gameOption[] = "-game", framesOption[] = "--frames", frames[] = "1";
    char* argv[] = {program, gameOption, game.data(), framesOption, frames, nullptr};
    Run_LaunchedByGame = true;
    Runner_Main(5, argv);
    ScanAsDebugFile(data, size);
    return 0;
}
