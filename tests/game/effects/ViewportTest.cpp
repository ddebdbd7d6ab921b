// The visible rectangle and the play column, read from view 0's camera of
// the running game whatever its position and size.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN_VARIABLE(view_camera)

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

}  // namespace
