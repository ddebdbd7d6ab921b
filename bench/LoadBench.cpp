// Load time of a game data file of about 5 MB made by the writer, from the
// start of the load (finding and reading the file) to the end of
// PrepareGame: both chunk passes, the check of 2,400 code entries against
// the compiled routines, about 60,000 function and variable uses patched in
// the byte code, 900 compiled references resolved and a built-in table the
// size of the game's.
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
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/data/DataFile.h"
#include "runner/data/PrepareGame.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/PageDecode.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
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

// Spreads the uses over the whole byte code: step k lands on a distinct
// instruction because the stride shares no factor with the total.
datafile::CodeUse UseNumber(uint32_t k)
{
    constexpr uint32_t total = kCodeEntries * kInstructionsPerEntry;
    uint32_t slot = uint32_t((uint64_t(k) * 7919) % total);
    return {slot / kInstructionsPerEntry, (slot % kInstructionsPerEntry) * 8};
}

std::vector<uint8_t> FillerByteCode()
{
    std::vector<uint8_t> byteCode(kInstructionsPerEntry * 8, 0);
    for (uint32_t i = 0; i < kInstructionsPerEntry; ++i) {
        byteCode[i * 8 + 2] = 0x02;  // an instruction with a four-byte operand
        byteCode[i * 8 + 3] = 0x4D;
    }
    return byteCode;
}

datafile::DataFileDesc BigGame()
{
    datafile::DataFileDesc desc;
    const std::vector<uint8_t> byteCode = FillerByteCode();
    for (uint32_t i = 0; i < kCodeEntries; ++i)
        desc.code.push_back({.name = "kwl_Script_s" + std::to_string(i), .byteCode = byteCode});
    for (uint32_t i = 0; i < kCodeEntries; ++i)
        desc.scripts.push_back(datafile::ScriptDesc{std::to_string(i).insert(0, 1, 's'), i});
    uint32_t k = 0;
    for (uint32_t f = 0; f < kFunctions; ++f) {
        datafile::FunctionDesc function{"builtin_" + std::to_string(f * 9), {}};
        for (uint32_t u = 0; u < kUsesPerFunction; ++u)
            function.uses.push_back(UseNumber(k++));
        desc.functions.push_back(function);
    }
    desc.globalVariableCount = kVariables;
    desc.instanceVariableCount = kVariables;
    for (uint32_t v = 0; v < kVariables; ++v) {
        datafile::VariableDesc variable{"variable_" + std::to_string(v), v % 2 == 0 ? -1 : -5, int32_t(v), {}};
        for (uint32_t u = 0; u < kUsesPerVariable; ++u)
            variable.uses.push_back(UseNumber(k++));
        desc.variables.push_back(variable);
    }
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

RValue& NoScript(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    return result;
}

// The compiled side: one script routine per code entry, and the variable
// and built-in references its code would make.
struct CompiledGame {
    std::vector<std::string> names;
    std::vector<CompiledFunctionPair> pairs;
    std::vector<std::string> referenceNames;
    std::vector<CodeVariableRef> variables;
    std::vector<CodeVariableRef*> variableList;
    std::vector<CodeBuiltinRef> builtins;
    std::vector<CodeBuiltinRef*> builtinList;
    CompiledCodeLink link{};

    CompiledGame()
    {
        for (uint32_t i = 0; i < kCodeEntries; ++i)
            names.push_back("kwl_Script_s" + std::to_string(i));
        for (const std::string& name : names)
            pairs.emplace_back(name.c_str(), NoScript);
        for (uint32_t v = 0; v < kVariables; ++v)
            referenceNames.push_back("variable_" + std::to_string(v));
        for (uint32_t f = 0; f < kFunctions; ++f)
            referenceNames.push_back("builtin_" + std::to_string(f * 9));
        for (uint32_t v = 0; v < kVariables; ++v)
            variables.push_back({referenceNames[v].c_str(), int32_t(v)});
        for (uint32_t f = 0; f < kFunctions; ++f)
            builtins.push_back({referenceNames[kVariables + f].c_str(), 0});
        for (CodeVariableRef& ref : variables)
            variableList.push_back(&ref);
        variableList.push_back(nullptr);
        for (CodeBuiltinRef& ref : builtins)
            builtinList.push_back(&ref);
        builtinList.push_back(nullptr);
        link = {nullptr, 0, int32_t(kVariables), int32_t(kVariables), int32_t(kCodeEntries),
                variableList.data(), builtinList.data(), pairs.data(), nullptr};
    }
};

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
    CompiledGame game;
    CodeLink_Current = &game.link;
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
    CodeLink_Current = nullptr;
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
