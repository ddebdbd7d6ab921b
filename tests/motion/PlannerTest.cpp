// The linear and potential planners through their built-ins, on instances
// of a small room: where the calling instance steps, which way it turns,
// what it answers, and the paths built by stepping it and putting it back.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "functions/GameRoomSupport.h"
#include "runner/data/Path.h"
#include "runner/functions/GameGroup.h"
#include "runner/motion/MotionGridTable.h"
#include "runner/motion/MotionPlace.h"
#include "runner/motion/PotentialMotion.h"

namespace planner_test {

using game_room::Num;

// Sprites: 0 an 8 x 8 box, 1 a 16 x 16 box. Objects: 0 o_Mover (8 x 8),
// 1 o_Wall (16 x 16, solid), 2 o_Crate (16 x 16, not solid).
enum : int32_t { O_MOVER, O_WALL, O_CRATE };

datafile::DataFileDesc PlannerGame()
{
    datafile::DataFileDesc desc;
    desc.sprites = {game_room::BoxSprite("spr_small", 8, 8), game_room::BoxSprite("spr_big", 16, 16)};
    using Object = datafile::ObjectDesc;
    desc.objects = {Object{.name = "o_Mover", .sprite = 0}, Object{.name = "o_Wall", .sprite = 1, .solid = 1},
                    Object{.name = "o_Crate", .sprite = 1}};
    return desc;
}

const CompiledFunctionPair kPlannerPairs[] = {{"", CompiledCodeFn(nullptr)}};

using Points = std::vector<std::pair<float, float>>;

class Planners : public game_room::GameRoom {
protected:
    void SetUp() override { Open(Function_Game_Register, PlannerGame(), kPlannerPairs, 0); }
    void TearDown() override
    {
        Motion_SetPotentialSettings(30, 10, 3, true);
        Path_Init();
        GameRoom::TearDown();
    }

    static int32_t MarkedPath()
    {
        const int32_t path = Path_Add();
        Path_Get(path)->AddPoint(-7, -7, 1);
        return path;
    }

    static Points PointsOf(int32_t path)
    {
        Points out;
        const CPath* p = Path_Get(path);
        for (int32_t i = 0; i < p->GetCount(); ++i)
            out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return out;
    }

    // Walls on every side of a mover at (100, 100), closer than one step of
    // 4 looked three steps ahead.
    void BoxIn()
    {
        for (auto [x, y] : {std::pair{88, 88}, {104, 88}, {120, 88}, {88, 104}, {120, 104}, {88, 120}, {104, 120},
                            {120, 120}})
            Make(O_WALL, float(x), float(y));
    }
};

TEST_F(Planners, LinearStepsStopOnTheGoalAndTurnTowardIt)
{
    CInstance* mover = Make(O_MOVER, 0, 0);
    const std::pair<float, float> expected[] = {{4, 0}, {8, 0}, {10, 0}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Number("mp_linear_step", mover, {Num(10), Num(0), Num(4), Num(0)}), k == 2 ? 1 : 0) << k;
        EXPECT_EQ(std::make_pair(mover->x, mover->y), expected[k]) << k;
        EXPECT_EQ(mover->direction, 0.0f);
    }
    // On the goal: 1, and nothing changes.
    mover->SetDirection(45);
    EXPECT_EQ(Number("mp_linear_step", mover, {Num(10), Num(0), Num(4), Num(0)}), 1);
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(10.0f, 0.0f));
    EXPECT_EQ(mover->direction, 45.0f);
}

TEST_F(Planners, TheDirectionOfAStepIsCountedCounterClockwiseWithYDown)
{
    const struct {
        float dx, dy, direction;
    } cases[] = {{10, 0, 0}, {0, -10, 90}, {-10, 0, 180}, {0, 10, 270}, {10, 10, 315}, {-10, -10, 135},
                 {-3, -4, 126.869896f}};
    for (const auto& c : cases) {
        CInstance* mover = Make(O_MOVER, 200, 150);
        EXPECT_EQ(Number("mp_linear_step", mover, {Num(200 + c.dx), Num(150 + c.dy), Num(20), Num(0)}), 1);
        EXPECT_NEAR(mover->direction, c.direction, 1e-4) << c.dx << "," << c.dy;
        EXPECT_EQ(Motion_PointDirection(0, 0, c.dx, c.dy), mover->direction);
        Command_InstanceDestroy(mover);
    }
}

