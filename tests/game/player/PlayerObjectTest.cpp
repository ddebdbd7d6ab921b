// o_Player's creation on the built game: the values a new player starts
// from, its hit box and coin counter, and what its destroy event takes
// with it.
#include <gtest/gtest.h>

#include "tests/game/player/PlayerGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)

namespace player_test {
namespace {

class PlayerObjectTest : public PlayerGame {
protected:
    void SetUp() override
    {
        PlayerGame::SetUp();
        Start();
        player_ = Create(obj::o_Player);
    }

    double Count(int object) const
    {
        return game::Call(bi::instance_number, player_, player_, {object}).Real();
    }

    CInstance* player_ = nullptr;
};

TEST_F(PlayerObjectTest, ANewPlayerStartsIdleWithAnEmptyTrail)
{
    EXPECT_EQ(Real(player_, gv::mState), 0);
    EXPECT_EQ(Real(player_, gv::mInnerState), 0);
    EXPECT_EQ(Real(player_, gv::mNextState), -4);
    EXPECT_EQ(Real(player_, gv::mAccelerationAmt), 48);
    EXPECT_EQ(Real(player_, gv::mGravity), 600);
    EXPECT_EQ(Real(player_, gv::mMaxSpeed), 130);
    EXPECT_EQ(Real(player_, gv::mASpeedReductionSpeed), 30);
    EXPECT_EQ(Real(player_, gv::mActiveSpriteName), -4);
    EXPECT_EQ(Text(player_, gv::mCharacterName), Text(First(obj::o_SaveData), gv::charName));
    EXPECT_EQ(Real(player_, gv::mTrailStartIndex), 0);
    EXPECT_EQ(Real(player_, gv::mTrailEndIndex), -1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(game::Get(player_, gv::mTrailX, i).Real(), 0) << i;
        EXPECT_EQ(game::Get(player_, gv::mTrailY, i).Real(), 0) << i;
    }
    EXPECT_EQ(Real(player_, gv::mArrowAlpha), 0.5);
}

TEST_F(PlayerObjectTest, HitBoxInFrontOneCoinCounterAndTheDestroyTakesTheHitBox)
{
    CInstance* hitbox = First(obj::o_PlayerHitBox);
    ASSERT_NE(hitbox, nullptr);
    EXPECT_FALSE(game::Get(hitbox, bv::visible).Bool());
    EXPECT_EQ(Real(hitbox, bv::depth), Real(player_, bv::depth) - 1);
    EXPECT_EQ(Count(obj::o_PlayerCoinCounter), 1);

    // A continue: the old player goes, a new one finds the counter.
    const double hitboxId = Real(player_, gv::mHitbox);
    game::Call(bi::instance_destroy, player_, player_);
    EXPECT_FALSE(game::Call(bi::instance_exists, nullptr, nullptr, {hitboxId}).Bool());
    player_ = Create(obj::o_Player);
    EXPECT_EQ(Count(obj::o_PlayerCoinCounter), 1);
    EXPECT_EQ(Count(obj::o_PlayerHitBox), 1);
}

}  // namespace
}  // namespace player_test
