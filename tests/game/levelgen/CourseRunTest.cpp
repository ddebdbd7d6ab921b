// Whole courses through the real start-up and the main loop: the run
// controller scrolls, the spawner advances its state with the distance
// (which the test counts as the distance counter does, |dY| / 10 a step)
// and runs the level's generator every step, until the level's end: one
// goal flag, or for levels 19 and 26 the last platform and no spawner;
// endless mode runs on past 1,500 m. Frames run at twenty times the game's
// pace (dtModifier), the player out of the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/levelgen/CourseGame.h"

GAME_BUILTIN(instance_destroy)

namespace course_run_test {
namespace {

constexpr double kPace = 20;

class CourseRunTest : public course_game::CourseGame {
protected:
    // Frames until the distance reaches `meters` or the frame budget ends;
    // answers the distance reached.
    double RunTo(double meters, int budget = 40000)
    {
        CInstance* counter = First(obj::o_DistanceCounter);
        double bottom = Real(counter, gv::mBottomMeters);
        const game_test::UndrawnFrames undrawn;  // the course is read, not its pixels
        for (int n = 0; n < budget && bottom < meters; ++n) {
            game::SetGlobal(gv::dtModifier, kPace);
            Frame();
            bottom += std::fabs(Real(logic_, gv::dY)) * 0.1;
            game::Set(counter, gv::mBottomMeters, bottom);
        }
        return bottom;
    }

    void Begin(double level, bool endless = false)
    {
        Enter(level, 4200 + level, endless);
        game::Set(logic_, gv::pauseScrolling, 0);  // level 0's hold, released
        game::Set(First(obj::o_DistanceCounter), gv::mBottomMeters, 0);
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
    }
};

TEST_F(CourseRunTest, EveryStoryLevelRunsToItsGoal)
{
    for (int level = 0; level <= 26; ++level) {
        Begin(level);
        const double length = Real(First(obj::o_GlobalVars), gv::levelMaxDist);
        const double reached = RunTo(length + 19);
        const std::string at = "level " + std::to_string(level);
        ASSERT_GE(reached, length + 19) << at;
        if (level == 19 || level == 26) {
            EXPECT_EQ(Count(obj::o_Flag), 0) << at;
            EXPECT_EQ(Count(obj::o_PlatformSpawner), 0) << at << ": the spawner ends itself";
        } else {
            EXPECT_EQ(Count(obj::o_Flag), 1) << at;
            EXPECT_EQ(Count(obj::o_PlatformSpawner), 1) << at;
        }
    }
}

TEST_F(CourseRunTest, EndlessModeRunsOnPastFifteenHundredMetres)
{
    Begin(-1, true);
    EXPECT_GE(RunTo(1500), 1500);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(Real(spawner, gv::mSpawnState), 7);
    EXPECT_EQ(Count(obj::o_Flag), 0);
    EXPECT_GT(Count(obj::o_Scrollables), 3) << "platforms keep coming";
}

TEST_F(CourseRunTest, TheStateRisesByOneAStep)
{
    Begin(20);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    game::Set(First(obj::o_DistanceCounter), gv::mBottomMeters, 600);
    for (int step = 1; step <= 4; ++step) {
        Frame();
        EXPECT_EQ(Real(spawner, gv::mSpawnState), step) << "step " << step;
    }
}

}  // namespace
}  // namespace course_run_test
