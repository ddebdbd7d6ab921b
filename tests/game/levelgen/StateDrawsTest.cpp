// What story states from level 16 on draw besides the roll and the tile
// count, each draw in its state's turn: the walking enemy's kind, the
// flyer's kind, the orbs of a fire platform's chain, the bullet spawner that
// rides a plain platform; and level 19's last platform, after which the
// spawner is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/object/InstanceList.h"
#include "tests/game/levelgen/CourseGame.h"

// Makes the id and x variables reachable as bv::id and bv::x for the checks below.
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)

namespace state_draws_test {
namespace {

using course_game::Kind;
using course_game::LevelScript;
using course_game::Row;

// Readies a level in a chosen state, seeds random so chosen draws fall in chosen ranges, runs that
// level's script once and checks what the state spawned.
class StateDrawsTest : public course_game::CourseGame {
protected:
    // Labels a failure with level and state; the state is truncated to an int for display.
    std::string At(int level, double state) const
    {
        return "level " + std::to_string(level) + " state " + std::to_string(int(state));
    }
};

// Kinds by draw: -1 means fixed, else the index of the draw choose takes.
TEST_F(StateDrawsTest, WalkersAreOfTheStatesKind)
{
    // rollFrom and rollTo bound draw 0, the roll, so the run takes the state's walker branch;
    // kindDraw is the index of the draw that picks the walker's kind, or −1 where the state fixes
    // it to fixedObject.
    const struct {
        int level;
        double state;
        double rollFrom, rollTo;
        int fixedObject;  // or -1: drawn
        int kindDraw;
    } cases[] = {
        {17, 3, 0.61, 1, obj::o_Enemy2, -1}, {18, 3, 0.81, 1, obj::o_Enemy2, -1},
        {24, 5, 0.56, 1, obj::o_Enemy, -1},  {25, 5, 0.96, 1, obj::o_Enemy2, -1},
        {19, 3, 0.81, 1, obj::o_Enemy2, -1}, {20, 4, 0.01, 1, -1, 1},
    };
    for (const auto& c : cases) {
        // The two picks put the kind draw in the lower half, then the upper half, so both of the
        // two kinds can be reached.
        for (int pick = 0; pick < 2; ++pick) {
            Ready(c.level, c.state);
            // SeedDrawingIn bounds only the roll; SeedWhere bounds the roll and the kind draw
            // together.
            const double seed =
                c.kindDraw < 0 ? SeedDrawingIn(c.rollFrom, c.rollTo)
                               : SeedWhere({{0, c.rollFrom, c.rollTo}, {c.kindDraw, pick * 0.5, pick * 0.5 + 0.5}});
            const std::vector<double> draws = Draws(seed, 4);
            const Row row = RunOnce(LevelScript(c.level));
            ASSERT_TRUE(row.enemy) << At(c.level, c.state);
            // The expected object comes from ChosenIndex over two choices for the listed kind
            // draw: index 0 is o_Enemy, otherwise o_Enemy2.
            const int expected = c.kindDraw < 0 ? c.fixedObject
                                 : ChosenIndex(draws[c.kindDraw], 2) == 0 ? obj::o_Enemy
                                                                          : obj::o_Enemy2;
            EXPECT_EQ(row.enemyObject, expected) << At(c.level, c.state);
        }
    }
}

TEST_F(StateDrawsTest, FlyersAreOfTheDrawnKindWhereTheStateDrawsOne)
{
    // flyKindDraw is the index of the draw that decides whether the flyer sways; with −1 the state
    // lays the first kind without drawing.
    const struct {
        int level;
        double state;
        double rollFrom, rollTo;
        int flyKindDraw;  // -1: the first kind always
    } cases[] = {
        {23, 1, 0.01, 0.19, -1}, {23, 2, 0.01, 0.24, 1}, {23, 4, 0.01, 0.84, 1},
        {25, 0, 0.26, 0.59, -1}, {25, 1, 0.46, 0.64, 2}, {25, 2, 0.21, 0.59, -1},
    };
    for (const auto& c : cases) {
        for (int pick = 0; pick < 2; ++pick) {
            Ready(c.level, c.state);
            const double seed = c.flyKindDraw < 0 ? SeedDrawingIn(c.rollFrom, c.rollTo)
                                                  : SeedWhere({{0, c.rollFrom, c.rollTo},
                                                               {c.flyKindDraw, pick * 0.5, pick * 0.5 + 0.5}});
            const std::vector<double> draws = Draws(seed, 4);
            const Row row = RunOnce(LevelScript(c.level));
            ASSERT_EQ(row.kind, Kind::kFlyer) << At(c.level, c.state);
            // Index 1 of two choices means a swaying flyer; with −1 the flyer never sways.
            const bool swaying = c.flyKindDraw >= 0 && ChosenIndex(draws[c.flyKindDraw], 2) == 1;
            EXPECT_EQ(row.swaying, swaying) << At(c.level, c.state) << " pick " << pick;
        }
    }
}

// A swaying flyer is no o_FlyEnemy: it does not count toward the limits.
TEST_F(StateDrawsTest, SwayingFlyersLeaveTheFlyerLimitFree)
{
    // Level 23 state 4 and level 25 state 1 both draw the flyer's kind; with three o_FlyEnemy2
    // already alive a flyer must still be laid.
    for (const auto& c : {std::pair{23, 4.0}, std::pair{25, 1.0}}) {
        Ready(c.first, c.second);
        for (int n = 0; n < 3; ++n)
            Create(obj::o_FlyEnemy2);
        // Only the roll is bounded, to the same ranges as the flyer cases, so the flyer branch
        // runs whatever kind is drawn.
        Seed(SeedWhere({{0, c.first == 23 ? 0.01 : 0.46, c.first == 23 ? 0.84 : 0.64}}));
        EXPECT_EQ(RunOnce(LevelScript(c.first)).kind, Kind::kFlyer) << At(c.first, c.second);
    }
}

TEST_F(StateDrawsTest, FireChainsTakeTheOrbCountDrawnInTheirOwnSpawn)
{
    // chainDraw is the index of the draw that picks the orb count, or −1 where the fire platform
    // leaves the count as it was; choices and threes describe that choice.
    const struct {
        int level;
        double state;
        double rollFrom, rollTo;
        int chainDraw;  // -1: kept
        int choices;
        int threes;     // of the choices, how many are 3 (they come first)
    } cases[] = {
        {24, 0, 0.01, 0.14, -1, 0, 0}, {24, 2, 0.01, 0.19, 3, 2, 1}, {24, 4, 0.16, 0.54, 2, 2, 1},
        {24, 5, 0.11, 0.54, 2, 3, 1},  {25, 1, 0.21, 0.44, -1, 0, 0}, {25, 5, 0.51, 0.94, 2, 3, 2},
    };
    for (const auto& c : cases) {
        Ready(c.level, c.state);
        // Planting 7 makes a kept count visible, while a drawn one, 3 or 4, replaces it.
        game::Set(spawner_, gv::mFireChainCount, 7);
        const double seed = SeedDrawingIn(c.rollFrom, c.rollTo);
        const std::vector<double> draws = Draws(seed, 5);
        const Row row = RunOnce(LevelScript(c.level));
        ASSERT_EQ(row.kind, Kind::kFire) << At(c.level, c.state);
        // Example: level 25 state 5 has three choices, the first two being 3, so index 0 or 1
        // gives 3 orbs and index 2 gives 4.
        const double expected =
            c.chainDraw < 0 ? 7 : (ChosenIndex(draws[c.chainDraw], c.choices) < c.threes ? 3 : 4);
        EXPECT_EQ(Real(spawner_, gv::mFireChainCount), expected) << At(c.level, c.state);
    }
}

TEST_F(StateDrawsTest, BulletSpawnersRidePlainPlatforms)
{
    // draws lists DrawIn bounds by draw index; firesAlive and bulletsAlive count instances created
    // before the run, and spikeRun is planted in mConsecutiveSpawnedSpikes.
    const struct {
        int level;
        double state;
        std::initializer_list<DrawIn> draws;
        int firesAlive, bulletsAlive;
        double spikeRun;
        bool bullets;
    } cases[] = {
        {20, 3, {{0, 0.01, 1}, {3, 0, 0.19}}, 0, 0, 0, true},
        {20, 3, {{0, 0.01, 1}, {3, 0.21, 1}}, 0, 0, 0, false},
        {20, 3, {{0, 0.01, 1}, {3, 0, 0.19}}, 0, 1, 0, false},
        {20, 2, {{0, 0.01, 1}, {3, 0, 0.19}}, 0, 0, 0, false},
        {21, 3, {{0, 0.51, 1}, {2, 0, 0.29}}, 0, 0, 0, true},
        {21, 4, {{0, 0.56, 1}, {2, 0, 0.19}}, 0, 1, 0, true},  // up to two alive here
        {21, 4, {{0, 0.56, 1}, {2, 0, 0.19}}, 0, 2, 0, false},
        {24, 4, {{0, 0.56, 1}}, 0, 0, 0, false},               // the roll is not below 0.5
        {24, 4, {{0, 0.16, 0.49}}, 2, 0, 0, true},             // the fire platforms are full
        {24, 4, {{0, 0.01, 0.14}}, 2, 0, 2, true},             // so is the spike run
        {24, 4, {{0, 0.16, 0.49}}, 2, 1, 0, false},
    };
    for (const auto& c : cases) {
        Ready(c.level, c.state);
        game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, c.spikeRun);
        // Live instances count against the state's limits: one live bullet spawner blocks level 20
        // state 3, while level 21 state 4 still adds one beside one but not beside two.
        for (int n = 0; n < c.firesAlive; ++n)
            Create(obj::o_FirePlatform);
        for (int n = 0; n < c.bulletsAlive; ++n)
            Create(obj::o_BulletSpawner);
        Seed(SeedWhere(c.draws));
        const Row row = RunOnce(LevelScript(c.level));
        ASSERT_EQ(row.kind, Kind::kPlain) << At(c.level, c.state);
        EXPECT_EQ(row.bullets, c.bullets) << At(c.level, c.state);
        if (row.bullets) {
            // The spawner is tied to its platform by id through mPlatform, and its x is still 0.
            EXPECT_EQ(Real(row.bulletSpawner, gv::mPlatform), Real(row.platform, bv::id));
            EXPECT_EQ(Real(row.bulletSpawner, bv::x), 0) << "made before its platform was placed";
        }
    }
}

TEST_F(StateDrawsTest, LevelNineteenEndsWithOnePlatformAndNoSpawner)
{
    // State 5 of level 19 lays the last platform, run here through platform_spawner_update19
    // directly.
    Ready(19, 5);
    game::Set(spawner_, gv::mSpawnBuffer, 20.75);
    // Although the tile count is planted as 1, the last platform is three tiles: 22 + 10 × 3 = 52
    // px, half width 26.
    game::Set(spawner_, gv::mPlatformTileCount, 1);
    const Row last = RunOnce(scr::platform_spawner_update19);
    ASSERT_EQ(last.kind, Kind::kPlain);
    EXPECT_EQ(last.flag, nullptr);
    EXPECT_EQ(last.width, 52) << "three tiles";
    // The y is the floored sum of 320, 20.75 and topOffset, plus 0.6.
    EXPECT_EQ(last.y, float(std::floor(320 + 20.75 + Real(logic_, gv::topOffset)) + 0.6));
    EXPECT_EQ(last.x, float(ViewWidth() / 2 - 26 + 0.1));
    EXPECT_FALSE(last.coin || last.enemy);
    // The spawner is gone right after this run and still gone three frames on, while the platform
    // it laid is still found by its id.
    EXPECT_EQ(Count(obj::o_PlatformSpawner), 0);
    for (int n = 0; n < 3; ++n)
        Frame();
    EXPECT_EQ(First(obj::o_PlatformSpawner), nullptr);
    EXPECT_NE(Instance_FindById(int(Real(last.platform, bv::id))), nullptr);
}

}  // namespace
}  // namespace state_draws_test
