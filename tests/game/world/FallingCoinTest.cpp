// The ending's coin shower on the built game, in room `ending`: one spawner
// where the room puts it, a hundred drops never two in a step and strictly
// past each 0.075 s, a drop sound on every second drop, the catch worth a
// flash and a speed-up each with one catch sound per 0.1 s, bounces off
// walls, and coins that leave the view removed so that the shower ends.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/FallingCoin.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/world/CoinPlay.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(xstart)
GAME_BUILTIN_VARIABLE(ystart)
GAME_BUILTIN_VARIABLE(room_width)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace coin_test {
namespace {

class ShowerTest : public CoinPlay {
protected:
    // Room `ending` with every step lasting `dt`, and nothing to land on.
    void Enter(double dt)
    {
        HoldTime(dt);
        GoTo(rm::ending);
        for (const int floor : {obj::o_Platform, obj::o_Wall})
            game::Call(bi::instance_destroy, nullptr, nullptr, {floor});
        spawner_ = First(obj::o_FallingCoinSpawner);
        ASSERT_NE(spawner_, nullptr);
    }

    // A player that stays where it is put.
    CInstance* StillPlayer(double px, double py)
    {
        CInstance* player = MakePlayer(px, py);
        game::Set(player, gv::mGravity, 0);
        return player;
    }

    CInstance* spawner_ = nullptr;
};

TEST_F(ShowerTest, RoomPlacesOneSpawnerAboveTheMiddle)
{
    Enter(0);
    EXPECT_EQ(Count(obj::o_FallingCoinSpawner), 1);
    EXPECT_EQ(Real(spawner_, bv::xstart), std::floor(Real(spawner_, bv::room_width) / 2));
    EXPECT_EQ(Real(spawner_, bv::ystart), 40);
}

TEST_F(ShowerTest, HundredDropsOneAStepThenTheSpawnerGoes)
{
    struct Case {
        double dt;
        int firstDropStep;  // the interval must be passed, not met
        int lastDropStep;
    };
    for (const Case& c : {Case{0.025, 4, 4 + 3 * 99}, Case{0.0375, 3, 3 + 2 * 99}, Case{0.1, 1, 100}}) {
        SCOPED_TRACE(c.dt);
        Enter(c.dt);
        // From the values of the spawner's creation, seen after every step
        // (the room's first step included).
        int drops = 0, dropSounds = 0, first = 0, last = 0;
        double amount = 100, counter = 2;
        const game::Value id = Id(spawner_);
        // The drops are counted from the spawner's variables: no pixel.
        const game_test::UndrawnFrames undrawn;
        for (int frames = 0; frames < 2000 && Exists(id); ++frames) {
            const int step = int(std::lround(Real(spawner_, gv::mTheta) / (2 * c.dt)));
            const double now = Real(spawner_, gv::mDropAmount);
            ASSERT_LE(amount - now, 1) << "two drops by step " << step;
            if (now < amount) {
                ++drops;
                first = first == 0 ? step : first;
                last = step;
                // A drop that plays the sound takes the counter down by
                // the interval before counting itself.
                dropSounds += Real(spawner_, gv::mSpawnAudioCounter) < counter ? 1 : 0;
            }
            amount = now;
            counter = Real(spawner_, gv::mSpawnAudioCounter);
            Frame();
        }
        EXPECT_EQ(drops, 100);
        EXPECT_EQ(dropSounds, 50);
        EXPECT_EQ(first, c.firstDropStep);
        EXPECT_EQ(last, c.lastDropStep);
        // Every coin fell out of the view and was removed, so the shower ended.
        EXPECT_FALSE(Exists(id));
        EXPECT_EQ(Count(obj::o_FallingCoin), 0);
    }
}

TEST_F(ShowerTest, PausedShowerStandsStill)
{
    Enter(0);
    CInstance* coin = Put(obj::o_FallingCoin, 100, 100);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Real(spawner_, gv::mDropAmount), 100);
    EXPECT_EQ(Real(spawner_, gv::mTheta), 0);
    EXPECT_EQ(Real(coin, bv::y), 100);
    EXPECT_EQ(Real(coin, gv::mAlpha), 0.25);
}

TEST_F(ShowerTest, CatchesGiveFlashesAndSpeedUpsWithOneSoundPerTenthOfASecond)
{
    Enter(0.025);
    game::Set(spawner_, gv::mDropAmount, 0);  // only the test's coins
    CInstance* player = StillPlayer(300, 150);
    game::Set(player, gv::mCoinSpeedBoostModifier, 1.5);
    // A sound restarts the limiter at 0.1 s; each step takes 0.025 off it,
    // and it may sound again only once below 0: every fifth step.
    int sounds = 0;
    for (int step = 1; step <= 20; ++step) {
        Put(obj::o_FallingCoin, 300, 142);
        Frame();
        ASSERT_EQ(Count(obj::o_FallingCoin), 0) << step;
        const bool sounded = Real(spawner_, gv::mSoundPlayedElapsed) == 0.1;
        EXPECT_EQ(sounded, step % 5 == 1) << step;
        sounds += sounded ? 1 : 0;
    }
    EXPECT_EQ(sounds, 4);
    // The same speed-up for every character.
    EXPECT_EQ(Real(player, gv::mAdditionalSpeed), 50);
}

TEST_F(ShowerTest, TenCatchesInOneStepShareOneSound)
{
    Enter(0.025);
    game::Set(spawner_, gv::mDropAmount, 0);
    StillPlayer(300, 150);
    for (int i = 0; i < 10; ++i)
        Put(obj::o_FallingCoin, 300, 142);
    Frame();
    EXPECT_EQ(Count(obj::o_FallingCoin), 0);
    EXPECT_EQ(Count(obj::o_FlashyCoin), 10);
    EXPECT_EQ(Count(obj::o_YellowCircleFx), 10);
    EXPECT_EQ(Real(spawner_, gv::mSoundPlayedElapsed), 0.1);
}

TEST_F(ShowerTest, DyingPlayerCatchesNothing)
{
    Enter(0);
    CInstance* player = StillPlayer(300, 150);
    game::Set(player, gv::mState, 3);
    CInstance* coin = Put(obj::o_FallingCoin, 300, 142);
    kwl_Object_o_FallingCoin_Step_2(coin, coin);
    EXPECT_TRUE(Exists(Id(coin)));
    EXPECT_EQ(Count(obj::o_FlashyCoin), 0);
}

TEST_F(ShowerTest, CoinBouncesOffAWallWithHalfItsSpeed)
{
    Enter(0.025);
    game::Set(spawner_, gv::mDropAmount, 0);
    CInstance* wall = Put(obj::o_Wall, 0, 200);
    game::Set(wall, bv::image_xscale, 4);
    CInstance* coin = Put(obj::o_FallingCoin, 20, 194);
    game::Set(coin, gv::mVelY, 200);
    kwl_Object_o_FallingCoin_Step_0(coin, coin);
    // 200 + 500 x 0.025 px/s, reversed and halved; lifted clear of the wall.
    EXPECT_EQ(Real(coin, gv::mVelY), -(200 + 500 * 0.025) / 2);
    EXPECT_FALSE(game::Call(bi::place_meeting, coin, coin,
                            {game::Get(coin, bv::x), game::Get(coin, bv::y), obj::o_Wall})
                     .Bool());
    EXPECT_LT(Real(coin, bv::y), 194 + 212.5 * 0.025);
    EXPECT_GE(Real(coin, bv::y), 194 + 212.5 * 0.025 - 5);
}

TEST_F(ShowerTest, CoinBelowTheViewIsRemoved)
{
    Enter(0);
    struct Case {
        double y;
        bool stays;
    };
    // The coin is 8 px tall around its middle; the view ends at 320.
    for (const Case& c : {Case{300, true}, Case{324, true}, Case{325, false}, Case{600, false}}) {
        SCOPED_TRACE(c.y);
        CInstance* coin = Put(obj::o_FallingCoin, 100, c.y);
        const game::Value id = Id(coin);
        kwl_Object_o_FallingCoin_Step_0(coin, coin);
        EXPECT_EQ(Exists(id), c.stays);
    }
}

}  // namespace
}  // namespace coin_test
