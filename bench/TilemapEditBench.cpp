// A frame of a script that rewrites a whole 256 x 256 tilemap: every cell
// set through the tilemap_set built-in (65,536 calls, as compiled game code
// makes them, each finding the map in the running room and checking the
// index against the tile set), then, with argument 1, the map's layer
// drawn through a 1,280 x 720 view and the batch sent (on llvmpipe the
// drawing is rasterised on the CPU, in this thread with LP_NUM_THREADS=0).
// The figure to hold against is the 16.7 ms of a frame at 60 frames a
// second (counter `frame_share`).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Tilemap.h"
#include "runner/startup/GameLoad.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

constexpr int kCells = 256, kSize = 16, kTiles = 8;

datafile::DataFileDesc TileSetGame()
{
    datafile::DataFileDesc desc;
    datafile::BackgroundDesc tiles;
    tiles.name = "ts_edit";
    tiles.width = kSize * (kTiles + 1);
    tiles.height = kSize;
    tiles.tileWidth = tiles.tileHeight = kSize;
    tiles.columns = kTiles + 1;
    tiles.framesPerTile = 1;
    tiles.tileCount = kTiles + 1;
    for (uint32_t t = 0; t <= kTiles; ++t)
        tiles.tileIds.push_back(t);
    desc.backgrounds = {tiles};
    desc.texturePageSize = 256;
    return desc;
}

RValue Number(double x)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    v.val = x;
    return v;
}

void BM_TilemapEditEveryCell(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("tilemap", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    std::vector<uint8_t> image = datafile::DataFile_Build(TileSetGame());
    if (window == nullptr || !Graphics_Init(window, 1280, 720, 0) || !Start_Frame() ||
        !Wad_PrescanChunks(image.data(), uint32_t(image.size())) || !LoadGameData()) {
        state.SkipWithError("no graphics device or game");
        return;
    }
    Function_ClearTable();
    Layer_RegisterBuiltins();
    int32_t index = -1;
    BuiltinFunctionPtr tilemapSet = nullptr;
    if (!Function_Find("tilemap_set", &index)) {
        state.SkipWithError("tilemap_set is not registered");
        return;
    }
    Function_GetEntry(index, nullptr, &tilemapSet, nullptr);
    Layer_InitPools();
    auto* room = new CRoom();
    Room_SetCurrent(room);
    CLayer* layer = Layer_Create(room, 0, "Tiles");
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
    map->tileset = 0;
    map->width = map->height = kCells;
    map->cells = Tilemap_AllocCells(kCells, kCells);
    const int32_t id = Layer_AddElement(room, layer, map, true);

    RValue args[4] = {Number(id), Number(0), Number(0), Number(0)};
    RValue result = Number(0);
    uint32_t frame = 0;
    const GraphicsRect view{0, 0, 1279, 719};
    for (auto _ : state) {
        for (int row = 0; row < kCells; ++row) {
            args[3].val = row;
            for (int column = 0; column < kCells; ++column) {
                args[1].val = double(1 + uint32_t(column + row + frame) % kTiles);
                args[2].val = column;
                tilemapSet(result, nullptr, nullptr, 4, args);
            }
        }
        if (draw) {
            Tilemap_Draw(view, layer, map);
            VertexBatchFlush();
        }
        ++frame;
    }
    state.counters["frame_share"] = benchmark::Counter(
        1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Room_SetCurrent(nullptr);
    delete room;
    Function_ClearTable();
    Background_FreeAll();
    Wad_Free();
    Graphics_Shutdown();
    SDL_DestroyWindow(window);
    MainConsole = savedMain;
}

}  // namespace

BENCHMARK(BM_TilemapEditEveryCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
