/*
 * Shows which side of the screen a finger holds. For each held side it draws a stretched bar
 * sprite, read every frame from the player's touch flags and finger heights.
 */
#include "game/ui/TouchIndicator.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(depth)

namespace {

constexpr double kDyingState = 3;
constexpr double kStretch = 30;

void Bar(CInstance* self, CInstance* other, int sprite, double x, const CodeVariableRef& fingerY)
{
    // Draws frame 0, 30 times taller than the sprite, at the finger's y as the player stores it.
    game::Call(bi::draw_sprite_ext, self, other,
               {sprite, 0, x, game::GetOf(obj::o_Player, fingerY), 1, kStretch, 0, hud::kWhite, 1});
}

}  // namespace

void kwl_Object_o_TouchIndicator_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Depth -10001 draws the bars in front of anything at a higher depth.
    game::Set(self, bv::depth, -10001);
}

void kwl_Object_o_TouchIndicator_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Exists(self, other, obj::o_ContinuePanel) || !game::Exists(self, other, obj::o_Player))
        return;
    if (game::Equal(game::GetOf(obj::o_Player, gv::mState), kDyingState))
        return;
    // The two sides are checked separately, so two fingers show both bars.
    if (game::GetOf(obj::o_Player, gv::leftPressed).Bool())
        Bar(self, other, spr::spr_221, game::Run(kwl_Script_get_gamespace_left, self, other).Real(), gv::leftY);
    if (game::GetOf(obj::o_Player, gv::rightPressed).Bool())
        Bar(self, other, spr::spr_222, game::Run(kwl_Script_get_gamespace_right, self, other).Real(), gv::rightY);
}

void kwl_Object_o_TouchIndicator_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
