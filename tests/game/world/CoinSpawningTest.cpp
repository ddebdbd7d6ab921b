// Whether a platform gets a coin: the spawner's chance against one draw,
// scaled by the coin modifier, with the script comparison's doubled margin,
// and steered by 0.05 after every coin or miss within 0 .. 0.25.
#include <gtest/gtest.h>

#include "game/world/CoinSpawning.h"
#include "runner/object/InstanceList.h"
#include "tests/game/world/CoinPlay.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace coin_test {
namespace {

// Passed to do_coin_spawning as the platform that names no instance, next to a destroyed id in
// MissingPlatformGetsNothing.
constexpr double kNoone = -4;

// The fixture holds one o_PlatformSpawner and one o_Scrollables platform, 52 px wide at (40, 150),
// which the tests offer to do_coin_spawning.
class CoinSpawningTest : public CoinPlay {
protected:
    void SetUp() override
    {
        CoinPlay::SetUp();
        spawner_ = Create(obj::o_PlatformSpawner);
        platform_ = Put(obj::o_Scrollables, 40, 150);
        game::Set(platform_, gv::platformWidth, 52);
    }

    // Runs do_coin_spawning with the spawner as self and other, passing only the platform; the
    // tests expect 1 when a coin was placed and 0 otherwise.
    double Offer(const game::Value& platform) const
    {
        return game::Run(kwl_Script_do_coin_spawning, spawner_, spawner_, {platform}).Real();
    }

    // instance_find counts from 0, so Count - 1 is the highest index, the one taken here as the
    // newest coin.
    static CInstance* LastCoin()
    {
        return Instance_FindById(
            game::Call(bi::instance_find, nullptr, nullptr, {obj::o_Coin, Count(obj::o_Coin) - 1}).Int());
    }

