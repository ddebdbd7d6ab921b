// CPU time of one tilemap draw: a 320 x 180-cell map of 16 x 16 tiles seen
// through a 1,280 x 720 view (81 x 46 cells written into the vertex batch),
// the view scrolled one pixel per iteration; the batch is drawn outside
// the timing. The whole-map case draws a view that covers the map, which
// takes many blocks of the largest reservation.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "runner/core/Console.h"
#include "runner/data/Background.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Layer.h"
#include "runner/room/Tilemap.h"
#include "runner/startup/GameLoad.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

constexpr int kColumns = 320, kRows = 180, kSize = 16, kTiles = 8;

// A tileset of kTiles + 1 tiles of 16 pixels in one row, 144 x 16 pixels, with ids 0 to 8 in
// order. The map cells use only 1 to 8.
datafile::DataFileDesc TileSetGame()
{
    datafile::DataFileDesc desc;
    datafile::BackgroundDesc tiles;
    tiles.name = "ts_bench";
    tiles.width = kSize * (kTiles + 1);
    tiles.height = kSize;
    tiles.tileWidth = tiles.tileHeight = kSize;
    tiles.columns = kTiles + 1;
    tiles.framesPerTile = 1;
    tiles.tileCount = kTiles + 1;
    for (uint32_t t = 0; t <= kTiles; ++t)
        tiles.tileIds.push_back(t);
    desc.backgrounds = {tiles};
    // A 256-pixel texture page is wider than the 144-pixel set.
    desc.texturePageSize = 256;
    return desc;
}

void DrawMap(benchmark::State& state, bool wholeMap)
{
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("tilemap", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    std::vector<uint8_t> image = datafile::DataFile_Build(TileSetGame());
    // Graphics init, an open frame and the loaded game must all succeed before Tilemap_Draw; if
    // any fails, the benchmark is skipped.
    if (window == nullptr || !Graphics_Init(window, 1280, 720, 0) || !Start_Frame() ||
        !Wad_PrescanChunks(image.data(), uint32_t(image.size())) || !LoadGameData()) {
        state.SkipWithError("no graphics device or game");
        return;
    }
    CLayerTilemapElement map;
    map.kind = LAYER_ELEMENT_TILEMAP;
    map.tileset = 0;
    map.width = kColumns;
    map.height = kRows;
    std::vector<uint32_t> cells(size_t(kColumns) * kRows);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            cells[size_t(y) * kColumns + x] =
                (1 + uint32_t(x * 7 + y * 3) % kTiles) | ((x + y) % 5 == 0 ? TileData_Mirror : 0);
    // The map only borrows the vector's cells, so the pointer is cleared before the vector is
    // destroyed.
    map.cells = cells.data();
    CLayer layer;
    int32_t scroll = 0;
    for (auto _ : state) {
        // Edges are inclusive: the whole map spans 0..5119 by 0..2879, and the view is 1280 x 720
        // starting at scroll.
        const GraphicsRect view = wholeMap ? GraphicsRect{0, 0, kColumns * kSize - 1, kRows * kSize - 1}
                                           : GraphicsRect{scroll, 0, scroll + 1279, 719};
        Tilemap_Draw(view, &layer, &map);
        // Flushing is left out of the timing, so only Tilemap_Draw's filling of the batch is
        // measured.
        state.PauseTiming();
        VertexBatchFlush();
        // Scroll wraps at 5120 - 1280 = 3840, so the view's right edge, scroll + 1279, stays at
        // most 5118 and inside the map.
        scroll = (scroll + 1) % (kColumns * kSize - 1280);
        state.ResumeTiming();
    }
    map.cells = nullptr;
    Background_FreeAll();
    Wad_Free();
    Graphics_Shutdown();
    SDL_DestroyWindow(window);
    MainConsole = savedMain;
}

void BM_TilemapDrawView(benchmark::State& state) { DrawMap(state, false); }
void BM_TilemapDrawWholeMap(benchmark::State& state) { DrawMap(state, true); }

}  // namespace

BENCHMARK(BM_TilemapDrawView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TilemapDrawWholeMap)->Unit(benchmark::kMicrosecond);
