/*
 * Create centres the splash logo horizontally on view 0's camera, 20 px above the middle, at 1.25
 * scale. Step adds game time and, after 2.5 s, picks the next room from two flags.
 */
#include "game/screens/SplashScreen.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kLogoScale = 1.25;
constexpr double kLogoLift = 20;
constexpr double kShowSeconds = 2.5;

}  // namespace

void kwl_Object_o_SplashLogo_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    game::Set(self, bv::x, game::Call(bi::camera_get_view_width, self, other, {camera}).Real() / 2);
    // For example, a view height of 240 puts y at 100.
    game::Set(self, bv::y, game::Call(bi::camera_get_view_height, self, other, {camera}).Real() / 2 - kLogoLift);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, bv::image_xscale, kLogoScale);
    game::Set(self, bv::image_yscale, kLogoScale);
}

void kwl_Object_o_SplashLogo_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The test is strictly more than 2.5 s, so a step that lands exactly on 2.5 still waits.
    if (!(elapsed > kShowSeconds))
        return;
    // The intro needs both the save data's `playCutscene` and the global `firstPlay`; if either is
    // false, the title follows.
    const bool introDue =
        game::GetOf(obj::o_SaveData, gv::playCutscene).Bool() && game::GetOf(obj::o_GlobalVars, gv::firstPlay).Bool();
    game::Call(bi::room_goto, self, other, {introDue ? rm::intro : rm::title});
}

void kwl_Object_o_SplashLogo_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
