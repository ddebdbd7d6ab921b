/*
 * Two overlays. The filter's create sets its depth and elapsed time, places itself, then makes the
 * gradient at 0,0; the gradient places itself the same way in its own create. The filter paints
 * only in the GUI layer, tiling its pattern at a whole-number scale. The gradient paints in room
 * space: over the play column in the game, ending and temp rooms, and from the room origin to the
 * screen's far edges elsewhere. Both add game time to mElapsed each step; neither draw reads it.
 */
#include "game/effects/ScreenFilters.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_sprite_stretched)
GAME_BUILTIN(draw_sprite_tiled_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFilterDepth = -2;
constexpr double kGradientDepth = -100;
constexpr double kFilterOpacity = 0.25;
constexpr double kBlack = 0;
constexpr double kMenuGradientOpacity = 0.7;
constexpr double kPlayColumnHalf = 90;
constexpr double kPlayColumnHeight = 320;
// The gradient covers the play column and 5 pixels on either side, and
// reaches 5 pixels beyond the screen's bottom.
constexpr double kGradientHalf = 95;
constexpr double kGradientWidth = 190;
constexpr double kGradientBelow = 5;

// True when the current room equals any listed room; an empty list gives false.
bool InRoom(CInstance* self, std::initializer_list<int> rooms)
{
    const game::Value current = game::Get(self, bv::room);
    for (const int room : rooms)
        if (game::Equal(current, room))
            return true;
    return false;
}

// Looks up view 0's camera afresh on every call and asks the given builtin about it.
double Camera(const game::Builtin& query, CInstance* self, CInstance* other)
{
    return game::Call(query, self, other, {game::Call(bi::view_get_camera, self, other, {0})}).Real();
}

double Script(int script, CInstance* self, CInstance* other) { return game::CallScript(script, self, other).Real(); }

// Where both overlays stand: over the view in a menu room, at the top of the
// play column in the two level rooms. Their drawing does not use it.
void Place(CInstance* self, CInstance* other)
{
    const double width = Camera(bi::camera_get_view_width, self, other);
    if (InRoom(self, {rm::game, rm::ending})) {
        game::Set(self, bv::x, width / 2 - kPlayColumnHalf);
        game::Set(self, bv::y, Camera(bi::camera_get_view_y, self, other) + game::Global(gv::topOffset).Real());
        return;
    }
    game::Set(self, bv::x, Camera(bi::camera_get_view_x, self, other));
    game::Set(self, bv::y, Camera(bi::camera_get_view_y, self, other));
    // Scales from the 180 by 320 play column to the view: a 360 by 640 view gives 2 and 2. In the
    // play rooms the scales are left as they were.
    game::Set(self, bv::image_xscale, width / (2 * kPlayColumnHalf));
    game::Set(self, bv::image_yscale, Camera(bi::camera_get_view_height, self, other) / kPlayColumnHeight);
}

void Age(CInstance* self)
{
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real());
}

}  // namespace

void kwl_Object_o_ScreenFilter_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kFilterDepth);
    game::Set(self, gv::mElapsed, 0);
    Place(self, other);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_ScreenGradientFilter});
}

void kwl_Object_o_ScreenFilter_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Age(self);
}

void kwl_Object_o_ScreenFilter_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ScreenFilter_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // One pattern pixel per frame pixel in a window; in full screen as many
    // as whole 320-line frames fit the display.
    const double scale = std::floor(game::Call(bi::display_get_gui_height, self, other).Real() /
                                    game::Global(gv::defaultViewHeight).Real());
    // With a GUI height of 1080 and a default view height of 320, the scale is floor(3.375) = 3,
    // so each pattern pixel covers 3 by 3 display pixels.
    game::Call(bi::draw_sprite_tiled_ext, self, other, {spr::spr_197, 0, 0, 0, scale, scale, kBlack, kFilterOpacity});
}

void kwl_Object_o_ScreenFilter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_ScreenGradientFilter_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The intro's cut-scene has no gradient of its own to show.
    game::Set(self, gv::mAlpha, InRoom(self, {rm::intro}) ? 0 : kMenuGradientOpacity);
    game::Set(self, gv::mElapsed, 0);
    // Depth -100 is well below the filter's -2, so the gradient draws after the filter and over
    // anything at a greater depth.
    game::Set(self, bv::depth, kGradientDepth);
    Place(self, other);
}

void kwl_Object_o_ScreenGradientFilter_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Age(self);
}

void kwl_Object_o_ScreenGradientFilter_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value sprite = game::Get(self, bv::sprite_index);
    if (InRoom(self, {rm::game, rm::ending, rm::temp})) {
        // At whatever draw alpha is current.
        game::Call(bi::draw_sprite_stretched, self, other,
                   {sprite, 0, Script(scr::get_screencenter_x, self, other) - kGradientHalf,
                    Script(scr::get_screen_top, self, other), kGradientWidth,
                    Script(scr::get_screen_bottom, self, other) + kGradientBelow});
        return;
    }
    // The mAlpha from the create, 0 in the intro and 0.7 elsewhere, applies only in this branch.
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, gv::mAlpha)});
    // Stretched from the room origin to the screen's right and bottom edges, which covers exactly
    // the view when the camera sits at 0,0.
    game::Call(bi::draw_sprite_stretched, self, other,
               {sprite, 0, 0, 0, Script(scr::get_screen_right, self, other), Script(scr::get_screen_bottom, self, other)});
    // Restores full alpha so that the next draw in the frame is not faded by mAlpha.
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void kwl_Object_o_ScreenGradientFilter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
