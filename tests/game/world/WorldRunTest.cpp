// A run on the built game end to end, with SDL keys: the courses are laid
// by the test where a level's generator would lay them. The player falls
// onto a row of tiles and rides it up with the world, walks across the
// right edge of the 180-px play area onto a row at the left, drops onto an
// enemy and stomps it for a coin, walks to the goal flag and wins; and the
// bottom spike row kills a player who falls into it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/foundation/InstanceCompat.h"
#include "runner/object/InstanceList.h"
#include "tests/game/world/LevelRun.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace world_run_test {
namespace {

class WorldRunTest : public level_run::LevelRun {
protected:
    // An instance made as the game's creators make one: its Create runs at
    // (x, y).
    CInstance* Make(int object, double px, double py)
    {
        const game::Value id = game::Run(kwl_Script_instance_create, nullptr, nullptr, {px, py, object});
        return Instance_FindById(id.Int());
    }

    // A row of `centre` + 2 tiles with its left tile at (x, y); the tiles
    // come at its next step.
    CInstance* Row(double px, double py, int centre)
    {
        game::Set(First(obj::o_PlatformSpawner), gv::mPlatformTileCount, centre);
        return Make(obj::o_Platform, px, py);
    }

    static std::vector<CInstance*> Tiles(CInstance* platform)
    {
        std::vector<CInstance*> tiles;
        const game::Value list = game::Get(platform, gv::mTiles);
        const int n = game::Call(bi::array_length_1d, nullptr, nullptr, {list}).Int();
        for (int i = 0; i < n; ++i)
            tiles.push_back(Instance_FindById(game::Get(platform, gv::mTiles, i).Int()));
        return tiles;
    }

    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }
    static double Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }
    static bool Exists(double id) { return game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool(); }
    static double X(CInstance* instance) { return Real(instance, bv::x); }
    static double Y(CInstance* instance) { return Real(instance, bv::y); }

    // Steps until the condition holds; false when `limit` steps pass first.
    bool Until(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
};

TEST_F(WorldRunTest, APlayerLandsRidesWrapsStompsAndReachesTheFlag)
{
    Enter(3);
    QuietCourse();
    // The right row reaches past the play area's right edge (centre + 90),
    // the left one starts before its left edge, at the same height.
    CInstance* right = Row(330, 240, 3);
    CInstance* left = Row(186, 240, 5);
    Step();
    ASSERT_EQ(Tiles(right).size(), 5u);
    ASSERT_EQ(Tiles(left).size(), 7u);

    // Lands on the right row and rides it up with the world.
    CInstance* player = Make(obj::o_Player, 345, 200);
    ASSERT_TRUE(Until([&] { return Real(player, gv::mLandedPlatform) == Id(right); }, 120)) << "lands";
    ASSERT_TRUE(Until([&] { return std::abs(Y(player) - (Y(Tiles(right)[0]) - 1)) < 1.5; }, 30)) << "stands on the row";
    const double rowBefore = Y(Tiles(right)[0]);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_LT(Y(Tiles(right)[0]), rowBefore - 5) << "the row rose with the world";
    EXPECT_NEAR(Y(player), Y(Tiles(right)[0]) - 1, 1.5) << "and the player with it";

    KeyDown(SDLK_RIGHT);
    const double half = 569 / 2.0;
    ASSERT_TRUE(Until([&] { return X(player) < half; }, 240)) << "wraps across the right edge";
    EXPECT_GE(X(player), half - 90);
    EXPECT_NEAR(Y(player), Y(Tiles(left)[0]) - 1, 1.5) << "onto the left row's tiles";
    KeyUp(SDLK_RIGHT);
    Step();

    // A still enemy on a row below, and the flag at that row's right end;
    // the player drops onto the enemy from above, clear of the rows above.
    CInstance* low = Row(270, Y(Tiles(left)[0]) + 60, 6);
    Step();
    CInstance* enemy = Make(obj::o_Enemy, 295, Y(low));
    game::Set(enemy, gv::mPlatform, Id(low));
    game::Set(enemy, gv::mSpeed, 0);
    CInstance* flag = Make(obj::o_Flag, 0, 0);
    game::Set(flag, gv::mPlatformRef, Id(low));
    Step();
    game::Set(player, bv::x, 295);
    game::Set(player, bv::y, Y(low) - 40);
    ASSERT_TRUE(Until([&] { return Real(enemy, gv::mDead) == 1; }, 120)) << "stomps the enemy";
    EXPECT_NE(Real(player, gv::mState), 3) << "a stomp does not hurt";
    EXPECT_GE(Count(obj::o_Coin), 1) << "and pays a coin";

    KeyDown(SDLK_RIGHT);
    ASSERT_TRUE(Until([&] { return Real(flag, gv::mActivated) == 1; }, 240)) << "reaches the flag";
    KeyUp(SDLK_RIGHT);
    EXPECT_EQ(Real(player, gv::mInvulnerable), 1);
}

TEST_F(WorldRunTest, TheBottomSpikeRowKillsAFallingPlayer)
{
    Enter(3);
    QuietCourse();
    CInstance* player = Make(obj::o_Player, 569 / 2.0, 250);
    ASSERT_TRUE(Until([&] { return Real(player, gv::mState) == 3; }, 120)) << "dies on the spikes";
    EXPECT_EQ(Real(player, gv::mTouchBottomSpikes), 1);
}

}  // namespace
}  // namespace world_run_test
