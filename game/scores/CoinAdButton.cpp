/*
 * Runs o_CoinAdButton on top of its parent's button behaviour. Create picks the idle and pressed
 * sprites. Step advances a shine phase and, once mIsTriggered is set, fires o_AdManager's user
 * event 2 (the coin video) and goes inactive. Draw paints the sprite twice, the second time
 * additively tinted by the shine. mActive gates both Step and Draw, so after one press the button
 * neither updates nor shows.
 */
#include "game/scores/CoinAdButton.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kOsAndroid = 4;
constexpr double kShineRate = 10;
constexpr double kEventOther = 7;
constexpr double kUserEvent2 = 12;
constexpr double kWhite = 16777215;
constexpr double kBlendNormal = 0;
constexpr double kBlendAdd = 1;

}  // namespace

void kwl_Object_o_CoinAdButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    const bool android = game::Equal(game::Get(self, bv::os_type), kOsAndroid);
    // Android gets its own pair of sprites; every other platform uses spr_217 and spr_218.
    game::Set(self, gv::mIdleSprite, android ? spr::spr_219 : spr::spr_217);
    game::Set(self, gv::mDownSprite, android ? spr::spr_220 : spr::spr_218);
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
    game::Set(self, gv::mActive, 1);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mShineAlpha, 0);
    game::Set(self, gv::mTriggerOnRelease, 1);
}

void kwl_Object_o_CoinAdButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the options panel exists, the parent's step is skipped too.
    if (!game::Get(self, gv::mActive).Bool() || game::Exists(self, other, obj::o_OptionPanel))
        return;
    game::Call(bi::event_inherited, self, other);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kShineRate;
    game::Set(self, gv::mElapsed, elapsed);
    // Shine brightness comes from sin(phase) and runs from 0 to 127.5; for example, a phase of 0
    // gives 63.75.
    game::Set(self, gv::mShineAlpha, (std::sin(elapsed) * 0.5 + 0.5) * 255 * 0.5);
    if (!game::Get(self, gv::mIsTriggered).Bool())
        return;
    CInstance* button = self;
    CInstance* buttonOther = other;
    game::With(obj::o_AdManager, button, buttonOther, [](CInstance* manager, CInstance* by) {
        game::Call(bi::event_perform, manager, by, {kEventOther, kUserEvent2});
    });
    // The trigger is cleared and the button deactivated after one request, so the video is asked
    // for only once.
    game::Set(self, gv::mIsTriggered, 0);
    game::Set(self, gv::mActive, 0);
}

void kwl_Object_o_CoinAdButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, gv::mActive).Bool())
        return;
    game::Call(bi::draw_self, self, other);
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    const game::Value shine = game::Get(self, gv::mShineAlpha);
    // The second pass adds the shine grey over the first, brightening it.
    game::Set(self, bv::image_blend, game::Call(bi::make_colour_rgb, self, other, {shine, shine, shine}));
    game::Call(bi::draw_self, self, other);
    // The blend colour and blend mode are restored so that later draws are neither tinted nor
    // additive.
    game::Set(self, bv::image_blend, kWhite);
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
}

void kwl_Object_o_CoinAdButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
