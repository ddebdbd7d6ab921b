/*
 * Shows a medal when the save data's list of beaten boss characters holds the current character
 * name, and hides it otherwise. Create starts both scales at 0 and, for a found name, fires user
 * event 0 and makes the medal visible. Each step adds dt to mElapsed and grows the scale toward 3.
 * Draw uses mElapsed for a vertical sine bob and draws nothing while the medal is invisible.
 */
#include "game/player/MedalDisplay.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(ds_list_find_index)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_user)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace {

// Scale gained per second of dt; with kFullScale 3 a full pop-up takes 3 / 20 = 0.15 s.
constexpr double kGrowRate = 20;
constexpr double kFullScale = 3;
// Bob amplitude in pixels; with kBobRate in radians per second of mElapsed, one cycle lasts 2π /
// 5, about 1.26 s.
constexpr double kBob = 2;
constexpr double kBobRate = 5;
constexpr double kWhite = 0xFFFFFF;

}  // namespace

void kwl_Object_o_MedalDisplay_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_xscale, 0);
    game::Set(self, bv::image_yscale, 0);
    game::Set(self, gv::mElapsed, 0);
    const game::Value beaten = game::GetOf(obj::o_SaveData, gv::beatenBossCharacters);
    const game::Value found =
        game::Call(bi::ds_list_find_index, self, other, {beaten, game::GetOf(obj::o_SaveData, gv::charName)});
    // ds_list_find_index gives -1 for an absent name; any other index counts as beaten.
    if (!game::Equal(found, -1)) {
        game::Call(bi::event_user, self, other, {0});
        game::Set(self, bv::visible, true);
    } else {
        game::Set(self, bv::visible, false);
    }
}

void kwl_Object_o_MedalDisplay_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + dt);
    // Clamped at kFullScale: at scale 2.9 with dt 0.016 the sum 3.22 becomes 3, so the medal stops
    // growing there.
    const double scale = std::min(game::Get(self, bv::image_xscale).Real() + dt * kGrowRate, kFullScale);
    game::Set(self, bv::image_xscale, scale);
    game::Set(self, bv::image_yscale, scale);
}

void kwl_Object_o_MedalDisplay_Other_10(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_xscale, 0);
    game::Set(self, bv::image_yscale, 0);
}

void kwl_Object_o_MedalDisplay_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, bv::visible).Bool())
        return;
    // The bob moves y by at most 2 pixels either way and leaves the stored y untouched.
    const double bob = kBob * std::sin(kBobRate * game::Get(self, gv::mElapsed).Real());
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_216, 0, game::Get(self, bv::x), game::Get(self, bv::y).Real() + bob,
                game::Get(self, bv::image_xscale), game::Get(self, bv::image_yscale), 0, kWhite, 1});
}

void kwl_Object_o_MedalDisplay_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
