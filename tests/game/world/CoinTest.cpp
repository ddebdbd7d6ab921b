// The coin of a run on the built game: the pick-up and what it sets off, in
// order, the die state that passes through coins, the burst against the
// ceiling spikes, the halo's alarm, and the coins that only show.
#include <gtest/gtest.h>

#include "game/world/Coin.h"
#include "runner/object/InstanceList.h"
#include "tests/game/world/CoinPlay.h"

GAME_BUILTIN(instance_find)
GAME_BUILTIN(object_get_parent)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(alarm)
GAME_BUILTIN_VARIABLE(fps)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace coin_test {
namespace {

CInstance* Nth(int object, int n)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, n}).Int());
}

class CoinTest : public CoinPlay {
protected:
    void SetUp() override
    {
        CoinPlay::SetUp();
        HoldTime(0);
    }
};

TEST_F(CoinTest, FamiliesAsTheWorldReachesThem)
{
    // The pre-scroll moves every o_Scrollables, coins among them; a falling
    // coin belongs to no family, so that nothing that walks the level's
    // coins (the lighting, a continue) meets the ending's shower.
    struct Family {
        int object;
        int parent;
    };
    for (const Family& f : {Family{obj::o_Coin, obj::o_Scrollables}, Family{obj::o_FallingCoin, -1}}) {
        SCOPED_TRACE(f.object);
        EXPECT_EQ(game::Call(bi::object_get_parent, nullptr, nullptr, {f.object}).Int(), f.parent);
    }
}

TEST_F(CoinTest, PickUpLeavesItsTracesInOrder)
{
    // In the middle of the play area, which the player does not leave.
    CInstance* player = MakePlayer(284, 150);
    game::Set(player, gv::mCoinSpeedBoostModifier, 1.5);
    // Two coins on the player in the same step are both taken.
    const game::Value first = Id(Put(obj::o_Coin, 284, 146));
    const game::Value second = Id(Put(obj::o_Coin, 285, 144));
    Frame();
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    ASSERT_EQ(Count(obj::o_FlashyCoin), 2);
    ASSERT_EQ(Count(obj::o_YellowCircleFx), 2);
    // Each flash stands where its coin was; the destroyed coin's event goes
    // on after the flash to the screen effect and the speed-up.
    const double coinAt[][2] = {{284, 146}, {285, 144}};
    for (int i = 0; i < 2; ++i) {
        CInstance* flash = Nth(obj::o_FlashyCoin, i);
        EXPECT_EQ(Real(flash, bv::x), coinAt[i][0]);
        EXPECT_EQ(Real(flash, bv::y), coinAt[i][1]);
        EXPECT_LT(Id(flash), Id(Nth(obj::o_YellowCircleFx, i)));
    }
    EXPECT_LT(Id(Nth(obj::o_YellowCircleFx, 0)), Id(Nth(obj::o_FlashyCoin, 1)));
    EXPECT_EQ(Real(player, gv::mAdditionalSpeed), 50 * 1.5);
}

TEST_F(CoinTest, DyingPlayerPassesThrough)
{
    CInstance* player = MakePlayer(100, 150);
    game::Set(player, gv::mState, 3);
    CInstance* coin = Put(obj::o_Coin, 100, 146);
    kwl_Object_o_Coin_Step_2(coin, coin);
    EXPECT_TRUE(Exists(Id(coin)));
    EXPECT_EQ(Count(obj::o_FlashyCoin), 0);
    EXPECT_EQ(Real(player, gv::mAdditionalSpeed), 0);
}

TEST_F(CoinTest, CeilingSpikesBurstTheCoinUncounted)
{
    CInstance* player = MakePlayer(284, 150);
    CInstance* spikes = Put(obj::o_SpikeDown, 276, 140);
    game::Set(spikes, bv::sprite_index, spr::s_Wall);
    CInstance* coin = Put(obj::o_Coin, 284, 146);
    kwl_Object_o_Coin_Step_0(coin, coin);
    EXPECT_FALSE(Exists(Id(coin)));
    ASSERT_EQ(Count(obj::o_ExplodeFx), 1);
    CInstance* explosion = Nth(obj::o_ExplodeFx, 0);
    EXPECT_EQ(Real(explosion, bv::x), 284);
    EXPECT_EQ(Real(explosion, bv::y), 146 - 4);
    // Gone before the pick-up: the player on it gains nothing.
    Frame();
    EXPECT_EQ(Count(obj::o_FlashyCoin), 0);
    EXPECT_EQ(Real(player, gv::mAdditionalSpeed), 0);
}

TEST_F(CoinTest, HaloPulsesBeforeTheFrameRateIsMeasured)
{
    // The frame rate is measured once a second; until then it reads 0, and
    // an alarm armed at 0 steps would never ring.
    CInstance* coin = Put(obj::o_Coin, 300, 300);
    ASSERT_LT(game::Get(coin, bv::fps).Real(), 6);
    EXPECT_GE(game::Get(coin, bv::alarm, 0).Real(), 1);
    for (int step = 0; step < 11 && Real(coin, gv::mGlowScale) == 1; ++step)
        Frame();
    EXPECT_EQ(Real(coin, gv::mGlowScale), 0.9);
    EXPECT_GE(game::Get(coin, bv::alarm, 0).Real(), 1);
}

TEST_F(CoinTest, ShowingCoinsBlinkRiseAndGo)
{
    struct Shown {
        int object;
        double risePerStep;  // px at 0.01 s a step
        double heldCoins;    // added to the held coins as it appears
    };
    for (const Shown& s : {Shown{obj::o_FlashyCoin, 0.75, 0}, Shown{obj::o_RewardCoin, 1, 1}}) {
        SCOPED_TRACE(s.object);
        HoldTime(0.01);
        const double held = Real(First(obj::o_SaveData), gv::coins);
        CInstance* coin = Put(s.object, 50, 100);
        const game::Value id = Id(coin);
        EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), held + s.heldCoins);
        for (int step = 1; step <= 34; ++step) {
            Frame();
            ASSERT_TRUE(Exists(id)) << step;
            EXPECT_EQ(game::Get(coin, bv::visible).Bool(), (step / 4) % 2 == 0) << step;
            EXPECT_FLOAT_EQ(Real(coin, bv::y), 100 - s.risePerStep * step) << step;
        }
        Frame();
        EXPECT_FALSE(Exists(id));
    }
}

}  // namespace
}  // namespace coin_test
