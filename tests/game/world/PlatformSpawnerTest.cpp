// The platform spawner and the level set-up in room `game` on the built
// game: the pre-scroll (102 simulated steps, 126 on story level 0) moves the
// world and the flyers' rows and leaves `dt` at one 60th; the set-up's
// table of levels, its log line and the level's length; the backdrop per
// level; the stage advancing with the scrolled distance, one a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/LevelSetup.h"
#include "tests/game/world/LevelRun.h"

// These macros make the runner's array_length_1d callable as bi::array_length_1d and its y
// variable readable as bv::y, as the fixture and the cases below use them.
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN_VARIABLE(y)

namespace platform_spawner_test {
namespace {

// Fixture over the level-run helpers that adds a reader for array variables, so a whole table the
// set-up script writes can be compared with one expected vector.
class PlatformSpawnerTest : public level_run::LevelRun {
protected:
    // Reads the array held in `variable` element by element as reals, in index order; an array of
    // length zero gives an empty vector, so a comparison with a non-empty expectation fails.
    static std::vector<double> Array(CInstance* instance, const CodeVariableRef& variable)
    {
        const game::Value array = game::Get(instance, variable);
        std::vector<double> values;
        // The length comes from the builtin applied to the value just read, called with no self or
        // other instance.
        const int n = game::Call(bi::array_length_1d, nullptr, nullptr, {array}).Int();
        for (int i = 0; i < n; ++i)
            values.push_back(game::Get(instance, variable, i).Real());
        return values;
    }
};

TEST_F(PlatformSpawnerTest, PreScrollMovesTheWorldBeforeTheFirstFrame)
{
    // Story level 0 runs 126 pre-scroll steps and every other level here runs 102, including the
    // endless level -1 and level 26.
    const struct {
        double level;
        int runs;
    } cases[] = {{0, 126}, {1, 102}, {19, 102}, {-1, 102}, {26, 102}};
    for (const auto& c : cases) {
        // Prepare and ClearRun leave the room without a controller, so the instances created next
        // are in place before the controller's creation runs the pre-scroll.
        Prepare(c.level);
        ClearRun();
        // Scrolled things already in the room when the run starts.
        CInstance* scrolled = Create(obj::o_Scrollables);
        game::Set(scrolled, bv::y, 500);
        CInstance* flyer = Create(obj::o_BaseFlyEnemy);
        game::Set(flyer, bv::y, 300);
        game::Set(flyer, gv::mActualY, 400);
        // Creating the controller runs the whole pre-scroll at once: everything below is read with
        // no Step in between.
        CInstance* logic = Create(obj::o_GameLogic);

        // An instance keeps its y in single precision.
        float y = 500;
        // Replays the pre-scroll. Each simulated step adds 0.0167 * -100 = -1.67 and then rounds
        // to float, so 500 becomes 498.33 as a float after one step. Summing in double instead
        // would drift from the stored y, and the exact comparison would fail.
        for (int i = 0; i < c.runs; ++i)
            y = float(y + 0.0167 * -100);
        EXPECT_EQ(Real(scrolled, bv::y), y) << "level " << c.level;
        // mActualY is kept in double: 400 - 1.67 * 126 = 189.58 on level 0, and 400 - 1.67 * 102 =
        // 229.66 on the others.
        EXPECT_NEAR(Real(flyer, gv::mActualY), 400 - 1.67 * c.runs, 1e-9) << "level " << c.level;
        EXPECT_EQ(Global(gv::dt), 0.0167) << "left for the first step";
        // dY is the last simulated step's -1.67, with neither the ramp nor the level's factor in
        // it.
        EXPECT_EQ(Real(logic, gv::dY), 0.0167 * -100);
        EXPECT_EQ(Real(logic, gv::initialScrollSpeedModifier), 0.5) << "no factor applies to the pre-scroll";
        CInstance* spawner = First(obj::o_PlatformSpawner);
        ASSERT_NE(spawner, nullptr);
        // After the pre-scroll every level here has the same spawner state: stage 0, spike
        // modifier 1 and a distance interval of 55.11.
        EXPECT_EQ(Real(spawner, gv::mSpikeModifier), 1);
        EXPECT_EQ(Real(spawner, gv::mSpawnState), 0);
        EXPECT_EQ(Real(spawner, gv::mDistSpawnInterval), 55.11);
        // The pre-scroll ran the level's course: its opening spawn is made,
        // and with it the player.
        EXPECT_EQ(Real(spawner, gv::mFirstSpawn), 0) << "level " << c.level;
        EXPECT_NE(First(obj::o_Player), nullptr) << "level " << c.level;
    }
}

// Runs the set-up script on one spawner for each level number and checks all that it writes.
TEST_F(PlatformSpawnerTest, LevelSetUpChoosesStagesSpeedScriptAndBoss)
{
    const struct {
        double level;
        std::vector<double> stages;
        double scroll;
        int script;
        std::vector<double> spikes;  // empty: none (-4)
        double boss, bossLength, finalBoss;
    } cases[] = {
        {0, {50, 100}, 0.6, scr::platform_spawner_update00, {}, 0, 20, 0},
        {1, {25, 100, 150}, 0.6, scr::platform_spawner_update01, {}, 0, 20, 0},
        {6, {50, 150}, 0.6, scr::platform_spawner_update06, {}, 0, 20, 0},
        {7, {25, 100, 150}, 0.6, scr::platform_spawner_update07, {}, 0, 20, 0},
        {10, {50, 200, 250}, 0.8, scr::platform_spawner_update10, {}, 0, 20, 0},
        {13, {200, 250}, 0.8, scr::platform_spawner_update13, {}, 0, 20, 0},
        {18, {100, 200, 400, 500}, 0.8, scr::platform_spawner_update18, {}, 0, 20, 0},
        {19, {100, 200, 400, 450, 500}, 0.8, scr::platform_spawner_update19, {}, 1, 10, 0},
        {20, {100, 200, 300, 500, 600}, 1.0, scr::platform_spawner_update20, {}, 0, 20, 0},
        {25, {100, 200, 300, 400, 600, 750}, 1.0, scr::platform_spawner_update25, {}, 0, 20, 0},
        {-1,
         {100, 200, 300, 400, 500, 600, 750},
         1.0,
         scr::platform_spawner_update_endless,
         {0.25, 0.25, 0.25, 0.25, 0.35, 0.35},
         0,
         20,
         0},
    };
    // The final level's tables, which every level number without a row of its own must get.
    const std::vector<double> finalStages = {100, 200, 300, 400, 500, 600, 750, 950, 1000};
    const std::vector<double> finalSpikes = {0.25, 0.25, 0.25, 0.25, 0.35, 0.35, 0.35, 0.25};
    // One entered room and one spawner serve every call, so each call must overwrite whatever the
    // previous level left there.
    Enter(3);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    ASSERT_NE(spawner, nullptr);
    // Runs the set-up with `level` as its argument, captures its output, checks each field and
    // returns the log, so that the callers can check the exact line it printed.
    auto check = [&](double level, const std::vector<double>& stages, double scroll, int script,
                     const std::vector<double>& spikes, double boss, double bossLength, double finalBoss) {
        // What an earlier level left must not leak into this one.
        game::SetGlobal(gv::hasBossThisLevel, 7);
        game::SetGlobal(gv::isFinalBoss, 7);
        game::SetGlobal(gv::bossLength, 7);
        testing::internal::CaptureStdout();
        EXPECT_EQ(game::Run(kwl_Script_platform_spawner_var_setup, spawner, spawner, {level}).Real(), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("SELECTED LEVEL: "), std::string::npos) << level;
        // The stage distances must match in count and order. The last test shows level 0's 50 and
        // 100 as the distances where the stage becomes 1 and then 2.
        EXPECT_EQ(Array(spawner, gv::mSpawnStateDist), stages) << level;
        EXPECT_EQ(Real(spawner, gv::mScrollSpeedMod), scroll) << level;
        EXPECT_EQ(Real(spawner, gv::mPlatformUpdateFunc), script) << level;
        if (spikes.empty())
            EXPECT_EQ(Real(spawner, gv::mSpikeSpawnChance), -4) << level;
        else
            EXPECT_EQ(Array(spawner, gv::mSpikeSpawnChance), spikes) << level;
        EXPECT_EQ(Global(gv::hasBossThisLevel), boss) << level;
        EXPECT_EQ(Global(gv::bossLength), bossLength) << level;
        EXPECT_EQ(Global(gv::isFinalBoss), finalBoss) << level;
        // The level's length is its last stage distance, both in GlobalVars and from
        // get_max_distance: 100 on level 0 and 1000 on the final level.
        EXPECT_EQ(Real(First(obj::o_GlobalVars), gv::levelMaxDist), stages.back()) << level;
        EXPECT_EQ(game_test::Answer(kwl_Script_get_max_distance), stages.back()) << level;
        return log;
    };
    for (const auto& c : cases)
        check(c.level, c.stages, c.scroll, c.script, c.spikes, c.boss, c.bossLength, c.finalBoss);
    // Every number without a row of its own plays the final level.
    for (const double level : {26.0, 27.0, 100.0, -2.0, 3.5})
        check(level, finalStages, 1.0, scr::platform_spawner_update, finalSpikes, 1, 20, 1);

    // The line must end right after the number, so 0 and -1 print with no decimals or padding.
    EXPECT_NE(check(0, {50, 100}, 0.6, scr::platform_spawner_update00, {}, 0, 20, 0).find("SELECTED LEVEL: 0\n"),
              std::string::npos);
    EXPECT_NE(check(-1, cases[10].stages, 1.0, scr::platform_spawner_update_endless, cases[10].spikes, 0, 20, 0)
                  .find("SELECTED LEVEL: -1\n"),
              std::string::npos);
}

// Each range of levels has its backdrop. Both ends of each range are tested, and 27 shows the
// numbers past 26 going back to the first backdrop.
TEST_F(PlatformSpawnerTest, EachLevelDressesTheBackgroundWithItsBackdrop)
{
    const struct {
        double level;
        int sprite;
    } cases[] = {
        {-1, spr::spr_147}, {0, spr::spr_140},  {7, spr::spr_140},  {8, spr::spr_141},  {13, spr::spr_141},
        {14, spr::spr_142}, {19, spr::spr_142}, {20, spr::spr_143}, {23, spr::spr_143}, {24, spr::spr_144},
        {25, spr::spr_144}, {26, spr::spr_145}, {27, spr::spr_140},
    };
    for (const auto& c : cases) {
        Enter(c.level);
        EXPECT_EQ(BackgroundSprite(), c.sprite) << "level " << c.level;
    }
}

TEST_F(PlatformSpawnerTest, StagesAdvanceOneAStepWithTheScrolledDistance)
{
    // Level 0's stages lie at 50 and 100 metres.
    Enter(0);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    CInstance* counter = First(obj::o_DistanceCounter);
    ASSERT_NE(counter, nullptr);
    const struct {
        double metres;
        double stage;
    } steps[] = {{0, 0}, {49.9, 0}, {49.999995, 1}, {60, 1}, {99.9, 1}, {100, 2}, {5000, 2}};
    for (const auto& s : steps) {
        // The distance is set before each step, and the spawner reads it during that step.
        game::Set(counter, gv::mBottomMeters, s.metres);
        Step();
        EXPECT_EQ(Real(spawner, gv::mSpawnState), s.stage) << s.metres << " m";
    }

    // Level 1's stages lie at 25, 100 and 150 metres.
    Enter(1);
    spawner = First(obj::o_PlatformSpawner);
    // The counter's first step starts it at the player's place; the scene
    // sets the distance after that.
    Step();
    ASSERT_EQ(Real(spawner, gv::mSpawnState), 0);
    // Set only after the first step. Set earlier, the counter's first step would overwrite it.
    game::Set(First(obj::o_DistanceCounter), gv::mBottomMeters, 120);
    // 120 m passes 25 and 100 at once: one stage a step.
    for (const double stage : {1, 2, 2}) {
        Step();
        EXPECT_EQ(Real(spawner, gv::mSpawnState), stage);
    }
}

}  // namespace
}  // namespace platform_spawner_test
