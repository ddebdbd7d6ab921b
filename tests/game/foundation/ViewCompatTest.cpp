// View properties by number: codes 0-9 on the camera of the view, 10-16 on
// the view, pairs kept, codes compared within the game's margin.
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;

// View 0 shows (10, 20) 160 x 120 of the room on its camera.
TEST_F(CompatGame, ViewSetWritesOneMemberAndKeepsItsPartner)
{
    const struct {
        double code;
        double value;
        double partner;  // -1: set alone
    } cases[] = {
        {0, 50, 1}, {1, 60, 0}, {2, 200, 3}, {3, 240, 2}, {4, 30, -1}, {5, 7, 6}, {6, 9, 5},
        {7, 3, 8},  {8, 4, 7},  {9, 100001, -1}, {10, 0, -1}, {11, 5, -1}, {12, 6, -1}, {13, 300, -1},
        {14, 200, -1}, {16, 3, -1},
    };
    for (const auto& c : cases) {
        const double kept = c.partner >= 0 ? Number("__view_get", {N(c.partner), N(0)}) : 0;
        EXPECT_EQ(Number("__view_set", {N(c.code), N(0), N(c.value)}), c.value) << c.code;
        EXPECT_EQ(Number("__view_get", {N(c.code), N(0)}), c.value) << c.code;
        if (c.partner >= 0) {
            EXPECT_EQ(Number("__view_get", {N(c.partner), N(0)}), kept) << c.code;
        }
    }
}

TEST_F(CompatGame, ViewCodesReachTheCameraTheViewHolds)
{
    const double camera = Builtin("view_get_camera", {N(0)});
    EXPECT_EQ(Number("__view_get", {N(15), N(0)}), camera);
    EXPECT_EQ(Number("__view_set", {N(0), N(0), N(50)}), 50);
    EXPECT_EQ(Builtin("camera_get_view_x", {N(camera)}), 50);
    EXPECT_EQ(Builtin("camera_get_view_y", {N(camera)}), 20);
    EXPECT_EQ(Number("__view_set", {N(3), N(0), N(240)}), 240);
    EXPECT_EQ(Builtin("camera_get_view_width", {N(camera)}), 160);

    // Another camera for the view: the codes follow it.
    const double made = Builtin("camera_create_view", {N(1), N(2), N(3), N(4)});
    EXPECT_EQ(Number("__view_set", {N(15), N(0), N(made)}), made);
    EXPECT_EQ(Number("__view_get", {N(0), N(0)}), 1);
    EXPECT_EQ(Number("__view_get", {N(3), N(0)}), 4);
}

TEST_F(CompatGame, ViewCodeIsComparedAsANumberWithinTheMargin)
{
    const struct {
        double code;
        double answer;
    } cases[] = {{2.000001, 160}, {1.999999, 160}, {2.1, -1}, {17, -1}, {-1, -1}, {16.5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Number("__view_get", {N(c.code), N(0)}), c.answer) << c.code;
    // An unknown code writes nothing and reads back -1.
    EXPECT_EQ(Number("__view_set", {N(17), N(0), N(99)}), -1);
    EXPECT_EQ(Number("__view_set_internal", {N(2.1), N(0), N(99)}), 0);
    EXPECT_EQ(Number("__view_get", {N(2), N(0)}), 160);
    EXPECT_EQ(Number("__init_view"), 0);
}

}  // namespace
