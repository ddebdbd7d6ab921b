/*
 * Draws a character-select sprite that scales up when selected and fades with its distance from
 * the screen centre. The step runs a small state machine held in mState, mInnerState and
 * mNextState. Entering selected or unselected fires a bouncing tween of image_xscale, an exit
 * moves to mNextState, and image_yscale copies image_xscale every step. The draw makes three
 * passes: the sprite, tinted black while locked; a flash pass with the trail shader at
 * mFlashAlpha; and a copy offset by the display's horizontal span.
 */
#include "game/player/CharSprite.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)

namespace {

constexpr double kSelected = 0;
constexpr double kUnselected = 1;
constexpr double kRest = 2;
constexpr double kEnter = 0;
constexpr double kActive = 1;
constexpr double kExit = 2;
constexpr double kSelectedScale = 3;
constexpr double kUnselectedScale = 1;
constexpr double kScaleSeconds = 0.25;
constexpr double kFadePerPixel = 0.003;
constexpr double kBlack = 0;
constexpr double kWhite = 0xFFFFFF;

bool In(CInstance* self, const CodeVariableRef& variable, double value)
{
    return game::Equal(game::Get(self, variable), value);
}

// One state's entry (a scale tween) and exit; a running tween is left to
// run out.
void RunState(CInstance* self, CInstance* other, double state, double scale)
{
    // kRest has no RunState call, so a sprite at rest is never tweened.
    if (!In(self, gv::mState, state))
        return;
    if (In(self, gv::mInnerState, kEnter)) {
        game::Set(self, gv::mInnerState, kActive);
        // Tweens from the current x scale to the target over 0.25 s and keeps the tween's handle
        // in mTween.
        game::Set(self, gv::mTween,
                  game::Run(kwl_Script_TweenFire, self, other,
                            {game::Get(self, bv::id), scr::image_xscale__, scr::EaseOutBounce, 0, true, 0,
                             kScaleSeconds, game::Get(self, bv::image_xscale), scale}));
    }
    // An exit re-arms kEnter, so the next state starts its own tween when its RunState next sees
    // it.
    if (In(self, gv::mInnerState, kExit)) {
        game::Set(self, gv::mInnerState, kEnter);
        game::Set(self, gv::mState, game::Get(self, gv::mNextState));
    }
}

// Full at the centre and 0.003 less per pixel away: 100 px away gives 0.7, and from about 333 px
// on it is 0.
double Fade(double x, double centre) { return std::max(0.0, 1 - std::fabs(x - centre) * kFadePerPixel); }

}  // namespace

void kwl_Object_o_CharSprite_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Starts at rest with kEnter armed, so no tween runs until mState is set to selected or
    // unselected.
    game::Set(self, gv::mState, kRest);
    game::Set(self, gv::mInnerState, kEnter);
    game::Set(self, gv::mNextState, kRest);
    game::Set(self, gv::mTween, -4);
    game::Set(self, gv::mLocked, true);
    game::Set(self, gv::mFlashAlpha, 0);
}

void kwl_Object_o_CharSprite_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // In this order within one step: leaving "selected" enters "unselected"
    // at once, the other way round waits for the next step.
    RunState(self, other, kSelected, kSelectedScale);
    RunState(self, other, kUnselected, kUnselectedScale);
    game::Set(self, bv::image_yscale, game::Get(self, bv::image_xscale));
}

void kwl_Object_o_CharSprite_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double centre = game::CallScript(scr::get_screencenter_x, self, other).Real();
    const double x = game::Get(self, bv::x).Real();
    game::Set(self, bv::image_blend, game::Get(self, gv::mLocked).Bool() ? kBlack : kWhite);
    game::Set(self, bv::image_alpha, Fade(x, centre));
    game::Call(bi::draw_self, self, other);
    // The locked or white blend is saved before the flash pass, and the offset copy is drawn with
    // it.
    const game::Value blend = game::Get(self, bv::image_blend);
    game::Set(self, bv::image_alpha, game::Get(self, gv::mFlashAlpha));
    game::Set(self, bv::image_blend, kWhite);
    game::Call(bi::shader_set, self, other, {shd::sh_trail});
    game::Call(bi::draw_self, self, other);
    game::Call(bi::shader_reset, self, other);
    game::Set(self, bv::image_blend, blend);
    double span = game::GetOf(obj::o_CharacterDisplay, gv::mHorizontalSpan).Real();
    // The copy goes left of a sprite that is right of the centre, and right otherwise; its alpha
    // comes from its own distance to the centre.
    if (game::Greater(x, centre))
        span = -span;
    game::Set(self, bv::image_alpha, Fade(x + span, centre));
    // image_alpha is left at the copy's fade after drawing; the next draw sets it again first.
    game::Call(bi::draw_sprite_ext, self, other,
               {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), x + span, game::Get(self, bv::y),
                game::Get(self, bv::image_xscale), game::Get(self, bv::image_yscale), 0, blend,
                game::Get(self, bv::image_alpha)});
}

void kwl_Object_o_CharSprite_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
