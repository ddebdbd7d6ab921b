// The frame every story level's generator shares, on the built game: one
// spawn a run once the scrolled distance covers the interval (within the
// comparison margin), the rest carried; the opening platform and player;
// the goal platform and its flag, after which runs make nothing yet keep
// consuming distance and draws; one seed lays one course.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/levelgen/CourseGame.h"

// Makes the random builtin and the x, y and id variables reachable as bi::random, bv::x, bv::y and
// bv::id for the checks below.
GAME_BUILTIN(random)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace pattern_frame_test {
namespace {

using course_game::Kind;
using course_game::LevelScript;
using course_game::Row;

// Each test readies a level's generator, plants spawner and logic variables, runs the level's
// script once with RunOnce and reads back the resulting Row and the spawner's variables.
class PatternFrameTest : public course_game::CourseGame {
protected:
    // Reads one of the spawner's variables as a real number, the instance whose counters the level
    // script updates.
    double Var(const CodeVariableRef& variable) { return Real(spawner_, variable); }
    // The draw the generator would take next.
    static double NextDraw() { return game::Call(bi::random, nullptr, nullptr, {1}).Real(); }
};

TEST_F(PatternFrameTest, SpawnsOnceAnIntervalIsCoveredAndCarriesTheRest)
{
    // Each case plants start in mDistElapsed and dY in the logic instance, then expects whether
    // one run spawns and how much distance it carries over.
    const struct {
        double start;
        double dY;
        bool spawns;
        double left;
    } cases[] = {
        {55.11 - 0.000009, 0, true, -0.000009},      // within the margin counts as reached
        {55.11 - 0.00002, 0, false, 55.11 - 0.00002},
        {45.11, -10, true, 0},
        {45.11, 10, true, 0},                         // a scroll either way adds its size
        {0, -137.775, true, 82.665},                  // 2.5 intervals: one spawn now
        {82.665, 0, true, 27.555},                    // and one in the next run
        {27.555, 0, false, 27.555},
    };
    // Worked case: |−137.775| is added to 0, one 55.11 interval is taken and 82.665 is carried;
    // the next run spawns again and leaves 27.555, too little for a third, so a run spawns at most
    // once however far it scrolled.
    for (const auto& c : cases) {
        // Planting after Ready makes these the values the run sees, whatever Ready leaves in them.
        Ready(0, 0);
        game::Set(spawner_, gv::mDistElapsed, c.start);
        game::Set(logic_, gv::dY, c.dY);
        const Row row = RunOnce(LevelScript(0));
        // A run that falls short of the interval yields Kind::kNothing; the two first cases put
        // the margin between 0.000009 and 0.00002.
        EXPECT_EQ(row.kind != Kind::kNothing, c.spawns) << c.start << " + |" << c.dY << "|";
        EXPECT_NEAR(Var(gv::mDistElapsed), c.left, 1e-9) << c.start << " + |" << c.dY << "|";
    }
}

TEST_F(PatternFrameTest, LevelsUpToTenAddTheFrameTimeToTheElapsedTime)
{
    // Levels 0 to 10 add dt to mElapsed, so 1 + 0.02 = 1.02; from 11 on the run leaves it at 1.
    const struct {
        int level;
        double elapsed;
    } cases[] = {{0, 1.02}, {5, 1.02}, {10, 1.02}, {11, 1}, {15, 1}};
    for (const auto& c : cases) {
        Ready(c.level, 0);
        game::Set(spawner_, gv::mElapsed, 1);
        // A zero distance keeps the run from spawning, so only the per-run bookkeeping is checked.
        game::Set(spawner_, gv::mDistElapsed, 0);
        game::SetGlobal(gv::dt, 0.02);
        RunOnce(LevelScript(c.level));
        EXPECT_DOUBLE_EQ(Var(gv::mElapsed), c.elapsed) << "level " << c.level;
    }
}

TEST_F(PatternFrameTest, FireLimitIsSetAtEveryRunWhereTheLevelHasOne)
{
    const struct {
        int level;
        double limit;
    } cases[] = {{0, 7}, {4, 7}, {5, 1}, {6, 7}, {7, 2}, {10, 2}, {11, 2}, {15, 2}};
    for (const auto& c : cases) {
        Ready(c.level, 0);
        game::Set(spawner_, gv::mMaxFirePlatformCount, 7);
        game::Set(spawner_, gv::mDistElapsed, 0);
        RunOnce(LevelScript(c.level));
        EXPECT_EQ(Var(gv::mMaxFirePlatformCount), c.limit) << "level " << c.level << ", no spawn";
    }
}

TEST_F(PatternFrameTest, OpeningCentresThePlatformAndPutsThePlayerAboveIt)
{
    const struct {
        int level;
        int draws;  // the roll, where the level draws one
    } cases[] = {{0, 0}, {3, 1}, {6, 0}, {7, 1}, {10, 1}, {11, 1}, {15, 1}, {19, 1}, {25, 1}};
    for (const auto& c : cases) {
        Ready(c.level, 2);  // a later state: the first spawn is the opening all the same
        // mFirstSpawn set to 1 forces the opening although state 2 and the other planted counters
        // describe a course already under way.
        game::Set(spawner_, gv::mFirstSpawn, 1);
        game::Set(spawner_, gv::mTotalPlatformsSpawned, 0);
        game::Set(spawner_, gv::mPlatformTileCount, 5);
        game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, 1);
        Coins(true);
        // The draw after the run must equal entry c.draws of this sequence for seed 99, so the
        // opening takes exactly c.draws draws: one at levels 3, 7 and from 10 on, none at 0 and 6.
        const std::vector<double> draws = Draws(99, c.draws + 1);
        const Row row = RunOnce(LevelScript(c.level));

        ASSERT_EQ(row.kind, Kind::kPlain) << "level " << c.level;
        // Five tiles give 22 + 10 × 5 = 72 px, so the left edge sits 36 px left of the view's
        // middle, plus 0.1.
        EXPECT_EQ(row.width, 22 + 10 * 5);
        EXPECT_EQ(row.x, float(ViewWidth() / 2 - 36 + 0.1)) << "0.1 px right of the middle";
        // The opening row lies 20 px below 320, shifted by the logic instance's topOffset.
        EXPECT_EQ(row.y, float(320 + 20 + Real(logic_, gv::topOffset)));
        ASSERT_TRUE(row.player);
        // Up to level 10 the centre is read back from the platform (in
        // single precision); from 11 on it is the x computed for it.
        const double centre = c.level <= 10 ? row.x + 36 : ViewWidth() / 2 - 36 + 0.1 + 36;
        EXPECT_EQ(Real(row.playerInstance, bv::x), float(centre));
        EXPECT_EQ(Real(row.playerInstance, bv::y), float(ViewHeight() / 2));
        // The opening carries no coin or enemy even with coins switched on.
        EXPECT_FALSE(row.coin);
        EXPECT_FALSE(row.enemy);
        EXPECT_EQ(Var(gv::mPreviousSpawnX), centre);
        EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 1);
        // After the opening mFirstSpawn is cleared, the total counts this one platform, the state
        // stays 2, the spike run is untouched and the carried distance is about zero.
        EXPECT_EQ(Var(gv::mFirstSpawn), 0);
        EXPECT_EQ(Var(gv::mSpawnState), 2);
        EXPECT_EQ(Var(gv::mConsecutiveSpawnedSpikes), 1);
        EXPECT_NEAR(Var(gv::mDistElapsed), 0, 1e-9);
        EXPECT_EQ(NextDraw(), draws[c.draws]) << "level " << c.level << " draws " << c.draws;
    }
}

