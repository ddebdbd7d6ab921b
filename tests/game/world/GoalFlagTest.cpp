// The goal flag on the built game: it rides on its platform and stays put
// without one; the first touch of a live player wins once (input off,
// invulnerable, the finish due in 2.75 s and sound 34 in 0.45 s, in that
// order); a dying player does not win; after the win the spikes no longer
// kill the player.
#include <gtest/gtest.h>

#include "tests/game/world/TileRowGame.h"

GAME_BUILTIN(instance_destroy)

namespace tile_row_test {
namespace {

class GoalFlagTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        Enter(rm::game);
    }

    static void Destroy(double id) { game::Call(bi::instance_destroy, nullptr, nullptr, {id}); }

    // A platform at (260, 200) with the flag on it and a player standing
    // by the flag.
    void Scene()
    {
        platform_ = Make(obj::o_Platform, 260, 200);
        flag_ = Make(obj::o_Flag, 0, 0);
        game::Set(flag_, gv::mPlatformRef, Id(platform_));
        player_ = Make(obj::o_Player, 284, 199);
    }

    CInstance* platform_ = nullptr;
    CInstance* flag_ = nullptr;
    CInstance* player_ = nullptr;
};

TEST_F(GoalFlagTest, TheFlagRidesItsPlatformAndStaysWhereItStoodWithoutOne)
{
    CInstance* platform = Make(obj::o_Platform, 100, 200);
    CInstance* flag = Make(obj::o_Flag, 50, 60);
    EXPECT_EQ(Real(flag, gv::mPlatformRef), -4);
    EXPECT_EQ(Real(flag, gv::mActivated), 0);
    Frame();
    EXPECT_EQ(X(flag), 50);
    EXPECT_EQ(Y(flag), 60);
    game::Set(flag, gv::mPlatformRef, Id(platform));
    Place(platform, 120.5, 180);
    Frame();
    EXPECT_EQ(X(flag), 146.5);
    EXPECT_EQ(Y(flag), 180);
    for (CInstance* tile : Tiles(platform))
        Destroy(Id(tile));
    Destroy(Id(platform));
    Frame();
    Frame();
    EXPECT_EQ(X(flag), 146.5);
    EXPECT_EQ(Y(flag), 180);
}

TEST_F(GoalFlagTest, OnlyALivePlayerWinsAndOnlyOnce)
{
    for (const bool dying : {true, false}) {
        SCOPED_TRACE(dying);
        Enter(rm::game);
        Scene();
        if (dying)
            game::Set(player_, gv::mState, 3);
        for (int step = 0; step < 5; ++step)
            Frame();
        const std::vector<CInstance*> delays = All(obj::o_DelayObj);
        if (dying) {
            EXPECT_EQ(Real(flag_, gv::mActivated), 0);
            EXPECT_TRUE(delays.empty());
            EXPECT_EQ(Real(player_, gv::mInvulnerable), 0);
            continue;
        }
        EXPECT_EQ(Real(flag_, gv::mActivated), 1);
        EXPECT_EQ(Real(player_, gv::mIgnoreInput), 1);
        EXPECT_EQ(Real(player_, gv::mInvulnerable), 1);
        ASSERT_EQ(delays.size(), 2u) << "one win in five steps on the flag";
        EXPECT_EQ(Real(delays[0], gv::mOnFinishCallback), scr::instance_create);
        EXPECT_EQ(Real(delays[0], gv::mDuration), 2.75);
        EXPECT_EQ(game::Get(delays[0], gv::mParams, 2).Real(), obj::o_LevelFinishAnimation);
        EXPECT_EQ(Real(delays[1], gv::mOnFinishCallback), scr::play_audio);
        EXPECT_EQ(Real(delays[1], gv::mDuration), 0.45);
        EXPECT_EQ(game::Get(delays[1], gv::mParams, 0).Real(), snd::snd_34);
        EXPECT_EQ(game::Get(delays[1], gv::mParams, 1).Real(), 500);
    }
}

TEST_F(GoalFlagTest, AfterTheWinSpikesNoLongerKill)
{
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won);
        Enter(rm::game);
        Scene();
        if (!won) {
            game::Set(flag_, gv::mPlatformRef, -4);
            Place(flag_, 100, 100);
        }
        for (int step = 0; step < 3; ++step)
            Frame();
        ASSERT_EQ(Real(flag_, gv::mActivated), won ? 1 : 0);
        ASSERT_NE(Real(player_, gv::mState), 3);
        Make(obj::o_SpikeDown, 284, 190);
        for (int step = 0; step < 3; ++step)
            Frame();
        EXPECT_EQ(Real(player_, gv::mState) == 3, !won);
    }
}

}  // namespace
}  // namespace tile_row_test
