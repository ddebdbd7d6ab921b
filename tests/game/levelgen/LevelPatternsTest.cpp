// Story levels 00 to 10 on the built game, a row per state: the roll is
// pinned by a seed whose first draw lands in the band the case needs (or by
// a spike factor that puts the band's edge next to the draw), and the row
// shows the kind made, the tiles drawn, the enemy chance set, the placement
// drawn in its turn and the runs counted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/levelgen/CourseGame.h"

GAME_BUILTIN(random)
GAME_BUILTIN_VARIABLE(x)

namespace level_patterns_test {
namespace {

using course_game::Kind;
using course_game::LevelScript;
using course_game::Row;

constexpr double kKeep = NAN;  // the state leaves the value as it was
constexpr double kPreset = 0.123;

struct Case {
    int level;
    double state;
    double rollFrom, rollTo;  // the band the seed's first draw lands in
    double spikeModifier;
    int firesAlive, flyersAlive;
    double spikeRun, fireRun;
    Kind kind;
    double tilesFrom, tilesTo;  // the tile draw
    double enemyChance;
    int drawsBeforeTiles = 0;   // draws between the roll and the tile count
    int drawsAfterTiles = 0;    // draws between the tile count and the placement
    double meters = 0;          // the distance counter's
};

class LevelPatternsTest : public course_game::CourseGame {
protected:
    double Var(const CodeVariableRef& variable) { return Real(spawner_, variable); }

    static bool DrawsRoll(int level) { return level >= 3 && level != 6; }
    static bool CountsSpikes(int level) { return DrawsRoll(level); }

    void Check(const Case& c)
    {
        Ready(c.level, c.state);
        Coins(true);  // so that no enemy call steers the chance the state set
        game::Set(spawner_, gv::mSpikeModifier, c.spikeModifier);
        game::Set(spawner_, gv::mEnemySpawnChance, kPreset);
        game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, c.spikeRun);
        game::Set(spawner_, gv::mConsecutiveSpawnedFire, c.fireRun);
        game::Set(spawner_, gv::mPreviousSpawnX, 77);
        for (int n = 0; n < c.firesAlive; ++n)
            Create(obj::o_FirePlatform);
        for (int n = 0; n < c.flyersAlive; ++n)
            Create(obj::o_FlyEnemy);
        game::Set(First(obj::o_DistanceCounter), gv::mBottomMeters, c.meters);
        const double seed = DrawsRoll(c.level) ? SeedDrawingIn(c.rollFrom, c.rollTo) : 5;
        const std::vector<double> draws = Draws(seed, 8);
        const int tileDraw = (DrawsRoll(c.level) ? 1 : 0) + c.drawsBeforeTiles;
        const int placeDraw = tileDraw + 1 + c.drawsAfterTiles;
        const Row row = RunOnce(LevelScript(c.level));

        const std::string at = "level " + std::to_string(c.level) + " state " + std::to_string(int(c.state)) +
                               " roll " + std::to_string(draws[0]);
        EXPECT_EQ(row.kind, c.kind) << at;
        const double tiles = std::floor(c.tilesFrom + draws[tileDraw] * (c.tilesTo - c.tilesFrom));
        EXPECT_EQ(Var(gv::mPlatformTileCount), tiles) << at;
        EXPECT_EQ(Var(gv::mEnemySpawnChance), std::isnan(c.enemyChance) ? kPreset : c.enemyChance) << at;
        if (c.kind == Kind::kFlyer) {
            EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 5) << at;
            EXPECT_EQ(Var(gv::mPreviousSpawnX), 77) << at;
            EXPECT_EQ(Var(gv::mConsecutiveSpawnedSpikes), c.spikeRun) << at;
            return;
        }
        ASSERT_NE(row.platform, nullptr) << at;
        const double expectedWidth = c.kind == Kind::kPlain ? 22 + 10 * tiles : 52;
        EXPECT_EQ(row.width, expectedWidth) << at;
        if (c.kind == Kind::kFire) {
            // Its orb chain draws as it is made, before the placement.
            EXPECT_GE(row.x, float(ViewWidth() / 2 - 79)) << at;
            EXPECT_LT(row.x, float(ViewWidth() / 2 + 79 - row.width)) << at;
            EXPECT_NEAR(Var(gv::mPreviousSpawnX), row.x + row.width / 2, 1e-4) << at;
        } else {
            const double x = ViewWidth() / 2 + (-79 + draws[placeDraw] * (79 - row.width + 79));
            EXPECT_EQ(row.x, float(x)) << at;
            // Up to level 10 the centre is read back from the platform,
            // whose x the runtime keeps in single precision; from 11 on it
            // is the x computed for it.
            EXPECT_EQ(Var(gv::mPreviousSpawnX), (c.level <= 10 ? row.x : x) + row.width / 2) << at;
        }
        EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 6) << at;
        EXPECT_EQ(row.coin, c.level != 6) << at;
        const double spikes = CountsSpikes(c.level) ? (c.kind == Kind::kSpike ? c.spikeRun + 1 : 0) : c.spikeRun;
        EXPECT_EQ(Var(gv::mConsecutiveSpawnedSpikes), spikes) << at;
        const double fires = c.level == 10 ? (c.kind == Kind::kFire ? c.fireRun + 1 : 0) : c.fireRun;
        EXPECT_EQ(Var(gv::mConsecutiveSpawnedFire), fires) << at;
    }
};