TEST_F(Planners, ALinearStepOntoAnObstacleStaysPut)
{
    CInstance* mover = Make(O_MOVER, 0, 0);
    Make(O_WALL, 12, 0);    // solid, 12..27
    Make(O_CRATE, 0, 20);   // not solid, rows 20..35
    // The goal within reach but on the wall: reached, not moved.
    EXPECT_EQ(Number("mp_linear_step", mover, {Num(10), Num(0), Num(20), Num(0)}), 1);
    EXPECT_EQ(mover->x, 0.0f);
    // A step short of the goal into the wall: not reached, not moved.
    EXPECT_EQ(Number("mp_linear_step", mover, {Num(100), Num(0), Num(10), Num(0)}), 0);
    EXPECT_EQ(mover->x, 0.0f);
    // Only a check of every instance, or of the crate's object, is blocked
    // by the crate.
    EXPECT_EQ(Number("mp_linear_step", mover, {Num(0), Num(14), Num(20), Num(1)}), 1);
    EXPECT_EQ(mover->y, 0.0f);
    EXPECT_EQ(Number("mp_linear_step_object", mover, {Num(0), Num(14), Num(20), Num(O_CRATE)}), 1);
    EXPECT_EQ(mover->y, 0.0f);
    EXPECT_EQ(Number("mp_linear_step_object", mover, {Num(0), Num(14), Num(20), Num(O_WALL)}), 1);
    EXPECT_EQ(mover->y, 14.0f);
    Command_InstanceDestroy(mover);
    mover = Make(O_MOVER, 0, 0);
    EXPECT_EQ(Number("mp_linear_step", mover, {Num(0), Num(14), Num(20), Num(0)}), 1);
    EXPECT_EQ(mover->y, 14.0f);
}

TEST_F(Planners, ALinearPathRecordsTheStepsAndPutsTheInstanceBack)
{
    CInstance* mover = Make(O_MOVER, 0, 0);
    mover->SetDirection(77);
    const int32_t path = MarkedPath();
    EXPECT_EQ(Number("mp_linear_path", mover, {Num(path), Num(10), Num(0), Num(4), Num(0)}), 1);
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {4, 0}, {8, 0}, {10, 0}}));
    EXPECT_EQ(Path_Get(path)->GetKind(), 0);
    EXPECT_FALSE(Path_Get(path)->GetClosed());
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(mover->direction, 77.0f);
    // Blocked at 12 by the wall at 20: the places so far stay in the path.
    Make(O_WALL, 20, 0);
    EXPECT_EQ(Number("mp_linear_path", mover, {Num(path), Num(40), Num(0), Num(4), Num(0)}), 0);
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {4, 0}, {8, 0}, {12, 0}}));
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(mover->direction, 77.0f);
    // A step size of 0 or less changes nothing.
    EXPECT_EQ(Number("mp_linear_path_object", mover, {Num(path), Num(40), Num(0), Num(0), Num(O_WALL)}), 0);
    EXPECT_EQ(PointsOf(path).size(), 4u);
}

TEST_F(Planners, APathOfMoreStepsThanTheLimitEndsThere)
{
    // Three million steps of 1: each would be a point of the path.
    CInstance* mover = Make(O_MOVER, 0, 0);
    const int32_t path = MarkedPath();
    EXPECT_EQ(Number("mp_linear_path", mover, {Num(path), Num(0), Num(3e6), Num(1), Num(0)}), 0);
    EXPECT_EQ(Path_Get(path)->GetCount(), MOTION_PATH_MAX_POINTS);
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(0.0f, 0.0f));
}

TEST_F(Planners, PathFormsReportAMissingPathAndGiveNoResult)
{
    CInstance* mover = Make(O_MOVER, 0, 0);
    const std::pair<const char*, std::vector<double>> calls[] = {
        {"mp_linear_path", {9, 10, 0, 4, 0}},
        {"mp_linear_path_object", {9, 10, 0, 4, O_WALL}},
        {"mp_potential_path", {9, 10, 0, 4, 2, 0}},
        {"mp_potential_path_object", {9, 10, 0, 4, 2, O_WALL}},
        {"mp_grid_path", {0, 9, 0, 0, 10, 10, 0}},
    };
    MPGrid_Create(0, 0, 4, 4, 8, 8);
    for (const auto& [name, numbers] : calls) {
        std::vector<RValue> args;
        for (double x : numbers)
            args.push_back(Num(x));
        RValue result = Call(name, mover, args);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << name;
        EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
            << name << ": " << LastError();
    }
    MPGrid_FreeAll();
}

TEST_F(Planners, APotentialStepLooksAheadAndKeepsTheAngleItTried)
{
    // Facing the goal at (200, 100) with a wall above the straight line
    // three steps ahead: 0, -10, +10 and +20 degrees look into it, -20 does
    // not. The direction stays -20, not 340.
    CInstance* mover = Make(O_MOVER, 0, 100);
    Make(O_WALL, 14, 88);  // rows 88..103
    EXPECT_EQ(Number("mp_potential_step", mover, {Num(200), Num(100), Num(4), Num(0)}), 0);
    EXPECT_EQ(mover->direction, -20.0f);
    const float radians = -20.0f * 3.14159274f / 180.0f;
    EXPECT_FLOAT_EQ(mover->x, float(std::cos(double(radians))) * 4.0f);
    EXPECT_FLOAT_EQ(mover->y, 100.0f - float(std::sin(double(radians))) * 4.0f);
}

