// The motion actions by name in the real runner, each on a fresh instance
// at (10, 20) in a with-block: speeds, directions, gravity and friction,
// jumps, snapping, wrapping, contact, bouncing, the path record and the
// planners' steps, with the relative flag off and on; and the direction
// pad of action_move.

#include <gmock/gmock.h>

#include <cstdio>

#include "functions/ActionRunner.h"

namespace action_motion_runner {

using namespace action_runner;
using ::testing::HasSubstr;

// Writes the builtin variable directly with a pop, without any action, so a case can start from a
// known value, such as vspeed 1, before a relative action adds to it.
std::string Set(const std::string& variable, double value) { return Num(value) + "pop.v.v builtin." + variable + "\n"; }

// Puts a kWall instance at (x, y) at depth 0; the contact and bounce cases use it as the obstacle
// that stops the caller.
std::string Wall(double x, double y) { return Do("instance_create_depth", {Num(x), Num(y), Num(0), Num(kWall)}); }

// Relative adds to the current value: hspeed 3 twice gives 6, vspeed 1 plus -3 gives -2, and
// friction 0.25 twice gives 0.50. Gravity adds both the amount (0.5 plus 0.25) and the direction,
// which reads 360 rather than 90. Relative motion adds vectors: (3, 0) plus 4 upwards makes hspeed
// 3, vspeed -4 and speed 5, with hspeed printed with decimals as a computed value. Positions take
// the caller's (10, 20) as the origin, so (5, -6) reaches (15, 14), and moving towards (10, 40)
// heads 270 because y grows downwards.
TEST(ActionMotionRunner, EachActionSetsItsFieldsPlainAndRelative)
{
    // Snapping goes to the nearest multiple: 10 on a grid of 3 gives 9, and 20 on a grid of 7
    // gives 21. Wrap's argument picks the axis: 0 horizontal, 1 vertical, 2 both and 3 neither.
    // With flag 0, a non-solid kMade does not stop the caller, which moves its full 10 to y 30.
    // With flag 1, it stops at 32, as for the wall. A relative path position of 0.5 added to 0.75
    // stays at 1.
    const std::vector<ActionCase> cases = {
        {"hspeed", Do("action_set_hspeed", {Num(3)}) + Do("action_set_hspeed", {Num(3)}) + Show("hspeed"), "3\n"},
        {"hspeed relative", Relative() + Do("action_set_hspeed", {Num(3)}) + Do("action_set_hspeed", {Num(3)}) +
                                Show("hspeed"),
         "6\n"},
        {"vspeed relative", Set("vspeed", 1) + Relative() + Do("action_set_vspeed", {Num(-3)}) + Show("vspeed"), "-2\n"},
        {"motion", Do("action_set_motion", {Num(0), Num(3)}) + Do("action_set_motion", {Num(90), Num(4)}) +
                       Show("direction") + Show("speed"),
         "90\n4\n"},
        {"motion relative adds", Do("action_set_motion", {Num(0), Num(3)}) + Relative() +
                                     Do("action_set_motion", {Num(90), Num(4)}) + Show("hspeed") + Show("vspeed") +
                                     Show("speed"),
         "3.00\n-4\n5\n"},
        {"gravity", Do("action_set_gravity", {Num(90), Num(0.5)}) + Show("gravity_direction") + Show("gravity"),
         "90\n0.50\n"},
        {"gravity relative", Relative() + Do("action_set_gravity", {Num(90), Num(0.5)}) +
                                 Do("action_set_gravity", {Num(0), Num(0.25)}) + Show("gravity_direction") +
                                 Show("gravity"),
         "360\n0.75\n"},
        {"friction relative", Relative() + Do("action_set_friction", {Num(0.25)}) +
                                  Do("action_set_friction", {Num(0.25)}) + Show("friction"),
         "0.50\n"},
        {"move to", Do("action_move_to", {Num(5), Num(6)}) + Show("x") + Show("y"), "5\n6\n"},
        {"move to relative zero stays", Relative() + Do("action_move_to", {Num(0), Num(0)}) + Show("x") + Show("y"),
         "10\n20\n"},
        {"move to relative", Relative() + Do("action_move_to", {Num(5), Num(-6)}) + Show("x") + Show("y"),
         "15\n14\n"},
        {"move point", Do("action_move_point", {Num(10), Num(40), Num(2)}) + Show("direction") + Show("speed"),
         "270\n2\n"},
        {"move point relative", Relative() + Do("action_move_point", {Num(0), Num(-20), Num(2)}) +
                                    Show("direction") + Show("speed"),
         "90\n2\n"},
        {"move start", Do("action_move_to", {Num(40), Num(30)}) + Do("action_move_start", {}) + Show("x") + Show("y"),
         "10\n20\n"},
        {"snap", Do("action_snap", {Num(3), Num(7)}) + Show("x") + Show("y"), "9\n21\n"},
        {"reverse", Do("action_set_hspeed", {Num(3)}) + Do("action_set_vspeed", {Num(-2)}) +
                        Do("action_reverse_xdir", {}) + Do("action_reverse_ydir", {}) + Show("hspeed") +
                        Show("vspeed"),
         "-3\n2\n"},
        // Outside the room moving outwards: 70 - 64 - 8 and 60 - 48 - 8.
        {"wrap both", Do("action_move_to", {Num(70), Num(60)}) + Do("action_set_motion", {Num(-45), Num(1)}) +
                          Do("action_wrap", {Num(2)}) + Show("x") + Show("y"),
         "-2\n4\n"},
        {"wrap horizontal", Do("action_move_to", {Num(70), Num(60)}) + Do("action_set_motion", {Num(-45), Num(1)}) +
                                Do("action_wrap", {Num(0)}) + Show("x") + Show("y"),
         "-2\n60\n"},
        {"wrap vertical", Do("action_move_to", {Num(70), Num(60)}) + Do("action_set_motion", {Num(-45), Num(1)}) +
                              Do("action_wrap", {Num(1)}) + Show("x") + Show("y"),
         "70\n4\n"},
        {"wrap other value", Do("action_move_to", {Num(70), Num(60)}) + Do("action_set_motion", {Num(-45), Num(1)}) +
                                 Do("action_wrap", {Num(3)}) + Show("x") + Show("y"),
         "70\n60\n"},
        // The box (8 high) stops one pixel above the wall at y 40.
        {"contact", Wall(10, 40) + Do("action_move_contact", {Num(270), Num(100), Num(0)}) + Show("y"), "32\n"},
        {"contact all ignores non-solid", Do("instance_create_depth", {Num(10), Num(40), Num(0), Num(kMade)}) +
                                              Do("action_move_contact", {Num(270), Num(10), Num(0)}) + Show("y"),
         "made\n10\n40\n0\n0\n30\n"},
        {"contact all", Do("instance_create_depth", {Num(10), Num(40), Num(0), Num(kMade)}) +
                            Do("action_move_contact", {Num(270), Num(100), Num(1)}) + Show("y"),
         "made\n10\n40\n0\n0\n32\n"},
        {"bounce", Wall(18, 20) + Do("action_set_hspeed", {Num(4)}) + Do("action_bounce", {Num(0), Num(0)}) +
                       Show("hspeed"),
         "-4\n"},
        {"path position clamped", Do("action_path_position", {Num(0.25)}) + Relative() +
                                      Do("action_path_position", {Num(0.5)}) + Show("path_position") +
                                      Do("action_path_position", {Num(0.5)}) + Show("path_position"),
         "0.75\n1\n"},
        {"path speed relative without record", Relative() + Do("action_path_speed", {Num(2)}) + Show("path_speed"),
         "2\n"},
        {"path end", Do("action_path", {Num(-1), Num(2), Num(0), Num(0)}) + Do("action_path_end", {}) +
                         Show("path_index"),
         "-1\n"},
        {"linear step", Do("action_linear_step", {Num(40), Num(20), Num(4), Num(0)}) + Show("x") + Show("y"),
         "14\n20\n"},
        {"linear step relative", Relative() + Do("action_linear_step", {Num(0), Num(20), Num(4), Num(0)}) +
                                     Show("x") + Show("y"),
         "10\n24\n"},
        {"potential step relative", Relative() + Do("action_potential_step", {Num(30), Num(0), Num(4), Num(1)}) +
                                        Show("x") + Show("y"),
         "14\n20\n"},
        {"move pad middle stops", Do("action_set_motion", {Num(90), Num(3)}) +
                                      Do("action_move", {Str("000010000"), Num(5)}) + Show("direction") +
                                      Show("speed"),
         "0\n0\n"},
        {"move pad up relative", Do("action_set_motion", {Num(0), Num(3)}) + Relative() +
                                     Do("action_move", {Str("000000010"), Num(2)}) + Show("direction") +
                                     Show("speed"),
         "90\n5\n"},
        {"move pad none allowed", Do("action_set_motion", {Num(90), Num(3)}) +
                                      Do("action_move", {Str("000000000"), Num(5)}) + Show("direction") +
                                      Show("speed"),
         "90\n3\n"},
        {"move pad wrong", Do("action_move", {Str("0101"), Num(5)}) + Show("speed"), "0\n",
         "Wrong argument to action_move()."},
    };
    // In the planner cases, each step moves 4 towards the target: (40, 20) from (10, 20) gives x
    // 14, and relative (0, 20) aims at (10, 40), giving y 24. On the pad, character 4 stops the
    // caller and character 7 heads 90, with relative adding the speed 2 to 3. An all-zero pad
    // leaves the motion as it was, and a four-character pad leaves speed 0 along with its message.
    RunCases(cases, "action_motion");
}

// The lower corners of the pad, drawn many times: only their two
// directions come out.
TEST(ActionMotionRunner, TheDirectionPadPicksOnlyAllowedDirections)
{
    // Each case draws from the pad "101000000", whose characters 0 and 2 allow 225 and 315. The
    // expected text is left empty because the result is random and checked below.
    std::vector<ActionCase> cases;
    for (int i = 0; i < 24; ++i)
        cases.push_back({"pad " + std::to_string(i),
                         Do("action_move", {Str("101000000"), Num(2)}) + Show("direction") + Show("speed"), ""});
    const auto result = RunCases(cases, "action_pad");
    int left = 0, right = 0;
    // Each of the 24 outputs must be one of the two exact answers, and both directions must show
    // up at least once, which needs the draws to vary.
    for (int i = 0; i < 24; ++i) {
        const std::string got = CaseOutput(result.output, "pad " + std::to_string(i));
        left += got == "225\n2\n";
        right += got == "315\n2\n";
    }
    EXPECT_EQ(left + right, 24) << result.output;
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// Snapped to the grid, inside the room, and never where a solid instance
// stands.
TEST(ActionMotionRunner, MoveRandomLandsOnTheGridInsideTheRoom)
{
    // Twelve separate draws on a grid of 16 by 8; the expected text is empty because the place is
    // random and checked below.
    std::vector<ActionCase> cases;
    for (int i = 0; i < 12; ++i)
        cases.push_back({"random " + std::to_string(i), Do("action_move_random", {Num(16), Num(8)}) + Show("x") +
                                                            Show("y"),
                         ""});
    const auto result = RunCases(cases, "action_random");
    for (int i = 0; i < 12; ++i) {
        const std::string got = CaseOutput(result.output, "random " + std::to_string(i));
        int x = -1, y = -1;
        // Both values must parse as integers, so a fractional position fails here, before the grid
        // checks.
        ASSERT_EQ(std::sscanf(got.c_str(), "%d\n%d\n", &x, &y), 2) << got;
        EXPECT_EQ(x % 16, 0) << got;
        EXPECT_EQ(y % 8, 0) << got;
        // The test takes the box as 8 by 8 inside a 64 by 48 room. On the 16 grid, x may then be
        // 0, 16, 32 or 48, and on the 8 grid, y may be any multiple of 8 from 0 to 40.
        EXPECT_TRUE(x >= 0 && x + 8 <= 64 && y >= 0 && y + 8 <= 48) << got;
    }
}

}  // namespace action_motion_runner
