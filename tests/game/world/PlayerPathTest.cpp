// The player path recorder in a run: a sample every 7 steps, newest first,
// up to ten; the entry past the last sample holds nothing but its scrolled
// y; every kept y moves with the world and no x does; a missing player ends
// sampling for good.
#include <gtest/gtest.h>

#include "game/world/RunController.h"
#include "tests/game/world/LevelRun.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)

namespace player_path_test {
namespace {

constexpr int kSize = 10;

struct Entry {
    double x, y, sprite, scale, frame;
    bool operator==(const Entry&) const = default;
};

class PlayerPathTest : public level_run::LevelRun {
protected:
    void SetUp() override
    {
        LevelRun::SetUp();
        Enter(4);
        path_ = First(obj::o_PlayerPath);
        ASSERT_NE(path_, nullptr);
        // Held, so that only the scroll case moves the samples.
        game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {1});
        player_ = PlayerOnFloor(280, 200);
    }

    Entry At(int i) const
    {
        return {game::Get(path_, gv::mPlayerPosX, i).Real(), game::Get(path_, gv::mPlayerPosY, i).Real(),
                game::Get(path_, gv::mPlayerSprite, i).Real(), game::Get(path_, gv::mPlayerScaleX, i).Real(),
                game::Get(path_, gv::mPlayerImageIndex, i).Real()};
    }

    // Steps until the recorder takes its next sample, with the player
    // moved to a place of its own first; answers the steps it took. The
    // alarm comes after the animation's advance and before the player's
    // own step: `pose_` is the player as the sampling step found it.
    int Sample(double px)
    {
        game::Set(player_, bv::x, px);
        const double index = Real(path_, gv::mIndex);
        for (int steps = 1; steps <= 20; ++steps) {
            pose_ = {Real(player_, bv::x), Real(player_, bv::y), Real(player_, bv::sprite_index),
                     Real(player_, bv::image_xscale), Real(player_, bv::image_index)};
            Step();
            pose_.frame = Real(player_, bv::image_index);
            if (game::Get(path_, gv::mPlayerPosX, 0).Real() == px &&
                (Real(path_, gv::mIndex) != index || index == kSize - 1))
                return steps;
        }
        return -1;
    }

    CInstance* path_ = nullptr;
    CInstance* player_ = nullptr;
    Entry pose_{};
};

TEST_F(PlayerPathTest, KeepsTheLastTenSamplesNewestFirst)
{
    EXPECT_EQ(Real(path_, gv::mTrailSize), kSize);
    EXPECT_EQ(Real(path_, gv::mIndex), 0);
    const Entry empty{0, 0, 0, 0, 0};
    for (int i = 0; i < kSize; ++i)
        EXPECT_EQ(At(i), empty) << i;

    // Sample k puts the player at x = 250 + k.
    for (int k = 1; k <= 11; ++k) {
        EXPECT_EQ(Sample(250 + k), 7) << "sample " << k;
        EXPECT_EQ(At(0), pose_) << "sample " << k;
        EXPECT_EQ(At(0).x, 250 + k);
        switch (k) {
        case 1:
            EXPECT_EQ(Real(path_, gv::mIndex), 1);
            EXPECT_EQ(At(1), empty) << "the entry past the sample holds nothing";
            break;
        case 9:
            EXPECT_EQ(Real(path_, gv::mIndex), 9);
            EXPECT_EQ(At(8).x, 251);
            EXPECT_EQ(At(9), empty);
            break;
        case 10:
            EXPECT_EQ(Real(path_, gv::mIndex), 9);
            EXPECT_EQ(At(9).x, 251) << "the oldest sample in the last entry";
            break;
        case 11:
            EXPECT_EQ(Real(path_, gv::mIndex), 9);
            EXPECT_EQ(At(9).x, 252) << "the first sample is gone";
            for (int i = 0; i < kSize; ++i)
                EXPECT_EQ(At(i).x, 261 - i) << i;
            break;
        default:
            break;
        }
    }
}

TEST_F(PlayerPathTest, KeptPositionsScrollWithTheWorld)
{
    ASSERT_GT(Sample(260), 0);
    ASSERT_GT(Sample(270), 0);
    const Entry newest = At(0), older = At(1), unused = At(2);
    game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {0});
    Step();
    const double dY = Real(First(obj::o_GameLogic), gv::dY);
    ASSERT_LT(dY, 0);
    EXPECT_EQ(At(0).y, newest.y + dY);
    EXPECT_EQ(At(1).y, older.y + dY);
    EXPECT_EQ(At(2).y, unused.y + dY) << "the entry at mIndex scrolls too";
    EXPECT_EQ(At(0).x, newest.x);
    EXPECT_EQ(At(1).x, older.x);
    EXPECT_EQ(At(3).y, 0) << "entries past mIndex stay";
}

TEST_F(PlayerPathTest, AMissingPlayerEndsSamplingForGood)
{
    ASSERT_GT(Sample(260), 0);
    game::Call(bi::instance_destroy, player_, player_);
    for (int i = 0; i < 8; ++i)
        Step();
    player_ = PlayerOnFloor(200, 200);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(Real(path_, gv::mIndex), 1);
    EXPECT_EQ(At(0).x, 260);
}

}  // namespace
}  // namespace player_path_test
