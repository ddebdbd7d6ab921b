// Load time of a game data file of about 5 MB made by the writer, from the
// start of the load (finding and reading the file) to the end of
// PrepareGame: both chunk passes over 2,400 code entries of byte code
// (2 KB each), about 60,000 function and variable uses patched in it
// against a built-in table the size of the game's, and the verification of
// every entry before anything runs.
//
// The texture set-up: a file of about 5 MB whose four 2,048 x 2,048 pages
// (noise, so that they compress like art rather than like flat colour)
// are loaded and then each given its GPU copy, as the first frame that
// draws them does: with the pages decoded one after the other at first use
// (argument 0, the old path) and decoded ahead on worker threads while the
// rest of the file loads (argument 1).
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/data/DataFile.h"
#include "runner/run/PrepareGame.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/PageDecode.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/startup/GameLoad.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

constexpr uint32_t kCodeEntries = 2400;
constexpr uint32_t kInstructionsPerEntry = 256;  // 8 bytes each: 2 KB of byte code per entry
constexpr uint32_t kFunctions = 300;
constexpr uint32_t kUsesPerFunction = 100;
constexpr uint32_t kVariables = 600;
constexpr uint32_t kUsesPerVariable = 50;
constexpr uint32_t kBuiltins = 2800;

void NoBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

void RegisterBuiltins()
{
    for (uint32_t i = 0; i < kBuiltins; ++i)
        Function_Register(("builtin_" + std::to_string(i)).c_str(), NoBuiltin, -1);
}

// Spreads the uses over the whole byte code: use k lands on a distinct
// 8-byte slot because the stride shares no factor with the total.
uint32_t UseSlot(uint32_t k)
{
    constexpr uint32_t total = kCodeEntries * kInstructionsPerEntry;
    return uint32_t((uint64_t(k) * 7919) % total);
}

// Each entry's byte code in the writer's assembly: 256 slots of 8 bytes,
// a built-in call or a variable read where a use falls, else a push and a
// pop of an int. Every value a use leaves is popped by a later slot (or at
// the end), so the code is what the load's verifier accepts.
std::vector<datafile::AsmSource> FillerAssembly()
{
    std::vector<std::string> uses(size_t(kCodeEntries) * kInstructionsPerEntry);
    uint32_t k = 0;
    for (uint32_t f = 0; f < kFunctions; ++f)
        for (uint32_t u = 0; u < kUsesPerFunction; ++u)
            uses[UseSlot(k++)] = "call.i builtin_" + std::to_string(f * 9) + " 0\n";
    for (uint32_t v = 0; v < kVariables; ++v)
        for (uint32_t u = 0; u < kUsesPerVariable; ++u)
            uses[UseSlot(k++)] = (v % 2 == 0 ? "push.v self.variable_" : "push.v global.variable_") +
                                 std::to_string(v) + "\n";
    std::vector<datafile::AsmSource> sources;
    for (uint32_t i = 0; i < kCodeEntries; ++i) {
        std::string text;
        uint32_t pending = 0;
        for (uint32_t slot = 0; slot < kInstructionsPerEntry; ++slot) {
            const std::string& use = uses[size_t(i) * kInstructionsPerEntry + slot];
            if (!use.empty()) {
                text += use;
                ++pending;
            } else if (pending > 0) {
                text += "popz.v\nb 1\n";
                --pending;
            } else {
                text += "push.i.e 0\npopz.i\n";
            }
        }
        for (; pending > 0; --pending)
            text += "popz.v\n";
        sources.push_back({i, std::move(text), "filler"});
    }
    return sources;
}

datafile::DataFileDesc BigGame()
{
    datafile::DataFileDesc desc;
    for (uint32_t i = 0; i < kCodeEntries; ++i)
        desc.code.push_back({.name = "kwl_Script_s" + std::to_string(i)});
    for (uint32_t i = 0; i < kCodeEntries; ++i)
        desc.scripts.push_back(datafile::ScriptDesc{std::to_string(i).insert(0, 1, 's'), i});
    datafile::Asm_AssembleAll(desc, FillerAssembly(), nullptr);
    return desc;
}

std::string WriteGameFile(const datafile::DataFileDesc& desc)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    char path[] = "/tmp/load-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    close(fd);
    return path;
}

void InstallServices()
{
    static DummyConsole quiet;
    MainConsole = &quiet;
    DebugConsole = &quiet;
}

void BM_LoadGame(benchmark::State& state)
{
    std::string path = WriteGameFile(BigGame());
    InstallServices();
    int64_t bytes = 0;
    for (auto _ : state) {
        // The game's own built-ins join the engine's, which the load registers.
        Function_ClearTable();
        RegisterBuiltins();
        bool loaded = RunnerLoadGame(path.c_str()) && Wad_PrescanChunks(Wad_Image, Wad_Length) &&
                      LoadGameData() && PrepareGame();
        if (!loaded) {
            state.SkipWithError(Wad_LoadError());
            break;
        }
        bytes += Wad_Length;
        state.PauseTiming();
        Wad_Free();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    state.counters["file_MB"] = double(bytes) / double(state.iterations()) / 1e6;
    unlink(path.c_str());
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

constexpr int32_t kPageSide = 2048;
constexpr uint32_t kPages = 4;

// One sprite of four page-sized frames, each a different random pattern
// (about half its pixels opaque).
datafile::DataFileDesc PagedGame()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc sprite;
    sprite.name = "s_pages";
    sprite.width = sprite.height = kPageSide;
    sprite.frameCount = kPages;
    uint32_t state = 12345;
    for (uint32_t frame = 0; frame < kPages; ++frame) {
        std::vector<std::string> rows(kPageSide, std::string(kPageSide, '.'));
        for (std::string& row : rows)
            for (char& c : row) {
                state = state * 1103515245u + 12345u;
                c = (state >> 16) & 1 ? '#' : '.';
            }
        sprite.masks.push_back(std::move(rows));
    }
    sprite.writeMasks = false;  // the file is its pages
    desc.sprites.push_back(std::move(sprite));
    return desc;
}

void BM_TextureSetup(benchmark::State& state)
{
    const bool ahead = state.range(0) != 0;
    std::string path = WriteGameFile(PagedGame());
    InstallServices();
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("load", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr || !Graphics_Init(window, 64, 64, 0)) {
        state.SkipWithError("no GL device");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        Function_ClearTable();
        bool loaded = RunnerLoadGame(path.c_str()) && Wad_PrescanChunks(Wad_Image, Wad_Length) && LoadGameData();
        if (!loaded || Texture_PageCount() != int32_t(kPages)) {
            state.SkipWithError(loaded ? "not four pages" : Wad_LoadError());
            break;
        }
        if (!ahead)
            PageDecode_DropAll();
        for (int32_t page = 0; page < Texture_PageCount(); ++page) {
            GraphicsTexture* t = Texture_GetObject(Texture_PageTextureId(page));
            Graphics_PrepareTexture(t, false, 0);
            if (t->gpu == nullptr)
                state.SkipWithError("a page made no GPU copy");
        }
        glFinish();
        bytes += Wad_Length;
        state.PauseTiming();
        Texture_FreeAll();
        Wad_Free();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / double(state.iterations()) / 1e6;
    Graphics_Shutdown();
    SDL_DestroyWindow(window);
    unlink(path.c_str());
}
BENCHMARK(BM_TextureSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
