// Plain platforms on the built game: the row a platform builds from the
// tile count its room and spawners give, the tiles following the platform
// from its next step on, the scroll, the break at the ceiling spikes (the
// left tile alone), rows with tiles that other code removed, the tiles'
// families, and the player landing on a row and riding it.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/TileRowGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(object_get_parent)
GAME_BUILTIN(object_is_ancestor)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(bbox_top)

namespace tile_row_test {
namespace {

class PlatformTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
    }

    // Every tile at its place in the row of the platform's (x, y), naming
    // the platform, of the objects given (left, centre, right).
    static void ExpectRow(CInstance* platform, size_t tiles, int32_t left, int32_t centre, int32_t right)
    {
        const std::vector<CInstance*> row = Tiles(platform);
        ASSERT_EQ(row.size(), tiles);
        EXPECT_EQ(Real(platform, gv::platformWidth), 22 + 10 * (double(tiles) - 2));
        for (size_t k = 0; k < row.size(); ++k) {
            ASSERT_NE(row[k], nullptr) << k;
            const int32_t object = k == 0 ? left : k + 1 == row.size() ? right : centre;
            EXPECT_EQ(game::Get(row[k], bv::object_index).Int(), object) << k;
            EXPECT_EQ(X(row[k]), X(platform) + (k == 0 ? 0 : 11 + 10 * (double(k) - 1))) << k;
            EXPECT_EQ(Y(row[k]), Y(platform)) << k;
            EXPECT_EQ(Real(row[k], gv::mPlatform), Id(platform)) << k;
        }
    }

    static void Destroy(double id) { game::Call(bi::instance_destroy, nullptr, nullptr, {id}); }
};

TEST_F(PlatformTest, TheRowHasTheCentreTilesItsRoomAndSpawnerGive)
{
    const struct {
        int room;
        int spawner;  // -1: none
        double count;
        size_t tiles;
    } cases[] = {
        {rm::game, -1, 0, 5},                          // no spawner: 3 centre tiles
        {rm::game, obj::o_PlatformSpawner, 0, 2},      // the two end tiles alone
        {rm::game, obj::o_PlatformSpawner, -2, 2},
        {rm::game, obj::o_PlatformSpawner, 6, 8},
        {rm::game, obj::o_BossPlatformSpawner, 2, 4},  // no platform spawner: the boss's
        {rm::temp, obj::o_PlatformSpawner, 6, 22},     // outside the play room: 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + std::to_string(c.spawner) + " " + std::to_string(c.count));
        Enter(c.room);
        if (c.spawner >= 0)
            game::Set(Create(c.spawner), gv::mPlatformTileCount, c.count);
        ExpectRow(Make(obj::o_Platform, 30.5, 200), c.tiles, obj::o_TileL, obj::o_TileC, obj::o_TileR);
    }
}

TEST_F(PlatformTest, TilesFollowAtTheNextStepWithTheScrollAndDrawAtWholePixels)
{
    Enter(rm::game);
    CInstance* platform = Make(obj::o_Platform, 0, 200);
    Place(platform, 100.25, 150);
    EXPECT_EQ(X(Tiles(platform)[4]), 41) << "until the platform's step";
    Frame();
    ExpectRow(platform, 5, obj::o_TileL, obj::o_TileC, obj::o_TileR);
    // The draw used whole pixels and gave the fraction back.
    EXPECT_EQ(X(Tiles(platform)[0]), 100.25);
    EXPECT_EQ(Real(Tiles(platform)[0], gv::storeX), 100.25);

    // The plain platform takes the scroll through get_dY (the controller's
    // own, released here), its y kept in single precision.
    Controller();
    for (int step = 0; step < 3; ++step) {
        const double before = Y(platform);
        Frame();
        ASSERT_LT(Scroll(), 0) << step;
        EXPECT_EQ(Y(platform), float(before + Scroll())) << step;
        ExpectRow(platform, 5, obj::o_TileL, obj::o_TileC, obj::o_TileR);
    }
}

TEST_F(PlatformTest, OnlyTheLeftTileBreaksTheRowAtTheCeiling)
{
    Enter(rm::game);
    // Rows 0 to 9 and columns 194 to 373.
    CInstance* ceiling = Make(obj::o_SpikeDown, 284, 0);
    CInstance* rightUnder = Make(obj::o_Platform, 150, 5);  // left tile 150-160 clear, the right end under
    CInstance* below = Make(obj::o_Platform, 300, 10);      // one row below the spikes
    CInstance* first = Make(obj::o_Platform, 200, 5);
    CInstance* second = Make(obj::o_Platform, 360, 0);
    std::vector<double> broken = {Id(first), Id(second)};
    for (CInstance* platform : {first, second})
        for (double tile : Ids(Tiles(platform)))
            broken.push_back(tile);
    std::vector<double> kept = {Id(rightUnder), Id(below)};
    for (CInstance* platform : {rightUnder, below})
        for (double tile : Ids(Tiles(platform)))
            kept.push_back(tile);
    Frame();
    for (double id : kept)
        EXPECT_TRUE(Exists(id)) << id;
    for (double id : broken)
        EXPECT_FALSE(Exists(id)) << id;
    // One explosion a broken tile; two breaks in one step flash once.
    EXPECT_EQ(Count(obj::o_ExplodeFx), 10);
    EXPECT_GT(Real(ceiling, gv::mFlashAlpha), 0);
    EXPECT_LE(Real(ceiling, gv::mFlashAlpha), 0.5);
}

