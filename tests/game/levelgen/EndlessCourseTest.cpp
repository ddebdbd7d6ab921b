// Endless mode and the final level on the built game: the roll against the
// tiers' bands (flyer, spike, fire, ordinary), the fire band's ordinary
// platform at the fire limit, bullet spawners from the last tier with their
// redrawn rolls at the limit, the walkers' kind per tier, the final level's
// flyers-only state and its closing platform after which the spawner is
// gone, and the shares of thousands of spawns against the tiers' chances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/object/InstanceList.h"
#include "tests/game/levelgen/CourseGame.h"

GAME_BUILTIN(floor)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace endless_course_test {
namespace {

using course_game::Kind;
using course_game::Row;

constexpr double kEndless = -1;
constexpr double kFinal = 26;

class EndlessCourseTest : public course_game::CourseGame {
protected:
    // Ready leaves a still world one spawn away; the distance counter's metres are set after it
    // because the bullet tiers read them (800 m allows one spawner, 900 m two). Endless mode is
    // asked for only when the level is kEndless.
    CInstance* Prepare(double level, double state, double meters = 0)
    {
        Ready(level, state, level == kEndless);
        game::Set(First(obj::o_DistanceCounter), gv::mBottomMeters, meters);
        return spawner_;
    }
    // The final level runs the same update script as the story levels; only endless mode has its
    // own.
    static int Script(double level)
    {
        return level == kEndless ? scr::platform_spawner_update_endless : scr::platform_spawner_update;
    }
    double Var(const CodeVariableRef& variable) { return Real(spawner_, variable); }
};

TEST_F(EndlessCourseTest, RollsTakeTheBandsLowestFirst)
{
    // Each case pins the first draw inside [rollFrom, rollTo), chosen a hundredth clear of a
    // band's edge (0.24 and 0.26 around 0.25) so the roll's band is unambiguous. firesAlive and
    // bulletsAlive instances exist before the run to put a limit in reach.
    const struct {
        double level, state;
        double rollFrom, rollTo;
        double meters;
        int firesAlive, bulletsAlive;
        Kind kind;
        bool swaying, bullets;
    } cases[] = {
        {kEndless, 0, 0, 0.24, 0, 0, 0, Kind::kSpike, false, false},
        {kEndless, 0, 0.26, 1, 0, 0, 0, Kind::kPlain, false, false},
        {kEndless, 1, 0.26, 0.34, 0, 0, 0, Kind::kFire, false, false},
        {kEndless, 1, 0.26, 0.34, 0, 3, 0, Kind::kPlain, false, false},  // fire limit: ordinary instead
        {kEndless, 1, 0.36, 1, 0, 0, 0, Kind::kPlain, false, false},
        {kEndless, 2, 0.26, 0.49, 0, 0, 0, Kind::kFire, false, false},
        {kEndless, 3, 0, 0.09, 0, 0, 0, Kind::kFlyer, false, false},
        {kEndless, 3, 0.11, 0.34, 0, 0, 0, Kind::kSpike, false, false},
        {kEndless, 3, 0.36, 0.59, 0, 0, 0, Kind::kFire, false, false},
        {kEndless, 3, 0.61, 1, 0, 0, 0, Kind::kPlain, false, false},
        {kEndless, 4, 0.16, 0.49, 0, 0, 0, Kind::kSpike, false, false},
        {kEndless, 5, 0.61, 0.84, 0, 0, 0, Kind::kFire, false, false},
        {kEndless, 6, 0, 0.24, 0, 0, 0, Kind::kFlyer, true, false},
        {kEndless, 6, 0.26, 0.49, 0, 0, 0, Kind::kFire, false, false},  // past the spike table
        {kEndless, 7, 0.81, 1, 800, 0, 0, Kind::kPlain, false, true},
        {kEndless, 7, 0.76, 0.79, 800, 0, 0, Kind::kPlain, false, false},
        {kEndless, 7, 0.76, 1, 900, 0, 1, Kind::kPlain, false, true},  // two at a time from 875 m
        {kEndless, 12, 0.81, 1, 800, 0, 0, Kind::kPlain, false, true},  // the last tier runs on
        {kEndless, 12, 0.51, 0.74, 800, 0, 0, Kind::kPlain, false, false},
        {kFinal, 1, 0.26, 0.34, 0, 0, 0, Kind::kFire, false, false},
        {kFinal, 6, 0.26, 0.59, 0, 0, 0, Kind::kSpike, false, false},  // its own table reaches state 7
        {kFinal, 7, 0.26, 0.49, 0, 0, 0, Kind::kSpike, false, false},
        {kFinal, 7, 0.26, 0.49, 900, 0, 1, Kind::kPlain, false, false},  // a bullet spawner bars spikes
        {kFinal, 7, 0.81, 1, 800, 0, 0, Kind::kPlain, false, true},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh Prepare, so instances made by one case never count toward
        // the next case's limits.
        Prepare(c.level, c.state, c.meters);
        // Coins on every platform make the coin check below a proof that a platform, not a flyer,
        // was made.
        Coins(true);
        for (int n = 0; n < c.firesAlive; ++n)
            Create(obj::o_FirePlatform);
        for (int n = 0; n < c.bulletsAlive; ++n)
            Create(obj::o_BulletSpawner);
        Seed(SeedDrawingIn(c.rollFrom, c.rollTo));
        const Row row = RunOnce(Script(c.level));
        const std::string at = "level " + std::to_string(int(c.level)) + " state " + std::to_string(int(c.state)) +
                               " roll in [" + std::to_string(c.rollFrom) + ", " + std::to_string(c.rollTo) + ")";
        EXPECT_EQ(row.kind, c.kind) << at;
        EXPECT_EQ(row.swaying, c.swaying) << at;
        EXPECT_EQ(row.bullets, c.bullets) << at;
        if (row.bullets) {
            // The spawner names its platform by id in mPlatform. Its y is compared as a float with
            // the spot one row below the placed platform (320 + 20 + topOffset).
            EXPECT_EQ(Real(row.bulletSpawner, gv::mPlatform), Real(row.platform, bv::id)) << at;
            EXPECT_EQ(Real(row.bulletSpawner, bv::y), float(320 + 20 + Real(logic_, gv::topOffset)))
                << at << ": made where the platform stood before it was placed";
        }
        // A flyer is not counted as a platform, so the total stays at the five that Ready placed;
        // any platform kind brings it to six.
        if (row.kind == Kind::kFlyer) {
            EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 5) << at;
            EXPECT_FALSE(row.coin || row.enemy) << at;
        } else {
            EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 6) << at;
            EXPECT_TRUE(row.coin) << at;
        }
    }
}

