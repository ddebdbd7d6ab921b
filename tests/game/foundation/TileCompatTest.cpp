// Free tiles on room layers: layers found or made by depth, counting and
// numbering over all layers, half-open coverage, shifting by depth.
#include <gmock/gmock.h>

#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;

// Counts the current room's layers, so a test can tell whether tile_add made a new layer or reused
// one.
int32_t LayerCount() { return Layer_RoomSetIfAny(Room_GetCurrent())->count; }

class TileScripts : public CompatGame {
protected:
    // tile_add(background, left, top, width, height, x, y, depth) of a
    // 16 x 8 region at (2, 3).
    double AddTile(double x, double y, double depth)
    {
        // Returns the new tile's id as a number, which the tests compare and pass back to the
        // tile_get_* and tile_set_* scripts.
        return Number("tile_add", {N(0), N(2), N(3), N(16), N(8), N(x), N(y), N(depth)});
    }
};

TEST_F(TileScripts, TileAddFindsTheLayerOfItsDepthOrMakesOne)
{
    const int32_t before = LayerCount();
    const double first = AddTile(10, 20, 1000);
    EXPECT_EQ(LayerCount(), before + 1);
    // A depth a millionth above 1000 still lands on the layer made for 1000, so layer depths are
    // matched within a margin; tile_get_depth below reads 1000, not 1000.000001.
    const double second = AddTile(30, 40, 1000.000001);
    EXPECT_EQ(LayerCount(), before + 1);
    EXPECT_NE(first, second);
    // The room's own layer at depth 400 takes a tile of that depth.
    AddTile(0, 0, 400);
    EXPECT_EQ(LayerCount(), before + 1);

    EXPECT_EQ(Number("tile_get_depth", {N(second)}), 1000);
    EXPECT_EQ(Number("tile_get_x", {N(second)}), 30);
    EXPECT_EQ(Number("tile_get_y", {N(second)}), 40);
    // Left and top are the region's corner (2, 3) given by AddTile, kept apart from the placed
    // position x, y.
    EXPECT_EQ(Number("tile_get_left", {N(second)}), 2);
    EXPECT_EQ(Number("tile_get_top", {N(second)}), 3);
}

TEST_F(TileScripts, TilesAreNumberedOverAllLayersInLayerOrder)
{
    EXPECT_EQ(Number("tile_get_count"), 0);
    // With no tiles, index 0 is already past the count and reads -1.
    EXPECT_EQ(Number("tile_get_id", {N(0)}), -1);
    const double back = AddTile(0, 0, 500);
    const double front = AddTile(0, 0, -50);
    const double front2 = AddTile(0, 0, -50);
    EXPECT_EQ(Number("tile_get_count"), 3);
    // Layers run from the smallest depth; within one, the layer's own
    // element order counts.
    EXPECT_THAT((std::vector<double>{Number("tile_get_id", {N(0)}), Number("tile_get_id", {N(1)})}),
                ::testing::UnorderedElementsAre(front, front2));
    // The depth-500 layer comes after the -50 one, so the back tile takes index 2, and index 3 is
    // past the count of 3.
    EXPECT_EQ(Number("tile_get_id", {N(2)}), back);
    EXPECT_EQ(Number("tile_get_id", {N(3)}), -1);

    // tile_delete answers 0; the remaining tiles close up, so front2 moves from index 1 to 0 and
    // back from 2 to 1.
    EXPECT_EQ(Number("tile_delete", {N(front)}), 0);
    EXPECT_EQ(Number("tile_get_count"), 2);
    EXPECT_EQ(Number("tile_get_id", {N(0)}), front2);
    EXPECT_EQ(Number("tile_get_id", {N(1)}), back);
}