TEST_F(Planners, APotentialStepTurnsAtMostTheLargestTurn)
{
    // Facing away from the goal: every try up to 140 degrees off the goal's
    // direction is more than 30 from its own; -150 is the first within
    // (+150 would be too, but the minus side goes first).
    CInstance* mover = Make(O_MOVER, 100, 100);
    mover->SetDirection(180);
    EXPECT_EQ(Number("mp_potential_step", mover, {Num(300), Num(100), Num(4), Num(0)}), 0);
    EXPECT_EQ(mover->direction, -150.0f);
    const float radians = -150.0f * 3.14159274f / 180.0f;
    EXPECT_FLOAT_EQ(mover->x, 100.0f + float(std::cos(double(radians))) * 4.0f);
    EXPECT_FLOAT_EQ(mover->y, 100.0f - float(std::sin(double(radians))) * 4.0f);
}

TEST_F(Planners, ABoxedInInstanceTurnsOnTheSpotByTheLargestTurn)
{
    CInstance* mover = Make(O_MOVER, 104, 104);
    BoxIn();
    const float turns[] = {30, 60, 90};
    for (float turn : turns) {
        EXPECT_EQ(Number("mp_potential_step", mover, {Num(300), Num(104), Num(4), Num(0)}), 0);
        EXPECT_EQ(mover->direction, turn);
    }
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(104.0f, 104.0f));
    // Settings below 1 are raised to 1: a turn of 1 degree.
    Call("mp_potential_settings", mover, {Num(0), Num(-5), Num(0.5), Num(1)});
    EXPECT_EQ(Motion_GetPotentialSettings().rotationStep, 1.0f);
    EXPECT_EQ(Motion_GetPotentialSettings().lookAhead, 1.0f);
    Number("mp_potential_step", mover, {Num(300), Num(104), Num(4), Num(0)});
    EXPECT_EQ(mover->direction, 91.0f);
    // Without turning on the spot it stays as it is.
    Call("mp_potential_settings", mover, {Num(30), Num(10), Num(3), Num(0)});
    Number("mp_potential_step", mover, {Num(300), Num(104), Num(4), Num(0)});
    EXPECT_EQ(mover->direction, 91.0f);
}

TEST_F(Planners, APotentialPathArrivesOrGivesUp)
{
    CInstance* mover = Make(O_MOVER, 0, 100);
    mover->SetDirection(5);
    const int32_t path = MarkedPath();
    // A factor below 1 changes nothing.
    EXPECT_EQ(Number("mp_potential_path", mover, {Num(path), Num(40), Num(100), Num(4), Num(0.5), Num(0)}), 0);
    EXPECT_EQ(PointsOf(path), (Points{{-7, -7}}));
    // In the open: every step of 4, then the goal.
    EXPECT_EQ(Number("mp_potential_path", mover, {Num(path), Num(40), Num(100), Num(4), Num(1), Num(0)}), 1);
    Points straight;
    for (float x = 0; x <= 40; x += 4)
        straight.emplace_back(x, 100);
    EXPECT_EQ(PointsOf(path), straight);
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(0.0f, 100.0f));
    EXPECT_EQ(mover->direction, 5.0f);
    // A wall in the way: with factor 1 the first turn makes the path too
    // long.
    Make(O_WALL, 20, 96);
    EXPECT_EQ(Number("mp_potential_path", mover, {Num(path), Num(60), Num(100), Num(4), Num(1), Num(0)}), 0);
    EXPECT_GT(Path_Get(path)->GetLength(), 60.0f);
    EXPECT_EQ(std::make_pair(mover->x, mover->y), std::make_pair(0.0f, 100.0f));
    EXPECT_EQ(mover->direction, 5.0f);
}

TEST_F(Planners, APotentialPathWithoutProgressGivesUpAfterAHundredAndOneStill)
{
    CInstance* mover = Make(O_MOVER, 104, 104);
    BoxIn();
    const int32_t path = MarkedPath();
    EXPECT_EQ(Number("mp_potential_path_object", mover, {Num(path), Num(300), Num(104), Num(4), Num(10), Num(O_WALL)}),
              0);
    // The start, then 101 places without progress.
    EXPECT_EQ(PointsOf(path), Points(102, {104, 104}));
    EXPECT_EQ(mover->direction, 0.0f);
}

}  // namespace planner_test
