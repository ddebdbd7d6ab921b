// The visible rectangle and the play column, read from view 0's camera of
// the running game whatever its position and size.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "runner/core/Error.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(application_surface_enable)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(display_get_height)
GAME_BUILTIN(display_get_width)
GAME_BUILTIN(surface_get_height)
GAME_BUILTIN(surface_get_width)
GAME_BUILTIN(window_get_height)
GAME_BUILTIN(window_get_width)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN_VARIABLE(application_surface)
GAME_BUILTIN_VARIABLE(room_height)
GAME_BUILTIN_VARIABLE(room_width)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(view_hport)
GAME_BUILTIN_VARIABLE(view_wport)

namespace {

using ViewportTest = game_test::PlayingGame;

TEST_F(ViewportTest, EdgesFollowTheCameraAndThePlayColumnStaysCentredAndShortened)
{
    Start();
    GoTo(rm::temp);
    struct Case {
        double x, y, width, height, topOffset;
    };
    const Case cases[] = {
        {0, 0, 569, 320, 0},        // the room as it starts
        {-12.5, 40, 569, 320, 20},  // shaken and with the run's top band
        {30, 10, 284.5, 160, 0},    // zoomed in
    };
    // The game asks from one of its instances.
    CInstance* caller = First(obj::o_GlobalVars);
    ASSERT_NE(caller, nullptr);
    for (const Case& c : cases) {
        const game::Value camera = game::Get(caller, bv::view_camera, 0);
        game::Call(bi::camera_set_view_pos, caller, caller, {camera, c.x, c.y});
        game::Call(bi::camera_set_view_size, caller, caller, {camera, c.width, c.height});
        game::SetGlobal(gv::topOffset, c.topOffset);
        const auto at = [caller](CompiledScriptFn script) { return game_test::Answer(script, caller); };
        const double centreX = c.x + c.width / 2;
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screen_left), c.x);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screen_top), c.y);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screen_right), c.x + c.width);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screen_bottom), c.y + c.height);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screencenter_x), centreX);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_screencenter_y), c.y + c.height / 2);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_gamespace_left), centreX - 90);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_gamespace_right), centreX + 90);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_gamespace_top), c.y + c.topOffset);
        EXPECT_DOUBLE_EQ(at(kwl_Script_get_gamespace_bottom), c.y + c.height - c.topOffset);
    }
}

// The test display is 1024 x 768: three 320-pixel heights would not fit
// 569 x 2 across, so the width decides and the scale is 1.
TEST_F(ViewportTest, FittingMakesEveryRoomOneViewLargeAtAWholeScaleOrTheWholeDisplay)
{
    Start();
    GoTo(rm::temp);
    CInstance* caller = First(obj::o_GlobalVars);
    ASSERT_NE(caller, nullptr);
    const auto call = [caller](const game::Builtin& builtin, std::initializer_list<game::Value> args = {}) {
        return game::Call(builtin, caller, caller, args).Real();
    };
    const double displayWidth = call(bi::display_get_width), displayHeight = call(bi::display_get_height);
    ASSERT_EQ(displayWidth, 1024);
    ASSERT_EQ(displayHeight, 768);
    // The first room fitted the surface before any frame had made it.
    EXPECT_EQ(call(bi::surface_get_width, {game::Get(caller, bv::application_surface)}), 569);
    game::SetGlobal(gv::topOffset, 25);
    game::Set(caller, bv::room_width, 2000);
    const game::Value camera = game::Get(caller, bv::view_camera, 0);
    struct Case {
        bool fullScreen;
        double port[2], gui[2];
    };
    for (const Case c : {Case{false, {569, 320}, {569, 320}}, Case{true, {1024, 768}, {1024, 768}}}) {
        game::Call(bi::window_set_fullscreen, caller, caller, {c.fullScreen});
        game_test::Answer(kwl_Script_adjust_viewport, caller);
        EXPECT_EQ(game::Global(gv::topOffset).Real(), 0);
        EXPECT_EQ(call(bi::camera_get_view_width, {camera}), 569);
        EXPECT_EQ(call(bi::camera_get_view_height, {camera}), 320);
        EXPECT_EQ(game::Get(caller, bv::view_wport, 0).Real(), c.port[0]) << c.fullScreen;
        EXPECT_EQ(game::Get(caller, bv::view_hport, 0).Real(), c.port[1]) << c.fullScreen;
        EXPECT_EQ(call(bi::display_get_gui_width), c.gui[0]) << c.fullScreen;
        EXPECT_EQ(call(bi::display_get_gui_height), c.gui[1]) << c.fullScreen;
        Frame();  // the application surface takes its new size at the next frame
        const game::Value surface = game::Get(caller, bv::application_surface);
        EXPECT_EQ(call(bi::surface_get_width, {surface}), c.port[0]) << c.fullScreen;
        EXPECT_EQ(call(bi::surface_get_height, {surface}), c.port[1]) << c.fullScreen;
        EXPECT_EQ(game::Get(caller, bv::room_width).Real(), 569);
        EXPECT_EQ(game::Get(caller, bv::room_height).Real(), 320);
    }
    game::Call(bi::window_set_fullscreen, caller, caller, {false});
}

// The game-over capture switches the application surface off; the next run
// (a restart, or any room whose creation code fits the viewport) sizes it
// all the same, and the surface made when it is switched on has that size.
TEST_F(ViewportTest, FittingWhileTheApplicationSurfaceIsOffSizesTheOneMadeWhenItComesBack)
{
    Start();
    GoTo(rm::temp);
    CInstance* caller = First(obj::o_GlobalVars);
    ASSERT_NE(caller, nullptr);
    game::Call(bi::application_surface_enable, caller, caller, {false});
    Frame();
    ASSERT_EQ(game::Get(caller, bv::application_surface).Real(), -1);
    Error_Occurred = false;
    game_test::Answer(kwl_Script_adjust_viewport, caller);
    EXPECT_FALSE(Error_Occurred) << "the room's fitting ends in an error report";
    game::Call(bi::application_surface_enable, caller, caller, {true});
    Frame();
    const game::Value surface = game::Get(caller, bv::application_surface);
    ASSERT_GE(surface.Real(), 0);
    EXPECT_EQ(game::Call(bi::surface_get_width, caller, caller, {surface}).Real(), 569);
    EXPECT_EQ(game::Call(bi::surface_get_height, caller, caller, {surface}).Real(), 320);
}

}  // namespace