    CInstance* spawner_ = nullptr;
    CInstance* platform_ = nullptr;
};

TEST_F(CoinSpawningTest, ChanceSteersByTheDraw)
{
    struct Case {
        const char* what;
        double chance;
        double modifier;
        double drawLow, drawHigh;  // the draw, by the seed picked
        bool coin;
        double after;
    };
    // For example, chance 0.1 with a draw in [0.05, 0.09) places a coin and the chance falls to
    // 0.05. A draw in [0.3, 0.49) passes against chance 0.25 only through a modifier of 2, and the
    // stored chance still goes 0.25 to 0.2. At chance 0, draws up to 0.000019 pass and those from
    // 0.000021 miss.
    const Case cases[] = {
        {"a draw under the chance places a coin", 0.1, 1, 0.05, 0.09, true, 0.05},
        {"a miss raises the chance", 0.1, 1, 0.5, 0.6, false, 0.15},
        {"the chance stops rising at 0.25", 0.25, 1, 0.9, 1.0, false, 0.25},
        {"the chance stops falling at 0", 0.03, 1, 0.0, 0.02, true, 0.0},
        {"chance 0 still passes a draw within the margin", 0.0, 1, 0.0, 0.000019, true, 0.0},
        {"chance 0 misses a draw just past the margin", 0.0, 1, 0.000021, 0.0005, false, 0.05},
        {"the modifier scales the draw, not the stored chance", 0.25, 2, 0.3, 0.49, true, 0.2},
        {"modifier 0 places nothing and the chance climbs", 0.2, 0, 0.001, 0.01, false, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Set(spawner_, gv::mCoinSpawnChance, c.chance);
        game::SetOf(obj::o_GlobalVars, gv::coinModifier, c.modifier);
        const int before = Count(obj::o_Coin);
        // Seeds the generator so that the script's own draw falls in the row's range.
        SeedDrawingIn(c.drawLow, c.drawHigh);
        EXPECT_EQ(Offer(Id(platform_)), c.coin ? 1 : 0);
        EXPECT_EQ(Count(obj::o_Coin), before + (c.coin ? 1 : 0));
        // The 1e-12 tolerance absorbs the rounding of adding or taking away 0.05.
        EXPECT_NEAR(Real(spawner_, gv::mCoinSpawnChance), c.after, 1e-12);
    }
}

TEST_F(CoinSpawningTest, DrawPassesUpToTwiceTheMarginAboveTheChance)
{
    struct Case {
        double chanceBelowDraw;
        bool coin;
    };
    // A draw 0.000015 above the chance still passes, while one 0.000025 above it misses, which
    // brackets the 0.00002 margin.
    for (const Case& c : {Case{0.000015, true}, Case{0.000025, false}}) {
        SCOPED_TRACE(c.chanceBelowDraw);
        // Finds a draw first, then sets the chance just below it.
        const double draw = SeedDrawingIn(0.1, 0.2);
        const double chance = draw - c.chanceBelowDraw;
        game::Set(spawner_, gv::mCoinSpawnChance, chance);
        // Scanning again from seed 0 finds the same seed and draw, and leaves the generator ready
        // for the draw inside Offer.
        SeedDrawingIn(0.1, 0.2);
        EXPECT_EQ(Offer(Id(platform_)), c.coin ? 1 : 0);
        EXPECT_NEAR(Real(spawner_, gv::mCoinSpawnChance), chance + (c.coin ? -0.05 : 0.05), 1e-12);
    }
}

TEST_F(CoinSpawningTest, CoinStandsOverThePlatformsMiddleOnTheSpawnRow)
{
    game::Set(spawner_, gv::mCoinSpawnChance, 0.25);
    SeedDrawingIn(0, 0.2);
    ASSERT_EQ(Offer(Id(platform_)), 1);
    CInstance* coin = LastCoin();
    ASSERT_NE(coin, nullptr);
    // The coin's x is the platform's left edge of 40 plus half its width of 52, which gives 66.
    EXPECT_EQ(Real(coin, bv::x), 40 + 52 / 2);
    // Without a run controller its top offset reads 0.
    EXPECT_EQ(Real(coin, bv::y), 330);
}

TEST_F(CoinSpawningTest, SecondArgumentNamesTheSpawnerWhoseChanceMoves)
{
    CInstance* boss = Create(obj::o_Scrollables);
    game::Set(boss, gv::mCoinSpawnChance, 0.1);
    game::Set(spawner_, gv::mCoinSpawnChance, 0.2);
    SeedDrawingIn(0.6, 0.7);
    // The second argument names the instance whose mCoinSpawnChance is read and moved: a draw in
    // [0.6, 0.7) misses boss's 0.1 and raises it to 0.15, while the spawner keeps its 0.2.
    EXPECT_EQ(game::Run(kwl_Script_do_coin_spawning, boss, boss, {Id(platform_), Id(boss)}).Real(), 0);
    EXPECT_NEAR(Real(boss, gv::mCoinSpawnChance), 0.15, 1e-12);
    EXPECT_NEAR(Real(spawner_, gv::mCoinSpawnChance), 0.2, 1e-12);
}

TEST_F(CoinSpawningTest, MissingPlatformGetsNothing)
{
    CInstance* gone = Put(obj::o_Scrollables, 80, 150);
    game::Set(gone, gv::platformWidth, 22);
    const double goneId = Id(gone);
    // Destroyed at once, so goneId names an instance that is no longer there.
    game::Call(bi::instance_destroy, gone, gone);
    // Both values answer 0, place no coin and leave the chance at 0.25, although the seeded draw
    // would have passed.
    for (const double platform : {kNoone, goneId}) {
        SCOPED_TRACE(platform);
        game::Set(spawner_, gv::mCoinSpawnChance, 0.25);
        SeedDrawingIn(0, 0.1);  // a draw that would place a coin
        EXPECT_EQ(Offer(platform), 0);
        EXPECT_EQ(Count(obj::o_Coin), 0);
        EXPECT_EQ(Real(spawner_, gv::mCoinSpawnChance), 0.25);
    }
}

}  // namespace
}  // namespace coin_test
