/*
 * Draws `o_Letterbox` at depth -10000. `spr_394` and `spr_395` go at the screen's left and right
 * edges from the screen top. `spr_150` and `spr_151` go 87 pixels either side of view 0's
 * horizontal centre from y 0. All four share one vertical scale: the screen height divided by
 * `spr_394`'s height.
 */
#include "game/effects/Letterbox.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN_VARIABLE(depth)

namespace {

constexpr double kLetterboxDepth = -10000;  // over every instance but the GUI
constexpr double kStripFromCentre = 87;     // 3 pixels inside the play column's edge
constexpr double kOwnColours = 16777215;

// The script's return value is read as a real number.
double Script(int script, CInstance* self, CInstance* other) { return game::CallScript(script, self, other).Real(); }

void DrawStretched(CInstance* self, CInstance* other, int sprite, double x, double y, double yscale)
{
    // This draws frame 0 with x scale 1, no rotation, a white blend and alpha 1, so only the
    // height is stretched.
    game::Call(bi::draw_sprite_ext, self, other, {sprite, 0, x, y, 1, yscale, 0, kOwnColours, 1});
}

}  // namespace

void kwl_Object_o_Letterbox_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kLetterboxDepth);
}

void kwl_Object_o_Letterbox_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double width =
        game::Call(bi::camera_get_view_width, self, other, {game::Call(bi::view_get_camera, self, other, {0})}).Real();
    const double top = Script(scr::get_screen_top, self, other);
    // For example, with a screen top of 0, a bottom of 360 and a sprite 90 pixels high, the scale
    // is 4.
    const double yscale = (Script(scr::get_screen_bottom, self, other) - top) /
                          game::Call(bi::sprite_get_height, self, other, {spr::spr_394}).Real();
    DrawStretched(self, other, spr::spr_394, Script(scr::get_screen_left, self, other), top, yscale);
    DrawStretched(self, other, spr::spr_395, Script(scr::get_screen_right, self, other), top, yscale);
    // These two strips are placed from the view's width, not from the screen edges. For example, a
    // width of 320 puts them at x 73 and 247.
    DrawStretched(self, other, spr::spr_150, width / 2 - kStripFromCentre, 0, yscale);
    DrawStretched(self, other, spr::spr_151, width / 2 + kStripFromCentre, 0, yscale);
}

void kwl_Object_o_Letterbox_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