TEST_F(PlatformTest, MissingTilesAreSkippedAndAMissingLeftTileEndsTheRow)
{
    Enter(rm::game);
    CInstance* holed = Make(obj::o_Platform, 100, 200);
    CInstance* headless = Make(obj::o_Platform, 100, 250);
    std::vector<double> gone = Ids(Tiles(headless));
    gone.push_back(Id(headless));
    Destroy(Id(Tiles(holed)[2]));
    Destroy(gone[0]);
    Frame();
    Place(holed, 140, 180);
    Frame();
    const std::vector<CInstance*> row = Tiles(holed);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[2], nullptr);
    for (size_t k : {0u, 1u, 3u, 4u}) {
        ASSERT_NE(row[k], nullptr) << k;
        EXPECT_EQ(X(row[k]), 140 + (k == 0 ? 0 : 11 + 10 * (double(k) - 1))) << k;
        EXPECT_EQ(Y(row[k]), 180) << k;
    }
    for (double id : gone)
        EXPECT_FALSE(Exists(id)) << id;
}

TEST_F(PlatformTest, TilesAreWallsAndOnlyPlainAndFireTilesAreBaseTiles)
{
    const struct {
        int32_t object, ancestor;
        bool is;
    } cases[] = {
        {obj::o_TileL, obj::o_BaseTile, true},         {obj::o_TileC, obj::o_Wall, true},
        {obj::o_FireTileL, obj::o_BaseTile, true},     {obj::o_FireTileC, obj::o_Wall, true},
        {obj::o_FireTileR, obj::o_BaseTile, true},     {obj::o_BaseTile, obj::o_Wall, true},
        {obj::o_SpikeTileL, obj::o_BaseSpikeTile, true}, {obj::o_SpikeTileC, obj::o_Wall, true},
        {obj::o_SpikeTileR, obj::o_BaseTile, false},   {obj::o_BaseSpikeTile, obj::o_Wall, true},
        {obj::o_BaseSpikeTile, obj::o_BaseTile, false}, {obj::o_Platform, obj::o_Scrollables, true},
        {obj::o_FirePlatform, obj::o_Scrollables, true}, {obj::o_SpikePlatform, obj::o_Scrollables, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::Call(bi::object_is_ancestor, nullptr, nullptr, {c.object, c.ancestor}).Bool(), c.is)
            << c.object << " " << c.ancestor;
    // The landing names the platform of a tile whose direct parent is the
    // base tile.
    for (const int32_t tile : {obj::o_TileR, obj::o_FireTileL, obj::o_FireTileC, obj::o_FireTileR})
        EXPECT_EQ(game::Call(bi::object_get_parent, nullptr, nullptr, {tile}).Int(), obj::o_BaseTile) << tile;
}

TEST_F(PlatformTest, ThePlayerLandsOnARowAndRidesIt)
{
    Enter(rm::game);
    CInstance* platform = Make(obj::o_Platform, 270, 200);
    CInstance* player = Make(obj::o_Player, 290, 197);
    for (int step = 0; step < 2000 && Real(player, gv::mLandedPlatform) != Id(platform); ++step)
        Frame();
    ASSERT_EQ(Real(player, gv::mLandedPlatform), Id(platform));
    EXPECT_EQ(Y(player), 199) << "on the tiles' top row";

    // Lifted by the scroll (the controller's own, released here) and by
    // hand, 1.5 pixels a step; the row's y kept in single precision.
    Controller();
    double scrolled = Y(platform);
    for (int step = 0; step < 30; ++step) {
        scrolled -= 1.5;
        Place(platform, X(platform), scrolled);
        Frame();
        scrolled = float(scrolled + Scroll());
        const double top = game::Get(Tiles(platform)[2], bv::bbox_top).Real();
        EXPECT_GE(Y(player), top - 1) << step;
        EXPECT_LT(Y(player), top) << step;
    }
    EXPECT_DOUBLE_EQ(Y(platform), scrolled) << "the row rose with the world";
    EXPECT_NE(Real(player, gv::mState), 3);
}

}  // namespace
}  // namespace tile_row_test
