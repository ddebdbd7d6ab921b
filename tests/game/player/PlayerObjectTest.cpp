// o_Player's creation and its small events on the built game: the values a
// new player starts from, its hit box and coin counter, what its destroy
// event takes with it, the trail samples of its step and the landing
// animations its animation end chains on.
#include <gtest/gtest.h>

#include "game/player/CharacterState.h"
#include "game/player/PlayerDraw.h"
#include "tests/game/common/PlayingGame.h"

// A player is created in SetUp, and the tests check what its create event leaves: starting values,
// a hit box instance and a single coin counter. Other tests call single events on the player
// directly, so nothing else of a frame runs. The step event (Step_0) is used for trail samples and
// flash fading, and the animation-end event (Other_7) runs after change_sprite.
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)

namespace player_test {
namespace {

class PlayerObjectTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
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
    // A start of 0 and an end of −1 mean the trail holds no samples yet; all six slots start at 0.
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
    // One depth lower than the player puts the hit box in front of it.
    EXPECT_EQ(Real(hitbox, bv::depth), Real(player_, bv::depth) - 1);
    EXPECT_EQ(Count(obj::o_PlayerCoinCounter), 1);

    // A continue: the old player goes, a new one finds the counter.
    const double hitboxId = Real(player_, gv::mHitbox);
    game::Call(bi::instance_destroy, player_, player_);
    EXPECT_FALSE(game::Call(bi::instance_exists, nullptr, nullptr, {hitboxId}).Bool());
    player_ = Create(obj::o_Player);
    // The existing counter is reused rather than doubled, and only the new player's hit box
    // remains.
    EXPECT_EQ(Count(obj::o_PlayerCoinCounter), 1);
    EXPECT_EQ(Count(obj::o_PlayerHitBox), 1);
}

TEST_F(PlayerObjectTest, FirstTrailSampleFillsTheTwoNewestEntries)
{
    game::Set(player_, bv::x, 40);
    game::Set(player_, bv::y, 60);
    // With the end at 0 and mStartTrail set, the first sample writes both slot 0 and slot 1.
    game::Set(player_, gv::mTrailEndIndex, 0);
    game::Set(player_, gv::mStartTrail, 1);
    // Adding this dt of 0.01 to 0.05 is enough for a sample, and the whole elapsed time then
    // resets to 0.
    game::Set(player_, gv::mTrailElapsed, 0.05);
    game::Set(player_, gv::mFlashAlpha, 0.75);
    game::SetGlobal(gv::dt, 0.01);
    kwl_Object_o_Player_Step_0(player_, player_);
    EXPECT_EQ(Real(player_, gv::mTrailEndIndex), 1);
    EXPECT_EQ(game::Get(player_, gv::mTrailX, 0).Real(), 40);
    EXPECT_EQ(game::Get(player_, gv::mTrailX, 1).Real(), 40);
    EXPECT_EQ(game::Get(player_, gv::mTrailY, 1).Real(), 60);
    // The flash fades by 0.03 in 0.01 s, from 0.75 to 0.72.
    EXPECT_DOUBLE_EQ(Real(player_, gv::mFlashAlpha), 0.72);
    EXPECT_EQ(Real(player_, gv::mTrailElapsed), 0) << "the time past the interval is dropped";

    // No time: no sample, no fading.
    game::SetGlobal(gv::dt, 0);
    // With dt 0, the preset 0.06 still moves the end index on to 2 and resets the elapsed time.
    game::Set(player_, gv::mTrailElapsed, 0.06);
    kwl_Object_o_Player_Step_0(player_, player_);
    EXPECT_EQ(Real(player_, gv::mTrailElapsed), 0);
    EXPECT_EQ(Real(player_, gv::mTrailEndIndex), 2);
}

TEST_F(PlayerObjectTest, AnimationEndChainsLandingsAndHoldsTheFall)
{
    game::Set(player_, gv::mCharacterName, "Player");
    const struct {
        const char* key;
        int after;
    } cases[] = {{"land", spr::s_Player_idle}, {"landrun", spr::s_Player_run}, {"run", spr::s_Player_run}};
    for (const auto& c : cases) {
        // Clearing mActiveSpriteName lets change_sprite take each key afresh.
        game::Set(player_, gv::mActiveSpriteName, -4);
        game::Run(kwl_Script_change_sprite, player_, player_, {c.key});
        // The animation-end event replaces land with idle and landrun with run, and keeps run as
        // it is.
        kwl_Object_o_Player_Other_7(player_, player_);
        EXPECT_EQ(Real(player_, bv::sprite_index), c.after) << c.key;
    }
    game::Run(kwl_Script_change_sprite, player_, player_, {"fall"});
    kwl_Object_o_Player_Other_7(player_, player_);
    // When fall ends, the animation holds on frame 3 with image_speed at 0.
    EXPECT_EQ(Real(player_, bv::image_index), 3);
    EXPECT_EQ(Real(player_, bv::image_speed), 0);
}

}  // namespace
}  // namespace player_test
