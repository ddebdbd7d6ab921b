// Tilemaps drawn from a writer-made data file and read back from the
// application surface: mirrored, flipped and turned tiles, animation, the
// per-tile path of a trimmed tile set, culling and the batch reservations.
#include "tests/room/RoomTestSupport.h"

#include "runner/data/Background.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/AppSurface.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/Transform.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Tilemap.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using Pixel = std::array<int, 4>;
// The window and the room share this size, so each room pixel maps to one pixel of the application
// surface that At reads back.
constexpr int kWidth = 32, kHeight = 16;
// Colours are packed with red in the low byte and blue in the high byte, which is the order Rgb
// unpacks.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0x00FFFF, kMagenta = 0xFF00FF, kGrey = 0x808080, kBlack = 0;
// Short names for the cell flag bits; a cell value is the tile index ORed with any of them, as in
// TilemapFile's cells.
constexpr uint32_t M = TileData_Mirror, F = TileData_Flip, R = TileData_Rotate;

// Unpacks a packed colour into the RGBA order that Surface_ReadPixels returns, with alpha fixed at
// 255. For example, kYellow 0x00FFFF gives {255, 255, 0, 255}.
Pixel Rgb(uint32_t c) { return {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF), 255}; }

// A tile set of four 4 x 4 tiles in two columns, each slot with a grey
// border of one pixel: tile 1 has four coloured quarters (red, green / blue,
// white), tile 2 is yellow and animates to tile 3, magenta.
datafile::BackgroundDesc TileSet()
{
    datafile::BackgroundDesc b;
    b.name = "ts_quarters";
    // Two slots of 6 pixels across and down (a border pixel, four tile pixels, a border pixel)
    // make 12 x 12. The 144 grey pixels are the borders that the four fills leave.
    b.width = b.height = 12;
    b.pixels.assign(144, kGrey);
    // Writes a 4 x 4 tile inside the border of slot (slotX, slotY). For slot (1, 0), the first
    // pixel is x = 7, y = 1, which is index 1 * 12 + 7 = 19.
    auto fill = [&](int slotX, int slotY, auto colourAt) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                b.pixels[size_t((slotY * 6 + 1 + y) * 12 + slotX * 6 + 1 + x)] = colourAt(x, y);
    };
    fill(0, 0, [](int, int) { return kBlack; });
    // Each 2 x 2 quarter has its own colour, so every mirror, flip or turn moves the colours to
    // quarters that ExpectFirstRow can tell apart.
    fill(1, 0, [](int x, int y) { return y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite); });
    fill(0, 1, [](int, int) { return kYellow; });
    fill(1, 1, [](int, int) { return kMagenta; });
    b.tileWidth = b.tileHeight = 4;
    b.borderX = b.borderY = 1;
    b.columns = 2;
    // tileIds holds framesPerTile entries per tile, 4 x 2 = 8 in all. Tile 2 lists 2 then 3, so it
    // shows yellow and then magenta; the other tiles repeat their own id.
    b.framesPerTile = 2;
    b.tileCount = 4;
    // One sixtieth of a second in microseconds, so one step at 60 steps a second moves the
    // animation one frame, as the animation test expects.
    b.frameTime = 1000000 / 60;
    b.tileIds = {0, 0, 1, 1, 2, 3, 3, 3};
    return b;
}

// One room of 32 x 16 pixels: black under a tilemap layer at (2, 4) whose
// first row is the quartered tile plain, mirrored, flipped, turned and all
// three, then the animated tile, an empty cell carrying a flag and a cell
// beyond the tile count.
datafile::DataFileDesc TilemapFile()
{
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    desc.backgrounds = {TileSet()};
    desc.texturePageSize = 32;
    datafile::RoomDesc room;
    room.name = "r_tiles";
    room.width = kWidth;
    room.height = kHeight;
    datafile::RoomLayerDesc floor;
    floor.name = "Floor";
    floor.id = 1;
    floor.kind = 1;
    floor.depth = 200;
    // Opaque black under the tiles, so any pixel that no tile covers reads back black.
    floor.background.colour = 0xFF000000;
    datafile::RoomLayerDesc tiles;
    tiles.name = "Tiles";
    tiles.id = 2;
    tiles.kind = 4;
    // The smaller depth than the floor's 200 puts the tiles on top of it.
    tiles.depth = 100;
    // Column c of the first row covers x from 2 + 4c to 5 + 4c and y from 4 to 7; Quarters and
    // ExpectFirstRow sample at these positions.
    tiles.x = 2;
    tiles.y = 4;
    tiles.tileset = 0;
    tiles.tilemapWidth = 8;
    tiles.tilemapHeight = 2;
    // Cell 6 is tile 0 with only the flip flag set. Cell 7 names tile 5, which is past the tile
    // count of 4.
    tiles.cells = {1, 1 | M, 1 | F, 1 | R, 1 | M | F | R, 2, F, 5};
    room.layers = {floor, tiles};
    desc.rooms = {room};
    desc.header.roomOrder = {0};
    return desc;
}

class TilemapDrawTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        // The static makes SDL video and the GL library start only once per process, however many
        // tests run; each test still checks the stored result.
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        window_ = SDL_CreateWindow("tiles", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(window_, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        // Clears the application surface state and the camera cache left by an earlier test before
        // the data file loads.
        AppSurface = AppSurfaceState{};
        CameraCache_Clear();
        ASSERT_TRUE(Load(TilemapFile())) << Wad_LoadError();
        EnterRoom(0);
    }

    void TearDown() override
    {
        // TheGlobalMaskHidesTilesWithoutTouchingCells sets the mask to 0. Restoring it here keeps
        // later tests drawing their tiles.
        TilemapGlobalMask = 0x7FFFFFFF;
        // The current room is cleared before its CRoom is unbound and deleted, so no global keeps
        // pointing at freed memory.
        Room_SetCurrent(nullptr);
        if (room_ != nullptr) {
            Layer_UnbindRoom(room_);
            delete room_;
        }
        CameraManager.EndRoom();
        CameraManager.FreeAll();
        Camera_DefaultId = -1;
        Surface_FreeAll();
        Surface_SetApplicationSurface(-1);
        Background_FreeAll();
        RoomFixture::TearDown();
        // Textures are freed after the fixture teardown. The graphics device is shut down before
        // its window is destroyed.
        Texture_FreeAll();
        Graphics_Shutdown();
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    // Draws and edits act on a fresh CRoom copied from the room resource; the resize test reaches
    // the resource itself through Room_Get.
    void EnterRoom(int32_t index)
    {
        if (Camera_DefaultId < 0)
            Camera_CreateDefault();
        room_ = new CRoom();
        Room_SetCurrent(room_);
        room_->CopyFrom(Room_Get(index), true, true);
        CameraManager.BeginRoom();
        Layer_BindRoom(room_);
    }

    CLayerTilemapElement* Map()
    {
        CLayer* layer = Layer_FindByName(room_, "Tiles");
        // The cast assumes the first element of the "Tiles" layer is its tilemap, which holds for
        // TilemapFile.
        return layer != nullptr ? static_cast<CLayerTilemapElement*>(layer->firstElement) : nullptr;
    }

    // A failed read is reported but still returns zeros, so the comparison that follows also
    // fails.
    Pixel At(int x, int y)
    {
        uint8_t p[4] = {};
        EXPECT_TRUE(Surface_ReadPixels(Surface_GetApplicationSurface(), x, y, 1, 1, p));
        return {p[0], p[1], p[2], p[3]};
    }

    // The four quarters of the cell at column c of the first row.
    std::array<Pixel, 4> Quarters(int c)
    {
        // The samples at +1 and +2 fall in different 2 x 2 quarters of the cell. For column 1, the
        // cell starts at x = 6, so it samples x = 7 and x = 8 on y = 5 and y = 6.
        const int x = 2 + 4 * c, y = 4;
        return {At(x + 1, y + 1), At(x + 2, y + 1), At(x + 1, y + 2), At(x + 2, y + 2)};
    }

    void ExpectFirstRow(const char* path)
    {
        // Worked example for column 4: mirroring red, green / blue, white gives green, red /
        // white, blue. Flipping that gives white, blue / green, red, and turning it clockwise
        // gives green, white / red, blue.
        const struct {
            const char* what;
            int column;
            std::array<uint32_t, 4> quarters;  // top-left, top-right, bottom-left, bottom-right
        } cases[] = {
            {"plain", 0, {kRed, kGreen, kBlue, kWhite}},
            {"mirrored", 1, {kGreen, kRed, kWhite, kBlue}},
            {"flipped", 2, {kBlue, kWhite, kRed, kGreen}},
            {"turned clockwise", 3, {kBlue, kRed, kWhite, kGreen}},
            {"mirrored, flipped, then turned", 4, {kGreen, kWhite, kRed, kBlue}},
        };
        for (const auto& c : cases) {
            const auto got = Quarters(c.column);
            for (int q = 0; q < 4; ++q)
                EXPECT_EQ(got[size_t(q)], Rgb(c.quarters[size_t(q)])) << path << ": " << c.what << ", quarter " << q;
        }
        // x = 23 lies in column 5, whose tile 2 is still on its first tile id (yellow) before any
        // update.
        EXPECT_EQ(At(2 + 20 + 1, 5), Rgb(kYellow)) << path << ": the animated tile at frame 0";
        EXPECT_EQ(At(2 + 24 + 1, 5), Rgb(kBlack)) << path << ": an empty cell with a flag draws nothing";
        EXPECT_EQ(At(2 + 28 + 1, 5), Rgb(kBlack)) << path << ": an index beyond the tile count draws nothing";
        // x = 1 is left of the layer's x of 2, so no tile may reach it.
        EXPECT_EQ(At(1, 5), Rgb(kBlack)) << path << ": the layer's offset";
    }

    SDL_Window* window_ = nullptr;
    CRoom* room_ = nullptr;
};

TEST_F(TilemapDrawTest, CellsShowTheirTilesInEveryOrientation)
{
    DrawRoom();
    ExpectFirstRow("batched");
}

TEST_F(TilemapDrawTest, ATrimmedTileSetDrawsEachTileWhereTheBatchWould)
{
    // Trimmed on its page (the frame is taller than the picture), with the
    // texel scales still 1.
    TexturePageEntry* entry = Background_Get(0)->GetPageEntry();
    ASSERT_NE(entry, nullptr);
    // The entry is restored after drawing, so the bounds change does not last beyond this test.
    const TexturePageEntry saved = *entry;
    // Adding 4 to both heights makes the frame taller than the picture while the texel scales stay
    // 1. That is enough to take the draw off the batched path.
    entry->boundingHeight = int16_t(entry->boundingHeight + 4);
    entry->sourceHeight = int16_t(entry->sourceHeight + 4);
    ASSERT_FALSE(TileSet_GetDrawParams(Background_Get(0)).batched);
    DrawRoom();
    *entry = saved;
    ExpectFirstRow("per tile");
}

TEST_F(TilemapDrawTest, AnimationAdvancesByFrameTimeAndGameSpeed)
{
    CLayerTilemapElement* map = Map();
    ASSERT_NE(map, nullptr);
    // The argument is the game speed. At 60, one update adds one frame time of 1/60 s, which is
    // exactly one frame.
    Layer_UpdateRoom(room_, 60.0);
    EXPECT_NEAR(map->frame, 1.0f, 1e-3f) << "one frame time per step at 60 steps a second";
    DrawRoom();
    // Frame 1 selects tile 2's second id, 3, which is magenta.
    EXPECT_EQ(At(2 + 20 + 1, 5), Rgb(kMagenta));
    Layer_UpdateRoom(room_, 60.0);
    // A second update reaches frame 2, which wraps to 0 because framesPerTile is 2.
    EXPECT_LT(map->frame, 0.01f) << "wraps at the frames per tile";
    Layer_UpdateRoom(room_, 0.0);
    // With a speed of 0, the test only requires that the frame does not become NaN.
    EXPECT_FALSE(std::isnan(map->frame)) << "a stopped game speed leaves the frame";
}

TEST_F(TilemapDrawTest, TheGlobalMaskHidesTilesWithoutTouchingCells)
{
    // A zero mask hides every tile while drawing, but the stored cell value stays as it was.
    TilemapGlobalMask = 0;
    DrawRoom();
    EXPECT_EQ(At(3, 5), Rgb(kBlack));
    EXPECT_EQ(Map()->cells[0], 1u);
}

TEST_F(TilemapDrawTest, CullingAndReservationsFollowTheCellsInView)
{
    CLayerTilemapElement* map = Map();
    ASSERT_NE(map, nullptr);
    // 100 x 60 cells of 4 pixels make a map of 400 x 240 pixels, far larger than the 32 x 16 view.
    ASSERT_TRUE(Tilemap_Resize(map, 100, 60));
    for (int32_t i = 0; i < 100 * 60; ++i)
        map->cells[i] = 1;
    CLayer* layer = map->layer;
    layer->x = -6;  // the first column reaches 2 pixels into the view
    layer->y = 0;
    const TexturedVertex* first = nullptr;
    // Flushing first leaves the staging area empty, so count and the reserveCalls difference
    // measure only this Tilemap_Draw. first is taken before the second flush empties the staging
    // area.
    auto draw = [&](GraphicsRect view) {
        VertexBatchFlush();
        const uint64_t calls = g_VertexBatch.reserveCalls;
        Tilemap_Draw(view, layer, map);
        first = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
        const uint64_t reservations = g_VertexBatch.reserveCalls - calls;
        const uint32_t vertices = g_VertexBatch.count;
        VertexBatchFlush();
        return std::pair{reservations, vertices};
    };
    // Columns 1 to 9 (x from -2 to 34) and rows 0 to 3 of 4-pixel cells.
    auto [calls, vertices] = draw({0, 0, 31, 15});
    EXPECT_EQ(calls, 1u);
    // Each quad takes 6 vertices, so 9 columns x 4 rows give 216.
    EXPECT_EQ(vertices, 9u * 4u * 6u);
    EXPECT_FLOAT_EQ(first->x, -2.0f) << "the first column whose cell reaches into the view";

    // 51 columns by 60 rows: 3,060 cells take two blocks, the first of
    // 2,730 quads.
    std::tie(calls, vertices) = draw({0, 0, 199, 239});
    EXPECT_EQ(calls, 2u);

    // Only three cells hold a tile: the rest of the block is handed back.
    std::fill(map->cells, map->cells + 100 * 60, 0u);
    // Cells 1 and 5 are in row 0 and cell 101 is in row 1, column 1; all three lie inside the
    // columns 1 to 9 and rows 0 to 3 of this view.
    map->cells[1] = map->cells[5] = map->cells[101] = 1;
    std::tie(calls, vertices) = draw({0, 0, 31, 15});
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(vertices, 3u * 6u);

    // The map covers only x 0..400 and y 0..240, so no cell reaches this view.
    std::tie(calls, vertices) = draw({1000, 1000, 1031, 1015});
    EXPECT_EQ(calls, 0u) << "a map outside the view reserves nothing";
}

TEST_F(TilemapDrawTest, ResizeKeepsOverlappingCellsAndNeverWritesTheFile)
{
    // The room resource's map points into the data file.
    CLayer* fileLayer = Layer_FindByName(Room_Get(0), "Tiles");
    // This is the resource's map, not the copy that EnterRoom made.
    auto* fileMap = static_cast<CLayerTilemapElement*>(fileLayer->firstElement);
    ASSERT_TRUE(Wad_Contains(fileMap->cells));
    const uint32_t* fileCells = fileMap->cells;
    // The resize copies cells into storage of their own and leaves the data file's words
    // untouched. The 3 x 3 map keeps row 0's first three cells; rows 1 and 2 read 0.
    ASSERT_TRUE(Tilemap_Resize(fileMap, 3, 3));
    EXPECT_FALSE(Wad_Contains(fileMap->cells));
    EXPECT_EQ(fileCells[1], 1u | M) << "the file's words stay";
    const std::vector<uint32_t> kept(fileMap->cells, fileMap->cells + 9);
    EXPECT_EQ(kept, (std::vector<uint32_t>{1, 1 | M, 1 | F, 0, 0, 0, 0, 0, 0}));
    // A width of 0 and a negative height both end up as 1, and cell 0 keeps its value of 1.
    ASSERT_TRUE(Tilemap_Resize(fileMap, 0, -4));
    EXPECT_EQ(fileMap->width, 1);
    EXPECT_EQ(fileMap->height, 1);
    EXPECT_EQ(fileMap->cells[0], 1u);
    // 8192 x 2049 = 16,785,408 cells, which is past 2^24 = 16,777,216. The resize is refused and
    // the size stays as it was.
    EXPECT_FALSE(Tilemap_Resize(fileMap, 1 << 13, (1 << 11) + 1)) << "more than 2^24 cells";
    EXPECT_EQ(fileMap->width, 1);
}

TEST_F(TilemapDrawTest, SingleTilesWrapNegativeFrames)
{
    const CBackground* set = Background_Get(0);
    const struct {
        uint32_t value;
        int32_t frame;
        uint32_t colour;
    } cases[] = {{2, 0, kYellow}, {2, 1, kMagenta}, {2, -1, kMagenta}, {2, -2, kYellow}, {2, 3, kMagenta}};
    for (const auto& c : cases) {
        // Redrawing the room first clears the previous case's tile. The tile is then drawn at (0,
        // 0) on the application surface and flushed before the read.
        DrawRoom();
        Surface_SetTarget(Surface_GetApplicationSurface());
        Tile_Draw(Graphics_GetViewBounds(), set, c.value, c.frame, 0, 0, 0);
        VertexBatchFlush();
        Surface_ResetTarget();
        EXPECT_EQ(At(1, 1), Rgb(c.colour)) << "frame " << c.frame;
    }
}

}  // namespace
