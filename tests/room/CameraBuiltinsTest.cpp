// Camera and view built-ins called as scripts call them: counts and their
// messages, ids that name no camera, defaults of a camera made from a
// rectangle, matrices rebuilt before they are read, and the current room's
// view fields.
#include <gtest/gtest.h>

#include "runner/functions/CameraBuiltins.h"
#include "runner/room/Camera.h"
#include "tests/functions/BuiltinCalls.h"
#include "tests/room/LayerTestSupport.h"

using namespace layer_test;

namespace {

// Each test calls camera built-ins by name through BuiltinCalls, with the fixture's room as the
// current room; reports made by the built-ins collect in calls.reports.
class CameraBuiltinsTest : public LayerFixture {
protected:
    BuiltinCalls calls{Camera_RegisterBuiltins};

    // Calls a built-in and returns its result as a number; refused calls come back as -1.
    double N(const char* name, const std::vector<double>& args = {}) { return calls.Number(name, args); }
    // For the matrix getters: the returned array is turned into numbers, then the RValue is
    // released so the array it holds is freed.
    std::vector<double> Row(const char* name, double camera)
    {
        RValue r = calls.Call(name, {camera});
        std::vector<double> row = RowNumbers(r);
        Value_Release(&r);
        return row;
    }
};

TEST_F(CameraBuiltinsTest, ACameraMadeFromARectangleTakesTheDefaultsOfTheArgumentsLeftOut)
{
    // Four arguments give x, y, width and height; every other setting takes the default checked
    // below.
    const double id = N("camera_create_view", {10, 20, 200, 100});
    ASSERT_GE(id, 0);
    EXPECT_EQ(N("camera_get_view_x", {id}), 10);
    EXPECT_EQ(N("camera_get_view_height", {id}), 100);
    EXPECT_EQ(N("camera_get_view_angle", {id}), 0);
    EXPECT_EQ(N("camera_get_view_target", {id}), -1);
    EXPECT_EQ(N("camera_get_view_speed_x", {id}), -1);
    EXPECT_EQ(N("camera_get_view_speed_y", {id}), -1);
    EXPECT_EQ(N("camera_get_view_border_x", {id}), 0);
    EXPECT_EQ(N("camera_get_view_border_y", {id}), 0);
    // Built at the centre (110, 70): the view matrix moves it to the origin.
    const std::vector<double> view = Row("camera_get_view_mat", id);
    ASSERT_EQ(view.size(), 16u);
    // Elements 12 and 13 hold the view matrix's translation.
    EXPECT_NEAR(view[12], -110, 1e-3);
    EXPECT_NEAR(view[13], -70, 1e-3);

    // All ten arguments, in order: the rectangle, angle, target, the two speeds and the two
    // borders.
    const double full = N("camera_create_view", {0, 0, 64, 48, 30, 100005, 4, 5, 6, 7});
    const std::vector<std::pair<const char*, double>> expected = {
        {"camera_get_view_angle", 30},    {"camera_get_view_target", 100005}, {"camera_get_view_speed_x", 4},
        {"camera_get_view_speed_y", 5},   {"camera_get_view_border_x", 6},    {"camera_get_view_border_y", 7},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(N(name, {full}), value) << name;
}

TEST_F(CameraBuiltinsTest, WrongCountsAreReportedAndChangeNothing)
{
    const double id = N("camera_create");
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    };
    const Case cases[] = {
        {"camera_create", {1}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {0, 0, 10}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_destroy", {id, 1}, "camera_destroy() - wrong number of arguments"},
        {"camera_set_view_pos", {id, 5}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_set_view_angle", {id, 5, 5}, "camera_set_view_angle() - wrong number of arguments"},
        {"camera_get_view_x", {id, 0}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_get_view_border_y", {}, "camera_get_view_border_y() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        // Each refused call answers -1 and leaves exactly one report, naming the built-in and the
        // reason.
        EXPECT_EQ(N(c.name, c.args), -1) << c.name;
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.name;
    }
    // The camera is as created: the refused camera_set_view_pos and camera_set_view_angle changed
    // nothing.
    EXPECT_EQ(N("camera_get_view_x", {id}), 0);
    EXPECT_EQ(N("camera_get_view_angle", {id}), 0);
    EXPECT_NE(CameraManager.GetCamera(int32_t(id)), nullptr);
    // Ids go up one at a time here, so id + 1 shows the refused camera_create and
    // camera_create_view made no camera.
    EXPECT_EQ(N("camera_create"), id + 1) << "no camera was made by the refused calls";
}

TEST_F(CameraBuiltinsTest, IdsThatNameNoCameraAnswerMinusOneWithoutAReport)
{
    const double id = N("camera_create_view", {5, 6, 10, 10});
    N("camera_destroy", {id});
    // Every getter answers -1 for the destroyed id.
    for (const char* getter : {"camera_get_view_x", "camera_get_view_width", "camera_get_begin_script"})
        EXPECT_EQ(N(getter, {id}), -1) << getter;
    RValue mat = calls.Call("camera_get_view_mat", {id});
    // The matrix getter answers a plain number -1 instead of an array.
    EXPECT_EQ(Value_Kind(&mat), VALUE_NUMBER);
    EXPECT_EQ(mat.val, -1);
    // Setters given a destroyed id, or -1, do nothing and report nothing.
    N("camera_set_view_pos", {id, 1, 2});
    N("camera_set_view_pos", {-1, 1, 2});
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(CameraBuiltinsTest, MovedOrTurnedCamerasHandOutTheirRebuiltMatrices)
{
    const double id = N("camera_create_view", {0, 0, 100, 50});
    N("camera_set_view_pos", {id, 300, 200});
    // Moving only marks the camera dirty; the matrices are rebuilt when one is next read.
    EXPECT_TRUE(CameraManager.GetCamera(int32_t(id))->IsDirty());
    std::vector<double> view = Row("camera_get_view_mat", id);
    // -(300 + 100/2) = -350 and -(200 + 50/2) = -225: the centre of the new position.
    EXPECT_NEAR(view[12], -350, 1e-3);
    EXPECT_NEAR(view[13], -225, 1e-3);
    EXPECT_FALSE(CameraManager.GetCamera(int32_t(id))->IsDirty());

    N("camera_set_view_size", {id, 200, 80});
    const std::vector<double> proj = Row("camera_get_proj_mat", id);
    // What the renderer receives: y flipped.
    EXPECT_NEAR(proj[0], 2.0 / 200, 1e-7);
    // 2/width on x and -2/height on y for the 200 by 80 view.
    EXPECT_NEAR(proj[5], -2.0 / 80, 1e-7);

    N("camera_set_view_angle", {id, 90});
    view = Row("camera_get_view_mat", id);
    // At 90 degrees the rotation term moves into element 1, so its size is 1.
    EXPECT_NEAR(std::fabs(view[1]), 1.0, 1e-6) << "the turn reached the view matrix";
}

TEST_F(CameraBuiltinsTest, MatricesAreTakenOnlyFromArraysOfSixteen)
{
    const double id = N("camera_create");
    const int32_t cam = int32_t(id);
    auto set = [&](const char* name, RValue matrix) {
        // Each result is released at once; only the reports and the camera's state are checked.
        RValue r = calls.Call(name, Args(Real(id), matrix));
        Value_Release(&r);
    };
    set("camera_set_view_mat", Real(3));
    // A number where an array is expected is refused with its own message.
    EXPECT_TRUE(calls.OnlyReport("camera_set_view_mat() - array invalid (has it been created properly?)", false));
    set("camera_set_view_mat", NumberArray({1, 0, 0}));
    // An array of three numbers is refused for its length.
    EXPECT_TRUE(calls.OnlyReport("camera_set_view_mat() - must be 16 entries in array", false));
    set("camera_set_proj_mat", NumberArray({1, 0, 0}));
    // The projection setter refuses the short array with one report as well.
    EXPECT_EQ(calls.reports.size(), 1u);
    calls.reports.clear();
    // None of the refused arrays reached the view matrix, whose translation is still 0.
    EXPECT_FLOAT_EQ(CameraManager.GetCamera(cam)->viewMat.m[12], 0.0f);

    set("camera_set_view_mat", NumberArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}));
    // A full 16-entry array is taken, with 7, 8, 9 as its translation.
    EXPECT_FLOAT_EQ(CameraManager.GetCamera(cam)->viewMat.m[12], 7.0f);
    // Setting the view also rebuilds its inverse, hence -7.
    EXPECT_FLOAT_EQ(CameraManager.GetCamera(cam)->invViewMat.m[12], -7.0f);
    // A perspective term clears the 2-D flag.
    set("camera_set_proj_mat", NumberArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(CameraManager.GetCamera(cam)->Is2D());
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(CameraBuiltinsTest, DefaultAndActiveCameras)
{
    const double a = N("camera_create"), b = N("camera_create");
    // No default exists until camera_set_default is called.
    EXPECT_EQ(N("camera_get_default"), -1);
    N("camera_set_default", {b});
    EXPECT_EQ(N("camera_get_default"), b);
    N("camera_set_default", {99});
    EXPECT_EQ(N("camera_get_default"), b) << "an id without a camera is not taken";

    EXPECT_EQ(N("camera_get_active"), -1);
    // Made active through the manager directly; no built-in here makes a camera active.
    CameraManager.SetActiveCamera(int32_t(a));
    EXPECT_EQ(N("camera_get_active"), a);
    N("camera_apply", {b});
    EXPECT_EQ(N("camera_get_active"), a) << "applying does not make a camera active";
    N("camera_destroy", {a});
    // Destroying the active camera leaves no active camera.
    EXPECT_EQ(N("camera_get_active"), -1);
    N("camera_destroy", {b});
    // Destroying the default camera clears the default.
    EXPECT_EQ(N("camera_get_default"), -1);
}

TEST_F(CameraBuiltinsTest, ScriptsSpeedsBordersAndTargetsAreStored)
{
    const double id = N("camera_create");
    N("camera_set_update_script", {id, 3});
    N("camera_set_begin_script", {id, 4});
    N("camera_set_end_script", {id, 5});
    N("camera_set_view_speed", {id, 2.5, 3});
    N("camera_set_view_border", {id, 16, 8});
    N("camera_set_view_target", {id, 100001});
    // The stored numbers come back unchanged, and none of these setters marks the matrices dirty,
    // unlike moving the view.
    EXPECT_EQ(N("camera_get_update_script", {id}), 3);
    EXPECT_EQ(N("camera_get_begin_script", {id}), 4);
    EXPECT_EQ(N("camera_get_end_script", {id}), 5);
    EXPECT_EQ(N("camera_get_view_speed_x", {id}), 2.5);
    EXPECT_EQ(N("camera_get_view_border_y", {id}), 8);
    EXPECT_EQ(N("camera_get_view_target", {id}), 100001);
    EXPECT_FALSE(CameraManager.GetCamera(int32_t(id))->IsDirty()) << "following rules do not move the view";
}

TEST_F(CameraBuiltinsTest, ViewFieldsOfTheCurrentRoomRoundAndOutOfRangeIndexesReadViewZero)
{
    N("view_set_visible", {0, 0.6});
    // 0.6 rounds up to visible, 0.4 down to hidden.
    EXPECT_EQ(N("view_get_visible", {0}), 1);
    N("view_set_visible", {0, 0.4});
    EXPECT_EQ(N("view_get_visible", {0}), 0);
    N("view_set_visible", {0, 0.5});
    EXPECT_EQ(N("view_get_visible", {0}), 0) << "0.5 rounds to 0";

    N("view_set_xport", {3, 12.6});
    // 12.6 is rounded to 13 when stored.
    EXPECT_EQ(room_->views[3].portX, 13);
    N("view_set_yport", {9, 7.2});
    // Index 9 is past the views, so 7.2 went to view 0, rounded to 7; reading 9 or -1 also reads
    // view 0.
    EXPECT_EQ(room_->views[0].portY, 7);
    EXPECT_EQ(N("view_get_yport", {9}), 7);
    EXPECT_EQ(N("view_get_yport", {-1}), 7);
    N("view_set_wport", {1, 320});
    N("view_set_hport", {1, 240});
    N("view_set_camera", {1, 4});
    N("view_set_surface_id", {1, 2});
    EXPECT_EQ(N("view_get_wport", {1}), 320);
    EXPECT_EQ(N("view_get_hport", {1}), 240);
    EXPECT_EQ(N("view_get_camera", {1}), 4);
    EXPECT_EQ(N("view_get_surface_id", {1}), 2);
    EXPECT_EQ(N("view_get_xport", {3}), 13);

    // With no current room the setter changes nothing and the getter answers 0; view 3 still holds
    // 13 once the room is current again.
    Room_SetCurrent(nullptr);
    N("view_set_xport", {3, 50});
    EXPECT_EQ(N("view_get_xport", {3}), 0);
    Room_SetCurrent(room_);
    EXPECT_EQ(room_->views[3].portX, 13);
}

}  // namespace
