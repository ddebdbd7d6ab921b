// The reward room end to end on the built game, exact steps: the bar fills
// from the progress before the visit to the progress after it, a reached
// requirement bursts the present into coins, one sound for every fourth,
// and the screen leaves for the play room once the last coin has arrived,
// or at once without a present.
#include <gtest/gtest.h>

#include "tests/game/scores/ScoresGame.h"

GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace scores_test {
namespace {

constexpr int kFramesPerSecond = 60;

using RewardRoomTest = ScoresGame;

TEST_F(RewardRoomTest, TheRewardRoomFillsTheBarPaysThePresentAndMovesOn)
{
    const struct {
        double progress, requirement;
        double coins;           // paid
        double fill;            // the bar's fraction when full
        double progressAfter, requirementAfter;
        double leaveSeconds;   // the fill's end, the last coin's arrival, the bar's way out
    } cases[] = {
        {0, 1, 50, 1, 0, 5, 2.0 + 1.96 + 1.25},
        {2, 5, 0, 0.6, 3, 5, 2.0 + 1.25},
    };
    for (const auto& c : cases) {
        GoTo(rm::title);
        SetReward(c.progress, c.requirement);
        const double coinsBefore = Real(First(obj::o_SaveData), gv::coins);
        GoTo(rm::macroreward);
        CInstance* bar = First(obj::o_RewardsBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Real(bar, gv::mCurrentPercentage), c.progress / c.requirement);
        EXPECT_EQ(Progress(), c.progressAfter) << "the visit counts at once";
        EXPECT_EQ(Requirement(), c.requirementAfter);

        // The fill runs from 1.5 s to 2 s after the room starts.
        for (int frame = 0; frame < int(2.1 * kFramesPerSecond); ++frame)
            Frame();
        EXPECT_NEAR(Real(bar, gv::mCurrentPercentage), c.fill, 1e-9);
        if (c.coins > 0) {
            EXPECT_EQ(Real(First(obj::o_Present), bv::sprite_index), spr::spr_235) << "the present opened";
        }

        const auto room = [&] { return game::Get(First(obj::o_SaveData), bv::room).Int(); };
        // A few steps of slack: the delayed coins and the callbacks run on
        // the step after their time.
        const int frames = FramesUntil([&] { return room() != rm::macroreward; },
                                       int((c.leaveSeconds + 0.2 - 2.1) * kFramesPerSecond));
        EXPECT_GE(frames, int((c.leaveSeconds - 0.1 - 2.1) * kFramesPerSecond)) << "not before the bar has left";
        EXPECT_LE(frames, int((c.leaveSeconds + 0.2 - 2.1) * kFramesPerSecond)) << "the screen moves on";
        EXPECT_EQ(room(), rm::game);
        EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), coinsBefore + c.coins);
        EXPECT_TRUE(NoErrorSinceLastCheck());
    }
}

}  // namespace
}  // namespace scores_test