constexpr Kind kPlain = Kind::kPlain;
constexpr Kind kSpike = Kind::kSpike;
constexpr Kind kFire = Kind::kFire;
constexpr Kind kFlyer = Kind::kFlyer;

TEST_F(LevelPatternsTest, LevelsWithoutHazards)
{
    const Case cases[] = {
        {0, 0, 0, 1, 1, 0, 0, 1, 0, kPlain, 3, 4, kKeep},
        {0, 1, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, kKeep},
        {1, 0, 0, 1, 1, 0, 0, 1, 0, kPlain, 3, 4, 0.25},
        {1, 1, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.5},
        {1, 2, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.5},
        {2, 0, 0, 1, 1, 0, 0, 1, 0, kPlain, 3, 4, 0.5},
        {2, 1, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.7},
        {2, 2, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.9},
        // The enemy call then steers what the state set, to at most 0.25.
        {6, 0, 0, 1, 1, 0, 0, 1, 0, kPlain, 3, 4, 0.25},
        {6, 1, 0, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.25},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LevelPatternsTest, SpikeLevels)
{
    const Case cases[] = {
        {3, 0, 0, 0.14, 1, 0, 0, 0, 0, kSpike, 3, 4, 0.5},
        {3, 0, 0.16, 1, 1, 0, 0, 0, 0, kPlain, 3, 4, 0.5},
        {3, 1, 0, 0.24, 1, 0, 0, 2, 0, kSpike, 2, 3, 0.3},
        {3, 2, 0, 0.49, 1, 0, 0, 3, 0, kPlain, 2, 3, 0.5},  // three in a row already
        {3, 2, 0, 0.24, 2, 0, 0, 0, 0, kSpike, 2, 3, 0.5},  // the band scales with the character
        {4, 0, 0, 0.34, 1, 0, 0, 0, 0, kSpike, 3, 4, 0.5},
        {4, 1, 0.51, 1, 1, 0, 0, 1, 0, kPlain, 2, 3, 0.3},
        {4, 2, 0, 0.49, 1, 0, 0, 2, 0, kSpike, 2, 3, 0.5},
        {9, 0, 0, 0.24, 1, 0, 0, 1, 0, kSpike, 3, 4, 0.5},
        {9, 0, 0.26, 1, 1, 0, 0, 0, 0, kPlain, 3, 4, 0.5},  // no fire band: never a fire platform
        {9, 0, 0, 0.24, 1, 0, 0, 2, 0, kPlain, 3, 4, 0.5},
        {9, 1, 0.26, 1, 1, 0, 0, 0, 0, kPlain, 1, 4, 0.75},
        {9, 1, 0, 0.24, 1, 0, 0, 2, 0, kSpike, 1, 4, 0.75},
        {9, 2, 0, 0.79, 1, 0, 0, 0, 0, kSpike, 1, 2, 1},
        {9, 2, 0.81, 1, 1, 0, 0, 0, 0, kPlain, 1, 2, 1},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LevelPatternsTest, FireLevels)
{
    const Case cases[] = {
        {5, 0, 0, 0.19, 1, 0, 0, 0, 0, kFire, 3, 4, 0.25},
        {5, 0, 0, 0.19, 1, 1, 0, 0, 0, kPlain, 3, 4, 0.25},  // one fire platform at a time
        {5, 0, 0.21, 1, 1, 0, 0, 0, 0, kPlain, 3, 4, 0.25},
        {5, 1, 0, 0.24, 1, 0, 0, 0, 0, kSpike, 2, 3, 0.25},
        {5, 1, 0, 0.24, 1, 0, 0, 2, 0, kFire, 2, 3, 0.25},  // a full spike run hands the roll up
        {5, 1, 0.26, 0.49, 1, 0, 0, 0, 0, kFire, 2, 3, 0.25},
        {5, 2, 0.51, 0.74, 1, 0, 0, 0, 0, kFire, 2, 3, 0.25},
        {5, 2, 0.76, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.25},
        {8, 0, 0, 0.19, 1, 0, 0, 0, 0, kFire, 3, 4, 0.25},
        {8, 1, 0, 0.24, 1, 2, 0, 0, 0, kPlain, 2, 3, 0.5},  // at the limit; no flyer band
        {8, 2, 0, 0.74, 1, 2, 0, 0, 0, kFire, 2, 3, 0.25},  // a third may come in state 2
        {8, 2, 0.76, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.25},
        {10, 0, 0, 0.19, 1, 0, 0, 0, 1, kFire, 3, 4, 0.5},  // the count gate, not the run
        {10, 0, 0, 0.19, 1, 2, 0, 0, 0, kPlain, 3, 4, 0.5},
        {10, 1, 0.01, 0.99, 1, 3, 0, 0, 0, kFire, 1, 4, 0.5},  // the run gate, not the count
        {10, 1, 0.01, 0.99, 1, 0, 0, 0, 1, kPlain, 1, 4, 0.5},
        {10, 2, 0.01, 0.99, 1, 0, 0, 0, 0, kFire, 1, 2, 0.75},
        {10, 2, 0.01, 0.99, 1, 0, 0, 0, 2, kPlain, 1, 2, 0.75},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LevelPatternsTest, FlyerLevel)
{
    const Case cases[] = {
        {7, 0, 0, 0.19, 1, 0, 0, 0, 0, kFire, 3, 4, 0.25},
        // Its tests ask for no chance first: a roll of the full fire band
        // becomes a flyer even in state 0, where the flyer band is empty.
        {7, 0, 0, 0.19, 1, 2, 0, 0, 0, kFlyer, 3, 4, 0.25},
        {7, 0, 0, 0.19, 1, 2, 2, 0, 0, kPlain, 3, 4, 0.25},
        {7, 0, 0, 0.19, 1, 0, 0, 2, 0, kFire, 3, 4, 0.25},
        {7, 1, 0, 0.19, 1, 0, 0, 0, 0, kSpike, 2, 3, 0.25},
        {7, 1, 0, 0.19, 1, 2, 0, 2, 0, kFlyer, 2, 3, 0.25},  // spike run full, fire full: a flyer
        {7, 1, 0.21, 0.44, 1, 0, 0, 0, 0, kFire, 2, 3, 0.25},
        {7, 1, 0.46, 0.69, 1, 0, 0, 0, 0, kFlyer, 2, 3, 0.25},
        {7, 1, 0.46, 0.69, 1, 0, 2, 0, 0, kPlain, 2, 3, 0.25},
        {7, 1, 0.71, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.25},
        {7, 2, 0.71, 0.94, 1, 0, 1, 0, 0, kFlyer, 2, 3, 0.25},
        {7, 2, 0.96, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.25},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LevelPatternsTest, LevelsElevenToFifteen)
{
    const Case cases[] = {
        {11, 0, 0, 0.09, 1, 0, 0, 0, 0, kSpike, 3, 4, 0.25},
        {11, 0, 0.11, 0.34, 1, 0, 0, 0, 0, kFire, 3, 4, 0.25},
        {11, 0, 0.11, 0.34, 1, 1, 0, 0, 0, kPlain, 3, 4, 0.25},  // one fire platform at a time here
        {11, 0, 0, 0.09, 1, 0, 0, 2, 0, kFire, 3, 4, 0.25},
        {11, 1, 0.26, 0.44, 1, 1, 0, 0, 0, kFire, 2, 4, 0.5},
        {11, 2, 0.36, 0.84, 1, 1, 0, 0, 0, kFire, 1, 2, 1},
        {11, 2, 0.86, 1, 1, 0, 0, 0, 0, kPlain, 1, 2, 1},
        {11, 2, 0.71, 1, 2, 0, 0, 0, 0, kFire, 1, 2, 1},  // a doubled spike band shifts fire to the top
        {12, 0, 0, 0.24, 1, 0, 0, 0, 0, kFlyer, 3, 4, 0.5},
        {12, 0, 0, 0.24, 1, 0, 2, 0, 0, kPlain, 3, 4, 0.5},
        {12, 1, 0.26, 0.49, 1, 0, 0, 0, 0, kFlyer, 2, 4, 0.5},
        {12, 1, 0.26, 0.49, 1, 0, 2, 0, 0, kPlain, 2, 4, 0.5},
        {12, 1, 0.51, 1, 1, 0, 0, 0, 0, kPlain, 2, 4, 0.5},
        {12, 2, 0.86, 1, 1, 0, 2, 0, 0, kFlyer, 1, 2, 1},  // a third flyer in this stretch
        {12, 2, 0.36, 0.84, 1, 2, 3, 0, 0, kPlain, 1, 2, 1},
        {12, 2, 0, 0.34, 1, 0, 0, 3, 0, kFire, 1, 2, 1},
        {12, 2, 0, 0.34, 1, 2, 0, 3, 0, kFlyer, 1, 2, 1},
        {13, 0, 0, 0.24, 1, 0, 0, 0, 0, kFire, 3, 4, 0},
        {13, 0, 0, 0.24, 1, 2, 0, 0, 0, kFlyer, 3, 4, 0},
        {13, 0, 0, 0.24, 1, 2, 3, 0, 0, kPlain, 3, 4, 0},
        {13, 0, 0.26, 0.74, 1, 0, 2, 0, 0, kFlyer, 3, 4, 0},
        {13, 0, 0.76, 1, 1, 0, 0, 0, 0, kPlain, 3, 4, 0},
        {13, 1, 0.01, 0.99, 1, 0, 5, 0, 0, kFlyer, 2, 4, 0},  // no flyer limit
        {14, 0, 0, 0.09, 1, 0, 0, 0, 0, kFlyer, 3, 4, 1},
        {14, 0, 0, 0.09, 1, 0, 2, 0, 0, kPlain, 3, 4, 1},
        {14, 1, 0.1, 0.24, 1, 0, 2, 0, 0, kFlyer, 2, 3, 0.75},
        {14, 2, 0.51, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.75},
        {14, 3, 0.1, 0.79, 1, 0, 3, 0, 0, kPlain, 2, 3, 1},
        {15, 0, 0, 0.74, 1, 0, 0, 0, 0, kSpike, 1, 4, 0},
        {15, 0, 0, 0.74, 1, 0, 0, 1, 0, kPlain, 1, 4, 0},
        {15, 0, 0, 0.74, 0, 0, 0, 0, 0, kSpike, 1, 4, 0},  // whatever the character
        {15, 1, 0.51, 0.69, 1, 0, 0, 0, 0, kFire, 2, 3, 0},
        {15, 1, 0.51, 0.69, 1, 2, 0, 0, 0, kPlain, 2, 3, 0},
        {15, 1, 0, 0.49, 1, 0, 0, 3, 0, kFire, 2, 3, 0},
        {15, 2, 0.01, 0.74, 1, 2, 0, 0, 0, kFire, 2, 3, 0.5},  // three at a time here
        {15, 2, 0.01, 0.74, 1, 3, 0, 0, 0, kPlain, 2, 3, 0.5},
        {15, 3, 0.51, 0.99, 1, 2, 0, 0, 0, kFire, 2, 3, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LevelPatternsTest, LevelsSixteenToTwentyFive)
{
    const Case cases[] = {
        {16, 0, 0, 0.14, 1, 0, 0, 0, 0, kSpike, 1, 3, 0.5},
        {16, 0, 0, 0.14, 1, 0, 0, 1, 0, kPlain, 1, 3, 0.5},  // never two in a row
        {16, 1, 0.01, 0.24, 1, 0, 0, 0, 0, kFire, 2, 4, 0.5, 1},
        {16, 1, 0.01, 0.24, 1, 2, 0, 0, 0, kPlain, 2, 4, 0.5, 1},
        {16, 2, 0.11, 0.29, 1, 0, 0, 0, 0, kFire, 2, 3, 0.5, 1},
        {16, 3, 0, 0.49, 1, 0, 0, 2, 0, kSpike, 2, 3, 0.7},
        {16, 3, 0, 0.49, 1, 0, 0, 3, 0, kPlain, 2, 3, 0.7},
        {17, 0, 0, 0.14, 1, 0, 0, 0, 0, kFire, 1, 3, 0.5, 1},
        {17, 0, 0, 0.14, 1, 2, 0, 0, 0, kPlain, 1, 3, 0.5, 1},
        {17, 1, 0, 0.09, 1, 0, 0, 2, 0, kFire, 2, 4, 0.5, 1},
        {17, 3, 0, 0.39, 1, 0, 0, 1, 0, kSpike, 2, 3, 1},
        {17, 3, 0.41, 0.59, 1, 0, 0, 0, 0, kFire, 2, 3, 1},
        {17, 3, 0.61, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 1},
        {18, 0, 0, 0.89, 0, 0, 0, 0, 0, kSpike, 1, 3, 0},  // whatever the character
        {18, 0, 0, 0.89, 1, 0, 0, 1, 0, kPlain, 1, 3, 0},
        {18, 1, 0.11, 0.59, 1, 0, 0, 0, 0, kFire, 2, 3, 0},
        {18, 1, 0.11, 0.59, 1, 2, 0, 0, 0, kFlyer, 2, 3, 0},
        {18, 1, 0.61, 0.79, 1, 0, 2, 0, 0, kFlyer, 2, 3, 0},
        {18, 1, 0.81, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0},
        {18, 3, 0.01, 0.39, 1, 2, 0, 0, 0, kFire, 2, 3, 1},  // a third fire platform here
        {18, 3, 0.01, 0.39, 1, 3, 0, 0, 0, kFlyer, 2, 3, 1},
        {18, 3, 0.01, 0.39, 1, 3, 3, 0, 0, kPlain, 2, 3, 1},
        {19, 0, 0, 0.24, 1, 0, 0, 0, 0, kSpike, 2, 4, 0.25},
        {19, 0, 0.26, 0.44, 1, 2, 0, 0, 0, kPlain, 2, 4, 0.25},
        {19, 1, 0.01, 0.34, 1, 0, 0, 0, 0, kFire, 1, 3, 0.5, 1},
        {19, 2, 0.26, 0.74, 1, 2, 0, 0, 0, kFlyer, 1, 3, 0, 1},
        {19, 3, 0.41, 0.79, 1, 0, 0, 0, 0, kFlyer, 1, 3, 1},
        {19, 4, 0.11, 0.49, 1, 0, 0, 0, 0, kFire, 1, 3, 1, 0, 0, 484},
        // Near the boss the fire band gives a plain platform, still
        // counted as fire (a coin, never a walking enemy).
        {19, 4, 0.11, 0.49, 1, 0, 0, 0, 0, kPlain, 1, 3, 1, 0, 0, 485},
        {19, 4, 0.11, 0.49, 1, 2, 0, 0, 0, kFlyer, 1, 3, 1, 0, 0, 490},
        {20, 0, 0.01, 1, 1, 3, 3, 0, 0, kPlain, 3, 5, 0.5, 1},
        {20, 2, 0.01, 1, 1, 0, 0, 0, 0, kPlain, 2, 4, 0.75, 1},
        {20, 3, 0.01, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.75, 1, 1},
        {20, 4, 0.01, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 1, 1, 1},
        {21, 0, 0, 0.19, 1, 0, 0, 2, 0, kPlain, 3, 5, 0},
        {21, 1, 0.21, 0.34, 1, 0, 0, 0, 0, kFlyer, 2, 4, 0},
        {21, 1, 0.21, 0.34, 1, 0, 1, 0, 0, kPlain, 2, 4, 0},  // one flyer at a time
        {21, 2, 0.21, 0.44, 1, 0, 2, 0, 0, kFlyer, 2, 4, 0, 1},
        {21, 3, 0.51, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0, 0, 1},
        {21, 4, 0, 0.29, 1, 0, 0, 2, 0, kFlyer, 2, 3, 0},
        {22, 0, 0, 0.59, 1, 0, 0, 0, 0, kFlyer, 3, 5, 0.5, 1},
        {22, 0, 0, 0.59, 1, 0, 2, 0, 0, kPlain, 3, 5, 0.5, 1},
        {22, 1, 0.21, 0.39, 1, 0, 0, 0, 0, kFire, 2, 4, 0.5, 1},
        {22, 2, 0.41, 0.64, 1, 0, 0, 0, 0, kFlyer, 2, 4, 0.5, 1},
        {22, 3, 0, 0.64, 1, 0, 0, 0, 0, kSpike, 2, 3, 0.45, 1},
        {22, 4, 0.31, 0.69, 1, 0, 0, 0, 0, kFire, 2, 3, 0},
        {22, 4, 0.71, 0.94, 1, 0, 0, 0, 0, kFlyer, 2, 3, 0},
        {23, 0, 0, 1, 1, 0, 0, 0, 0, kPlain, 3, 6, 0.75},
        {23, 1, 0.01, 0.19, 1, 0, 0, 0, 0, kFlyer, 2, 4, 0.4},
        {23, 2, 0.01, 0.24, 1, 0, 1, 0, 0, kPlain, 2, 4, 0.2, 1},
        {23, 4, 0.01, 0.84, 1, 0, 0, 0, 0, kFlyer, 2, 3, 0, 1},
        {23, 4, 0.01, 0.84, 1, 0, 2, 0, 0, kPlain, 2, 3, 0, 1},
        {24, 0, 0, 0.14, 1, 0, 0, 0, 0, kFire, 3, 6, 0.2, 1},
        {24, 1, 0.21, 0.34, 1, 0, 0, 0, 0, kFire, 3, 4, 0.2, 1},
        {24, 2, 0.21, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.25, 1, 1},
        {24, 3, 0.01, 1, 1, 0, 0, 3, 0, kSpike, 2, 3, 0, 1},  // runs of four
        {24, 3, 0.01, 1, 1, 0, 0, 4, 0, kPlain, 2, 3, 0, 1},
        {24, 4, 0.56, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.5, 2},
        {24, 5, 0.11, 0.54, 1, 2, 0, 0, 0, kFire, 2, 3, 1, 2},  // a third fire platform here
        {25, 0, 0, 0.24, 1, 0, 0, 2, 0, kFlyer, 2, 3, 0.5, 1},
        {25, 0, 0, 0.24, 1, 0, 2, 2, 0, kPlain, 2, 3, 0.5, 1},
        {25, 1, 0.46, 0.64, 1, 0, 0, 0, 0, kFlyer, 2, 4, 0.4, 0, 1},
        {25, 2, 0.21, 0.59, 1, 0, 1, 0, 0, kPlain, 2, 3, 0.25, 1, 1},
        {25, 3, 0.01, 0.49, 1, 0, 0, 3, 0, kSpike, 2, 3, 0.25, 2},
        {25, 3, 0.01, 0.49, 1, 0, 0, 4, 0, kFire, 2, 3, 0.25, 2},
        {25, 4, 0.36, 1, 1, 0, 0, 0, 0, kPlain, 2, 3, 0.35, 2},
        {25, 5, 0.51, 0.94, 1, 2, 0, 0, 0, kPlain, 2, 3, 1, 2},  // never a third fire platform
    };
    for (const Case& c : cases)
        Check(c);
}

// The spike tests compare within the margin of 0.00001: the band's edge is
// put 5e-06 and 1.5e-05 either side of the drawn roll.
TEST_F(LevelPatternsTest, SpikeBandEdgesFollowTheComparisonMargin)
{
    const struct {
        int level;
        double state;
        double factor;
        double edgeAboveRoll;
        Kind kind;
    } cases[] = {
        {3, 1, 0.25, 0.000005, kSpike},   // at most: passes
        {3, 1, 0.25, -0.000005, kSpike},  // at most: passes up to the chance + 0.00001
        {3, 1, 0.25, -0.000015, kPlain},
        {9, 0, 0.25, 0.000005, kPlain},   // strict: within the margin is not less
        {9, 0, 0.25, 0.000015, kSpike},
        {7, 2, 0.2, -0.000005, kSpike},
        {7, 2, 0.2, -0.000015, kFire},    // just above it the fire band begins
    };
    for (const auto& c : cases) {
        const double seed = SeedDrawingIn(0.1, 0.15);
        const double roll = Draws(seed, 1)[0];
        Ready(c.level, c.state);
        game::Set(spawner_, gv::mSpikeModifier, (roll + c.edgeAboveRoll) / c.factor);
        Seed(seed);
        EXPECT_EQ(RunOnce(LevelScript(c.level)).kind, c.kind)
            << "level " << c.level << " state " << c.state << " edge " << c.edgeAboveRoll;
    }
}

// With no spike chance at all, the at-most test still takes a roll of up
// to 0.00001, and the strict test never does.
TEST_F(LevelPatternsTest, ZeroSpikeChanceStillTakesARollWithinTheMargin)
{
    const struct {
        int level;
        double state;
        double spikeModifier;
        Kind kind;
    } cases[] = {
        {3, 0, 0, kSpike}, {4, 2, 0, kSpike}, {5, 1, 0, kSpike}, {5, 0, 1, kFire},
        {8, 1, 1, kSpike}, {8, 0, 1, kFire},  {10, 2, 1, kSpike}, {10, 0, 1, kFire},
        {12, 0, 1, kFlyer}, {13, 1, 1, kSpike}, {14, 0, 1, kFlyer}, {15, 2, 1, kSpike},
        {16, 0, 0, kPlain}, {17, 3, 0, kSpike}, {19, 1, 1, kSpike}, {20, 0, 1, kPlain},
        {20, 1, 1, kSpike}, {21, 0, 0, kPlain}, {23, 0, 1, kPlain}, {23, 4, 1, kSpike},
        {24, 2, 1, kSpike}, {25, 0, 0, kFlyer}, {25, 4, 1, kSpike},
    };
    const double seed = SeedDrawingIn(0, 0.00001);
    for (const auto& c : cases) {
        Ready(c.level, c.state);
        game::Set(spawner_, gv::mSpikeModifier, c.spikeModifier);
        Seed(seed);
        EXPECT_EQ(RunOnce(LevelScript(c.level)).kind, c.kind) << "level " << c.level << " state " << c.state;
    }
}

// Who rides a platform: the coin is offered first; a walking enemy only on
// a plain platform that got none; level 00 offers no enemy, level 06 no coin.
TEST_F(LevelPatternsTest, CoinFirstThenAnEnemyOnPlainPlatformsOnly)
{
    const struct {
        int level;
        double state;
        double rollFrom, rollTo;
        bool coins;
        Kind kind;
        bool coin, enemy;
    } cases[] = {
        {0, 1, 0, 1, false, kPlain, false, false},
        {6, 1, 0, 1, true, kPlain, false, true},
        {9, 2, 0.81, 1, false, kPlain, false, true},
        {9, 2, 0.81, 1, true, kPlain, true, false},
        {9, 2, 0, 0.79, false, kSpike, false, false},
        {9, 2, 0, 0.79, true, kSpike, true, false},
        {10, 2, 0.01, 0.99, false, kFire, false, false},
        {10, 2, 0.01, 0.99, true, kFire, true, false},
    };
    for (const auto& c : cases) {
        Ready(c.level, c.state);
        Coins(c.coins);
        game::Set(spawner_, gv::mEnemySpawnChance, 1);  // level 00 keeps it
        Seed(SeedDrawingIn(c.rollFrom, c.rollTo));
        const Row row = RunOnce(LevelScript(c.level));
        EXPECT_EQ(row.kind, c.kind) << "level " << c.level;
        EXPECT_EQ(row.coin, c.coin) << "level " << c.level;
        EXPECT_EQ(row.enemy, c.enemy) << "level " << c.level;
    }
}

}  // namespace
}  // namespace level_patterns_test