TEST_F(TileScripts, TileLayerFindCoversLeftAndTopEdgesButNotRightAndBottom)
{
    // A 16 x 8 tile at (100, 50), and a mirrored one (xscale -1) at
    // (300, 50) that covers x 284 to 300.
    const double tile = AddTile(100, 50, 7);
    const double mirrored = AddTile(300, 50, 7);
    // With xscale -1 the 16 px width runs left of x, so the mirrored tile covers [284, 300) rather
    // than [300, 316).
    Number("tile_set_scale", {N(mirrored), N(-1), N(1)});
    // 115.9 and 57.9 lie inside; 116 and 58 are the excluded right and bottom edges. 115.999995
    // still finds nothing, so the right edge is compared within a margin.
    const struct {
        double x, y, found;
    } cases[] = {
        {100, 50, tile},  {115.9, 57.9, tile}, {116, 50, -1},       {100, 58, -1},      {99.9, 50, -1},
        {100, 49.9, -1},  {115.999995, 50, -1}, {284, 50, mirrored}, {299.9, 57, mirrored}, {300, 50, -1},
        {283.9, 50, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number("tile_layer_find", {N(7), N(c.x), N(c.y)}), c.found) << c.x << ", " << c.y;
    // Another depth finds nothing there.
    EXPECT_EQ(Number("tile_layer_find", {N(8), N(100), N(50)}), -1);
}

TEST_F(TileScripts, TileLayerShiftMovesOnlyTheTilesOfThatDepth)
{
    const double moved = AddTile(10, 20, 30);
    const double kept = AddTile(10, 20, 31);
    // Depth 30 moves by (5, -7): x 10 becomes 15 and y 20 becomes 13, while the depth-31 tile
    // stays at (10, 20).
    EXPECT_EQ(Number("tile_layer_shift", {N(30), N(5), N(-7)}), 0);
    EXPECT_EQ(Number("tile_get_x", {N(moved)}), 15);
    EXPECT_EQ(Number("tile_get_y", {N(moved)}), 13);
    EXPECT_EQ(Number("tile_get_x", {N(kept)}), 10);
    EXPECT_EQ(Number("tile_get_y", {N(kept)}), 20);
}

TEST_F(TileScripts, SettersWriteTheTileAndAnswerAsTheirTileCallsDo)
{
    const double tile = AddTile(0, 0, 30);
    EXPECT_EQ(Number("tile_set_position", {N(tile), N(64), N(32)}), 0);
    EXPECT_EQ(Number("tile_set_region", {N(tile), N(4), N(5), N(6), N(7)}), 0);
    EXPECT_EQ(Number("tile_set_scale", {N(tile), N(2), N(3)}), 0);
    // Alpha and blend answer -1 where the other setters answer 0, yet all five write the tile, as
    // the field reads below show.
    EXPECT_EQ(Number("tile_set_alpha", {N(tile), N(0.5)}), -1);
    EXPECT_EQ(Number("tile_set_blend", {N(tile), N(0x123456)}), -1);
    // Reads the element straight from the room's layers, so the checks see the stored fields
    // rather than the getters' answers.
    const CLayerTileElement* t = static_cast<const CLayerTileElement*>(
        Layer_FindElementById(Room_GetCurrent(), int32_t(tile), nullptr));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, 64.0f);
    EXPECT_EQ(t->y, 32.0f);
    EXPECT_EQ(t->left, 4);
    EXPECT_EQ(t->top, 5);
    EXPECT_EQ(t->width, 6);
    EXPECT_EQ(t->height, 7);
    EXPECT_EQ(t->xscale, 2.0f);
    EXPECT_EQ(t->yscale, 3.0f);
    EXPECT_EQ(t->alpha, 0.5f);
    EXPECT_EQ(t->blend, 0x123456u);
    // A 6 x 7 region scaled 2 x 3 at (64, 32) reaches below x 76 and y 53, so a point 0.1 inside
    // that corner finds the tile.
    EXPECT_EQ(Number("tile_layer_find", {N(30), N(64 + 2 * 6 - 0.1), N(32 + 3 * 7 - 0.1)}), tile);
}

TEST_F(TileScripts, IdsThatAreNoTileReadAsZeroAndWriteNothing)
{
    const double tile = AddTile(5, 6, 30);
    // Neither -1 nor 123456 is a tile: getters read 0, and setter and delete answer 0 without
    // touching the real tile, as the count and x checked below show.
    for (double id : {-1.0, 123456.0}) {
        EXPECT_EQ(Number("tile_get_left", {N(id)}), 0) << id;
        EXPECT_EQ(Number("tile_get_top", {N(id)}), 0) << id;
        EXPECT_EQ(Number("tile_get_x", {N(id)}), 0) << id;
        EXPECT_EQ(Number("tile_set_position", {N(id), N(1), N(2)}), 0) << id;
        EXPECT_EQ(Number("tile_delete", {N(id)}), 0) << id;
    }
    EXPECT_EQ(Number("tile_get_count"), 1);
    EXPECT_EQ(Number("tile_get_x", {N(tile)}), 5);
}

}  // namespace