TEST_F(PatternFrameTest, GoalCentresAFourTilePlatformUnderTheFlagThenNothingFollows)
{
    // goal is the state whose run lays the goal at that level, from 2 at levels 0, 6 and 13 up to
    // 6 at 24 and 25.
    const struct {
        int level;
        double goal;
        bool clearsEnemyChance;
        int draws;
    } cases[] = {{0, 2, false, 0}, {1, 3, true, 0}, {2, 3, true, 0}, {3, 3, true, 1}, {4, 3, true, 1},
                 {5, 3, true, 1},  {6, 2, true, 0}, {7, 3, true, 1}, {8, 3, true, 1},  {9, 3, true, 1},
                 {10, 3, true, 1}, {11, 3, true, 1}, {13, 2, true, 1}, {14, 4, true, 1}, {15, 4, true, 1},
                 {16, 4, true, 1}, {18, 4, true, 1}, {20, 5, true, 1}, {23, 5, true, 1}, {24, 6, true, 1},
                 {25, 6, true, 1}};
    for (const auto& c : cases) {
        Ready(c.level, c.goal);
        Coins(true);
        // Planted values the goal either clears (the enemy chance, except at level 0) or must
        // leave alone (the previous x and the spike run).
        game::Set(spawner_, gv::mEnemySpawnChance, 0.7);
        game::Set(spawner_, gv::mPreviousSpawnX, 123);
        game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, 1);
        std::vector<double> draws = Draws(7, c.draws + 1);
        const Row goal = RunOnce(LevelScript(c.level));

        ASSERT_EQ(goal.kind, Kind::kGoal) << "level " << c.level;
        // Four tiles make 62 px and half of that is 31, with no 0.1 offset, so the goal is exactly
        // centred.
        EXPECT_EQ(goal.width, 22 + 10 * 4);
        EXPECT_EQ(goal.x, float(ViewWidth() / 2 - 31)) << "exactly centred";
        EXPECT_EQ(Real(goal.flag, bv::x), goal.x);
        EXPECT_EQ(Real(goal.flag, bv::y), goal.y);
        // The flag stands at the platform's own x and y and refers to it by id through
        // mPlatformRef.
        EXPECT_EQ(Real(goal.flag, gv::mPlatformRef), Real(goal.platform, bv::id));
        EXPECT_FALSE(goal.coin);
        EXPECT_FALSE(goal.enemy);
        // The state moves one past the goal state, and from there runs lay nothing.
        EXPECT_EQ(Var(gv::mSpawnState), c.goal + 1);
        EXPECT_EQ(Var(gv::mPlatformTileCount), 4);
        EXPECT_EQ(Var(gv::mEnemySpawnChance), c.clearsEnemyChance ? 0 : 0.7) << "level " << c.level;
        EXPECT_EQ(Var(gv::mTotalPlatformsSpawned), 5);
        EXPECT_EQ(Var(gv::mPreviousSpawnX), 123);
        EXPECT_EQ(Var(gv::mConsecutiveSpawnedSpikes), 1);
        EXPECT_EQ(NextDraw(), draws[c.draws]) << "level " << c.level;

        // Past the goal: nothing, but the distance and the roll go on.
        draws = Draws(8, c.draws + 1);
        // 60 exceeds the 55.11 interval, so before the goal this run would spawn; now it lays
        // nothing yet still subtracts the interval, leaving 4.89, and takes the same number of
        // draws.
        game::Set(spawner_, gv::mDistElapsed, 60);
        const Row after = RunOnce(LevelScript(c.level));
        EXPECT_EQ(after.kind, Kind::kNothing) << "level " << c.level;
        EXPECT_FALSE(after.coin || after.enemy);
        EXPECT_EQ(Var(gv::mSpawnState), c.goal + 1);
        EXPECT_NEAR(Var(gv::mDistElapsed), 60 - 55.11, 1e-9);
        EXPECT_EQ(NextDraw(), draws[c.draws]) << "level " << c.level;
    }
}