// At the bullet spawners' limit a roll of 0.75 or more is drawn again
// until one falls below it, so no further spawner comes.
TEST_F(EndlessCourseTest, RollsOfTheBulletBandAreRedrawnAtTheLimit)
{
    // Each case sits exactly at its limit: one spawner alive at 800 m, two at 900 m.
    const struct {
        double meters;
        int alive;
    } cases[] = {{800, 1}, {900, 2}};
    for (const auto& c : cases) {
        // Twenty attempts step the first draw across [0.80, 1.00) in slices of 0.01. Each attempt
        // must give no spawner and still make a row, which shows the redrawing ends.
        for (int attempt = 0; attempt < 20; ++attempt) {
            Prepare(kEndless, 7, c.meters);
            for (int n = 0; n < c.alive; ++n)
                Create(obj::o_BulletSpawner);
            Seed(SeedDrawingIn(0.8 + attempt * 0.01, 0.81 + attempt * 0.01));
            const Row row = RunOnce(scr::platform_spawner_update_endless);
            EXPECT_FALSE(row.bullets) << c.meters << " m";
            EXPECT_NE(row.kind, Kind::kNothing);
        }
    }
}

// Walker kinds: endless state 4 gives an o_Enemy and state 5 an o_Enemy2; on the final level the
// change comes between states 1 and 2.
TEST_F(EndlessCourseTest, WalkersGrowHeavierFromTheirTier)
{
    const struct {
        double level, state;
        int object;
    } cases[] = {
        {kEndless, 4, obj::o_Enemy}, {kEndless, 5, obj::o_Enemy2}, {kFinal, 1, obj::o_Enemy}, {kFinal, 2, obj::o_Enemy2},
    };
    for (const auto& c : cases) {
        int seen = -1;
        // Up to sixty attempts step the first draw from 0.61 in slices of 0.005 and stop at the
        // first run with an enemy. If no attempt finds one, seen stays -1 and the expectation
        // fails.
        for (int attempt = 0; attempt < 60 && seen < 0; ++attempt) {
            Prepare(c.level, c.state);
            game::Set(spawner_, gv::mEnemySpawnChance, 1);  // state 4 keeps what it finds
            Seed(SeedDrawingIn(0.61 + attempt * 0.005, 0.615 + attempt * 0.005));  // an ordinary platform
            const Row row = RunOnce(Script(c.level));
            if (row.enemy)
                seen = row.enemyObject;
        }
        EXPECT_EQ(seen, c.object) << "level " << c.level << " state " << c.state;
    }
}

