// The level finish on the built game: every tile leaves one piece of debris
// before anything goes; platforms with their rows, walking enemies, flags
// and the bottom spikes go, while coins, bullets and the ceiling spikes
// stay; the level finishes once the player is strictly more than 32 pixels
// below the play area and alive, or 2 s of game time after the sequence
// began when there is no player. A won flag sets the whole sequence off.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/game/world/TileRowGame.h"

namespace tile_row_test {
namespace {

class LevelFinishTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        Enter(rm::game);
    }

    static double Bottom() { return game::CallScript(scr::get_gamespace_bottom, nullptr, nullptr).Real(); }
};

TEST_F(LevelFinishTest, TheLevelBreaksIntoDebrisAndTheRestStays)
{
    std::vector<CInstance*> platforms = {Make(obj::o_Platform, 100, 150), Make(obj::o_FirePlatform, 200, 200),
                                         Make(obj::o_SpikePlatform, 300, 250)};
    std::multiset<std::pair<double, double>> places;
    std::vector<double> gone;
    for (CInstance* platform : platforms) {
        gone.push_back(Id(platform));
        for (CInstance* tile : Tiles(platform)) {
            places.insert({X(tile), Y(tile)});
            gone.push_back(Id(tile));
            if (platform == platforms.back())
                gone.push_back(Real(tile, gv::mSpike));
        }
    }
    for (const int32_t object : {obj::o_Enemy, obj::o_Flag, obj::o_SpikeUp})
        gone.push_back(Id(Make(object, 150, 100)));
    std::vector<double> kept;
    for (const int32_t object : {obj::o_Coin, obj::o_Bullet, obj::o_SpikeDown})
        kept.push_back(Id(Make(object, 150, 60)));

    Make(obj::o_LevelFinishAnimation, 0, 0);
    const std::vector<CInstance*> debris = All(obj::o_Debris);
    std::multiset<std::pair<double, double>> left;
    for (CInstance* piece : debris)
        left.insert({X(piece), Y(piece)});
    EXPECT_EQ(left, places) << "one piece at every tile";
    // Every tile's own explosion came after the last piece of debris.
    const std::vector<CInstance*> blasts = All(obj::o_ExplodeFx);
    ASSERT_GE(blasts.size(), places.size() - 2) << "one a plain or fire tile";
    EXPECT_LT(Id(debris.back()), Id(blasts.front()));
    for (double id : gone)
        EXPECT_FALSE(Exists(id)) << id;
    for (double id : kept)
        EXPECT_TRUE(Exists(id)) << id;
}

TEST_F(LevelFinishTest, TheLevelFinishesOnceTheLivePlayerIsPastTheBottom)
{
    // The sequence steps before the player, so it reads the place set here
    // before the falling player's own step moves it on.
    const double finish = Id(Make(obj::o_LevelFinishAnimation, 0, 0));
    CInstance* player = Make(obj::o_Player, 284, 100);
    // The sequence opens with a camera shake of 0.25 s that moves the
    // bottom a few pixels each frame: the cases are measured against the
    // still camera after it, the player held well above until then.
    double shaken = 0;
    for (int step = 0; step < 200000 && shaken < 0.25 + 0.05; ++step) {
        Place(player, 284, Bottom() - 100);
        Frame();
        shaken += Dt();
    }
    ASSERT_TRUE(Exists(finish));
    const struct {
        double below;
        int state;
        bool finished;
    } cases[] = {
        {0, 2, false},
        {32, 2, false},   // not at exactly 32
        {200, 3, false},  // a dying player finishes nothing
        {32.5, 2, true},
    };
    for (const auto& c : cases) {
        game::Set(player, gv::mState, c.state);
        Place(player, 284, Bottom() + c.below);
        Frame();
        EXPECT_EQ(Exists(finish), !c.finished) << c.below;
    }
}

TEST_F(LevelFinishTest, WithoutAPlayerTheLevelFinishesAfterTwoSeconds)
{
    const double finish = Id(Make(obj::o_LevelFinishAnimation, 0, 0));
    double waited = 0;
    // Unpaced frames can be short: the guard counts enough of them for two
    // seconds of game time at any frame rate the machine gives.
    for (int step = 0; step < 200000 && waited < 2 - 1e-5; ++step) {
        EXPECT_TRUE(Exists(finish)) << waited;
        Frame();
        waited += Dt();
    }
    EXPECT_FALSE(Exists(finish));
}

TEST_F(LevelFinishTest, AWonFlagBreaksTheLevelAndFinishesIt)
{
    CInstance* platform = Make(obj::o_Platform, 260, 200);
    CInstance* flag = Make(obj::o_Flag, 0, 0);
    game::Set(flag, gv::mPlatformRef, Id(platform));
    CInstance* player = Make(obj::o_Player, 284, 199);
    const double gone[] = {Id(platform), Id(flag)};
    double waited = 0;
    int steps = 0;
    while (Count(obj::o_LevelFinishAnimation) == 0 && steps++ < 4000) {
        Frame();
        waited += Dt();
    }
    ASSERT_EQ(Count(obj::o_LevelFinishAnimation), 1);
    // Of game time after the touch, counted from the step after it.
    EXPECT_GE(waited, 2.75 - 1e-5);
    EXPECT_LT(waited, 2.75 + 3 * 0.025) << "the steps of the touch, of the flag's first ride and the last";
    for (double id : gone)
        EXPECT_FALSE(Exists(id)) << id;
    while (Count(obj::o_LevelFinishAnimation) != 0 && steps++ < 8000)
        Frame();
    EXPECT_EQ(Count(obj::o_LevelFinishAnimation), 0);
    EXPECT_GT(Y(player), Bottom() + 32);
    EXPECT_NE(Real(player, gv::mState), 3);
}

}  // namespace
}  // namespace tile_row_test