// One laid row reduced to what courses are compared on; the defaulted == compares every field, so
// x and width must match exactly, not within a tolerance.
struct Laid {
    int kind;
    double x, width;
    bool coin, enemy;
    bool operator==(const Laid&) const = default;
};

TEST_F(PatternFrameTest, OneSeedLaysOneCourse)
{
    // Each level is generated twice from seed 1234 with a scroll of 7.5 per run, about 7.3 runs
    // per 55.11 interval, and the two 400-run courses must be identical.
    for (int level : {5, 7, 24}) {
        std::vector<Laid> courses[2];
        for (auto& course : courses) {
            Enter(level, 1234);
            game::Set(logic_, gv::dY, -7.5);
            for (int run = 0; run < 400; ++run) {
                // Every 100 runs the state is forced forward, 0 to 3, or 0, 2, 4, 6 at level 24,
                // so the last block starts in each level's goal state: 3 at levels 5 and 7, 6 at
                // 24.
                if (run % 100 == 0)
                    game::Set(spawner_, gv::mSpawnState, level == 24 ? run / 100 * 2 : run / 100);
                const Row row = RunOnce(LevelScript(level));
                course.push_back({int(row.kind), row.x, row.width, row.coin, row.enemy});
            }
        }
        EXPECT_TRUE(courses[0] == courses[1]) << "level " << level;
        int kinds[6] = {};
        for (const Laid& laid : courses[0])
            ++kinds[laid.kind];
        EXPECT_GT(kinds[int(Kind::kPlain)], 0) << "level " << level;
        EXPECT_GT(kinds[int(Kind::kFire)], 0) << "level " << level;
        // Exactly one goal: once past the goal state the rest of the last block lays nothing.
        EXPECT_EQ(kinds[int(Kind::kGoal)], 1) << "level " << level;
    }
}

}  // namespace
}  // namespace pattern_frame_test