TEST_F(EndlessCourseTest, StateSettingsOfEachTier)
{
    const struct {
        double state;
        double enemyChance;  // NaN: kept
        double chains, speed;
    } cases[] = {{0, 0.2, 3, 140}, {3, 0.5, 3, 140}, {4, NAN, 4, 155}, {5, 0.9, 4, 155}, {7, 0.75, 4, 155}};
    // The enemy chance (0.123) and tile count (7) are preset, so a state that writes them shows up
    // and one that keeps them does not.
    for (const auto& c : cases) {
        Prepare(kEndless, c.state, 800);
        Coins(true);
        game::Set(spawner_, gv::mEnemySpawnChance, 0.123);
        game::Set(spawner_, gv::mPlatformTileCount, 7);
        RunOnce(scr::platform_spawner_update_endless);
        // A NaN in the table means the state left the preset 0.123 alone (state 4).
        EXPECT_EQ(Var(gv::mEnemySpawnChance), std::isnan(c.enemyChance) ? 0.123 : c.enemyChance) << c.state;
        EXPECT_EQ(Var(gv::mFireChainCount), c.chains) << c.state;
        EXPECT_EQ(Var(gv::mFireRotationSpeed), c.speed) << c.state;
        if (c.state == 0) {
            EXPECT_EQ(Var(gv::mPlatformTileCount), 7) << "state 0 keeps the tile count";
        }
    }
}

TEST_F(EndlessCourseTest, FinalLevelEndsWithFlyersThenOneClosingPlatform)
{
    // State 8 is the final level's flyers-only stretch. The tile count, enemy chance and previous
    // x are preset so the test can show that flyer runs leave all three untouched.
    Prepare(kFinal, 8);
    game::Set(spawner_, gv::mPlatformTileCount, 2);
    game::Set(spawner_, gv::mEnemySpawnChance, 0.123);
    game::Set(spawner_, gv::mPreviousSpawnX, 77);
    // A low roll (0.1) and a high roll (0.9) both give a swaying flyer, so this state has no other
    // band.
    for (double roll : {0.1, 0.9}) {
        Seed(SeedDrawingIn(roll, roll + 0.05));
        const Row row = RunOnce(scr::platform_spawner_update);
        EXPECT_EQ(row.kind, Kind::kFlyer);
        EXPECT_TRUE(row.swaying);
        EXPECT_EQ(Var(gv::mPlatformTileCount), 2);
        EXPECT_EQ(Var(gv::mEnemySpawnChance), 0.123);
        EXPECT_EQ(Var(gv::mPreviousSpawnX), 77);
        EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 5);
        // The elapsed distance is put back before the next roll, as the shares test does before
        // each of its spawns.
        game::Set(spawner_, gv::mDistElapsed, 55.11);
    }

    // State 9 with a buffer of 20.75 makes the closing platform. Its y is floor(320 + 20.75 +
    // topOffset) + 0.6. Its width is 52, so an x of ViewWidth/2 − 26 + 0.1 centres it 0.1 right of
    // the view's middle.
    game::Set(spawner_, gv::mSpawnState, 9);
    game::Set(spawner_, gv::mSpawnBuffer, 20.75);
    const Row closing = RunOnce(scr::platform_spawner_update);
    ASSERT_EQ(closing.kind, Kind::kPlain);
    EXPECT_EQ(closing.width, 52);
    EXPECT_EQ(closing.y, float(std::floor(320 + 20.75 + Real(logic_, gv::topOffset)) + 0.6));
    EXPECT_EQ(closing.x, float(ViewWidth() / 2 - 26 + 0.1));
    EXPECT_FALSE(closing.coin || closing.enemy);
    // The spawner is gone straight after the closing run, not at some later frame.
    EXPECT_EQ(Count(obj::o_PlatformSpawner), 0);
    // The world goes on without it.
    for (int n = 0; n < 3; ++n)
        Frame();
    // Three more frames bring no spawner back, and the closing platform is still found by its id.
    EXPECT_EQ(First(obj::o_PlatformSpawner), nullptr);
    EXPECT_NE(Instance_FindById(int(Real(closing.platform, bv::id))), nullptr);
}

