// Fire platforms on the built game: always five fire tiles, the orb chain
// made at the platform's place and fastened at (x + 26, y + 5) from the
// first step on, and the chain, its orbs and the row going with the
// platform, whether it breaks at the ceiling, is destroyed by other code,
// or lost a piece.
#include <gtest/gtest.h>

#include "tests/game/world/TileRowGame.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(object_index)

namespace tile_row_test {
namespace {

class FirePlatformTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        Enter(rm::game);
    }

    static CInstance* Chain(CInstance* platform) { return Live(Real(platform, gv::mFireOrbs)); }

    // The ids of the chain's orbs.
    static std::vector<double> Orbs(CInstance* chain)
    {
        std::vector<double> orbs;
        const int count =
            game::Call(bi::array_length_1d, chain, chain, {game::Get(chain, gv::mFireOrbs)}).Int();
        for (int i = 0; i < count; ++i)
            orbs.push_back(game::Get(chain, gv::mFireOrbs, i).Real());
        return orbs;
    }

    static void Destroy(double id) { game::Call(bi::instance_destroy, nullptr, nullptr, {id}); }
};

TEST_F(FirePlatformTest, FiveFireTilesWhateverTheSpawnerHolds)
{
    // A spawner as its Create leaves it for the chains (3 orbs turning at
    // 140 degrees/s), with a tile count the fire platform does not read.
    CInstance* spawner = Create(obj::o_PlatformSpawner);
    game::Set(spawner, gv::mFireChainCount, 3);
    game::Set(spawner, gv::mFireRotationSpeed, 140);
    game::Set(spawner, gv::mPlatformTileCount, 7);
    CInstance* platform = Make(obj::o_FirePlatform, 40, 210);
    EXPECT_EQ(Real(platform, gv::platformWidth), 52);
    const std::vector<CInstance*> row = Tiles(platform);
    ASSERT_EQ(row.size(), 5u);
    const int32_t kinds[] = {obj::o_FireTileL, obj::o_FireTileC, obj::o_FireTileC, obj::o_FireTileC,
                             obj::o_FireTileR};
    const double xs[] = {40, 51, 61, 71, 81};
    for (size_t k = 0; k < row.size(); ++k) {
        ASSERT_NE(row[k], nullptr) << k;
        EXPECT_EQ(game::Get(row[k], bv::object_index).Int(), kinds[k]) << k;
        EXPECT_EQ(X(row[k]), xs[k]) << k;
        EXPECT_EQ(Real(row[k], gv::mPlatform), Id(platform)) << k;
    }
}

TEST_F(FirePlatformTest, TheChainStandsAtTheCreationPlaceUntilTheFirstStepThenAtTheMiddle)
{
    CInstance* platform = Make(obj::o_FirePlatform, 0, 200);
    CInstance* chain = Chain(platform);
    ASSERT_NE(chain, nullptr);
    Place(platform, 130.5, 150);
    EXPECT_EQ(X(chain), 0);
    EXPECT_EQ(Y(chain), 200);
    Frame();
    EXPECT_EQ(X(chain), 156.5);
    EXPECT_EQ(Y(chain), 155);
    EXPECT_EQ(X(Tiles(platform)[4]), 171.5);

    // The controller's own scroll, released here; y kept in single precision.
    CInstance* logic = Controller();
    for (int step = 0; step < 3; ++step) {
        const double before = Y(platform);
        Frame();
        ASSERT_LT(Real(logic, gv::dY), 0) << step;
        EXPECT_EQ(Y(platform), float(before + Real(logic, gv::dY))) << step;
        EXPECT_EQ(X(chain), X(platform) + 26) << step;
        EXPECT_EQ(Y(chain), Y(platform) + 5) << step;
        EXPECT_EQ(Y(Tiles(platform)[0]), Y(platform)) << step;
    }
}

TEST_F(FirePlatformTest, NothingOfItOutlivesThePlatform)
{
    Make(obj::o_SpikeDown, 284, 0);
    CInstance* atCeiling = Make(obj::o_FirePlatform, 250, 4);
    CInstance* removed = Make(obj::o_FirePlatform, 250, 200);
    std::vector<double> gone = {Id(atCeiling), Id(removed), Real(atCeiling, gv::mFireOrbs),
                                Real(removed, gv::mFireOrbs)};
    size_t orbs = 0;
    for (CInstance* platform : {atCeiling, removed}) {
        for (double tile : Ids(Tiles(platform)))
            gone.push_back(tile);
        ASSERT_NE(Chain(platform), nullptr);
        for (double orb : Orbs(Chain(platform)))
            gone.push_back(orb);
        orbs += Orbs(Chain(platform)).size();
    }
    ASSERT_GT(orbs, 0u);
    Destroy(Id(removed));
    Frame();
    for (double id : gone)
        EXPECT_FALSE(Exists(id)) << id;
    // Each tile and each orb went once, through its own Destroy event.
    EXPECT_EQ(Count(obj::o_ExplodeFx), 10 + int(orbs));
}

TEST_F(FirePlatformTest, AMissingChainIsSkippedAndAMissingLeftTileEndsThePlatform)
{
    CInstance* chainless = Make(obj::o_FirePlatform, 100, 200);
    CInstance* headless = Make(obj::o_FirePlatform, 100, 250);
    std::vector<double> gone = Ids(Tiles(headless));
    gone.push_back(Id(headless));
    gone.push_back(Real(headless, gv::mFireOrbs));
    Destroy(Real(chainless, gv::mFireOrbs));
    Destroy(gone[0]);
    Frame();
    Place(chainless, 150, 190);
    Frame();
    EXPECT_EQ(X(Tiles(chainless)[4]), 191);
    EXPECT_EQ(Y(Tiles(chainless)[4]), 190);
    for (double id : gone)
        EXPECT_FALSE(Exists(id)) << id;
}

}  // namespace
}  // namespace tile_row_test
