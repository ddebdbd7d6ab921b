/*
 * Each collection event hands a coin count to `Book`, which adds it to `currCoins` on o_GlobalVars
 * and to `coins` on o_SaveData, restarts the scale pop and sets a countdown in `mElapsed`. Step
 * spends that countdown with the global `dt` and hides the counter once it is at or below zero.
 * Draw writes the run's `currCoins` above the player, so the number shown is the run total and not
 * the coins just taken. A second collection while the count is up restarts both the pop and the
 * countdown.
 */
#include "game/ui/CoinCounter.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kShownSeconds = 1;
constexpr double kPopSeconds = 0.4;
constexpr double kShadeRaise = 33;
constexpr double kFaceRaise = 35;
constexpr double kShade = hud::Rgb(157, 63, 8);
constexpr double kFace = hud::Rgb(247, 226, 107);

void Book(CInstance* self, CInstance* other, int coins)
{
    game::SetOf(obj::o_GlobalVars, gv::currCoins, game::GetOf(obj::o_GlobalVars, gv::currCoins).Real() + coins);
    game::SetOf(obj::o_SaveData, gv::coins, game::GetOf(obj::o_SaveData, gv::coins).Real() + coins);
    // Scale goes back to 0 before the tween, so every collection pops from nothing, even in the
    // middle of an earlier pop.
    game::Set(self, bv::image_xscale, 0);
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::image_xscale__, scr::EaseOutBack, 0, 1, 0, kPopSeconds, 0, 1});
    game::Set(self, bv::visible, true);
    game::Set(self, gv::mElapsed, kShownSeconds);
}

}  // namespace

void kwl_Object_o_PlayerCoinCounter_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_xscale, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, bv::visible, false);
    game::Set(self, bv::depth, -1000);
}

void kwl_Object_o_PlayerCoinCounter_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Counts down by game time; e.g. with dt 0.016 a fresh 1-second countdown still has 0.008 left
    // after 62 steps and hides the counter on the 63rd.
    const double left = game::Get(self, gv::mElapsed).Real() - game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, left);
    if (!game::Greater(left, 0))
        game::Set(self, bv::visible, false);
}

void kwl_Object_o_PlayerCoinCounter_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Book(self, other, 1);
}

void kwl_Object_o_PlayerCoinCounter_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Book(self, other, 2);
}

void kwl_Object_o_PlayerCoinCounter_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Exists(self, other, obj::o_Player) || !game::Get(self, bv::visible).Bool())
        return;
    hud::SetFont(self, other, fnt::fnt_small, hud::kAlignCentre);
    const game::Value text = game::Call(bi::string, self, other, {game::GetOf(obj::o_GlobalVars, gv::currCoins)});
    // Half of the tweened scale, so the pop ends at a text scale of 0.5.
    const double scale = game::Get(self, bv::image_xscale).Real() * 0.5;
    const hud::TextPass pass{0, 50, scale, scale};
    const double px = game::GetOf(obj::o_Player, bv::x).Real();
    const double py = game::GetOf(obj::o_Player, bv::y).Real();
    // The shadow goes first, 2 px below the face drawn next (raise 33 against 35), so the face
    // lands on top.
    hud::DrawPass(self, other, px, py - kShadeRaise, text, pass, kShade, 1);
    hud::DrawPass(self, other, px, py - kFaceRaise, text, pass, kFace, 1);
}

void kwl_Object_o_PlayerCoinCounter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