// Shares of the kinds over many spawns, the fire and flyer limits out of
// reach, against each tier's chances: a chi-square test at p = 0.001.
TEST_F(EndlessCourseTest, SharesMatchEachTiersChances)
{
    const struct {
        double state;
        // The four shares of each state sum to 1. States 6 and 7 have no spike band, so every
        // spike spawned there is a failure.
        double flyer, spike, fire, plain;
    } cases[] = {
        {0, 0, 0.25, 0, 0.75},        {1, 0, 0.25, 0.1, 0.65},      {2, 0, 0.25, 0.25, 0.5},
        {3, 0.1, 0.25, 0.25, 0.4},    {4, 0.15, 0.35, 0.25, 0.25},  {5, 0.25, 0.35, 0.25, 0.15},
        {6, 0.25, 0, 0.25, 0.5},      {7, 0.25, 0, 0.25, 0.5},
    };
    // Critical values of chi-square at p = 0.001 for 1 to 3 degrees of freedom.
    const double kCritical[] = {0, 10.828, 13.816, 16.266};
    constexpr int kSpawns = 2000;
    for (const auto& c : cases) {
        // At 800 m the bullet band is live. Spawners are destroyed after every run so their limit
        // never redraws a roll, and the fire limit is raised to 1e9 to stay out of reach.
        Prepare(kEndless, c.state, 800);
        // Each state has its own fixed seed, so a pass or failure repeats from run to run.
        Seed(1000 + c.state);
        game::Set(spawner_, gv::mMaxFirePlatformCount, 1e9);
        const int objects[] = {obj::o_BaseFlyEnemy, obj::o_SpikePlatform, obj::o_FirePlatform, obj::o_Platform};
        // Counts are taken before the loop because Ready already placed five platforms; only the
        // difference is tested.
        int before[4];
        for (int k = 0; k < 4; ++k)
            before[k] = Count(objects[k]);
        for (int n = 0; n < kSpawns; ++n) {
            game::Set(spawner_, gv::mDistElapsed, 55.11);
            // The script is called directly rather than through RunOnce, since only the totals are
            // read.
            game::CallScript(scr::platform_spawner_update_endless, spawner_, spawner_);
            DestroyAll(obj::o_BulletSpawner);
        }
        const double shares[] = {c.flyer, c.spike, c.fire, c.plain};
        double chi = 0;
        int bands = 0;
        for (int k = 0; k < 4; ++k) {
            const double seen = Count(objects[k]) - before[k];
            const double expected = shares[k] * kSpawns;
            // A band with no chance must stay empty and is left out of the statistic. The
            // remaining bands minus one give the degrees of freedom: in state 0 only spike and
            // plain count, so the limit is kCritical[1] = 10.828.
            if (expected == 0) {
                EXPECT_EQ(seen, 0) << "state " << c.state << " kind " << k;
                continue;
            }
            chi += (seen - expected) * (seen - expected) / expected;
            ++bands;
        }
        EXPECT_LT(chi, kCritical[bands - 1]) << "state " << c.state;
    }
}

}  // namespace
}  // namespace endless_course_test
