/*
 * Changes the room's background picture in stages as the overall score passes 200, 500 and 875.
 * Create fills the mTargets and mTileSets arrays from kStages, and mState counts the stages
 * reached. When the score passes the next target, Step advances mState and tweens image_alpha up
 * over 0.5 s. The tween's finish callback, reveal_new_background, swaps the Background layer's
 * sprite and tweens the alpha back down over 1 s. Draw covers the view with a dark grey veil at
 * that alpha.
 */
#include "game/effects/BackgroundStages.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_sprite)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

constexpr double kVeilDepth = 10;
constexpr double kVeilGrey = 10;
constexpr double kVeilIn = 0.5;  // seconds to cover the view
constexpr double kVeilOut = 1;   // seconds to uncover it
constexpr int kPlayOnce = 0;
constexpr int kInSeconds = 1;
constexpr int kTweenFinished = 1;

struct Stage {
    double above;  // the overall score it needs to exceed
    int picture;
};
constexpr Stage kStages[] = {{200, spr::spr_141}, {500, spr::spr_142}, {875, spr::spr_143}};

double Script(int script, CInstance* self, CInstance* other) { return game::CallScript(script, self, other).Real(); }

}  // namespace

void kwl_Object_o_BackgroundManager_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kVeilDepth);
    game::Set(self, gv::mState, 0);
    int i = 0;
    for (const Stage& stage : kStages) {
        game::Set(self, gv::mTargets, stage.above, i);
        game::Set(self, gv::mTileSets, stage.picture, i);
        ++i;
    }
    game::Set(self, gv::mColor, game::Call(bi::make_colour_rgb, self, other, {kVeilGrey, kVeilGrey, kVeilGrey}));
    game::Set(self, bv::image_alpha, 0);
}

void kwl_Object_o_BackgroundManager_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value reached = game::Get(self, gv::mState);
    // Stops once mState equals the array length, which is after all three stages. mState also
    // indexes the next target.
    if (!game::Less(reached, game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mTargets)})))
        return;
    const game::Value score = game::CallScript(scr::get_overall_score, self, other);
    // Only one stage advances per step. A score jumping past two targets advances them on
    // consecutive steps.
    if (!game::Greater(score, game::Get(self, gv::mTargets, reached.Int())))
        return;
    // Advanced before the tween starts, so later steps test the next target and
    // reveal_new_background reads the stage as mState - 1.
    game::Set(self, gv::mState, reached.Real() + 1);
    const game::Value me = game::Get(self, bv::id);
    const game::Value veil = game::Run(kwl_Script_TweenFire, self, other,
                                       {me, scr::image_alpha__, scr::EaseLinear, kPlayOnce, kInSeconds, 0, kVeilIn, 0, 1});
    game::Run(kwl_Script_TweenAddCallback, self, other, {veil, kTweenFinished, me, scr::reveal_new_background});
}

void kwl_Object_o_BackgroundManager_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // Nothing is drawn while the veil is fully transparent.
    if (!game::Greater(alpha, 0))
        return;
    // The one-pixel white sprite stretched over the visible view.
    const double left = Script(scr::get_screen_left, self, other);
    const double top = Script(scr::get_screen_top, self, other);
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_194, 0, left, top, Script(scr::get_screen_right, self, other) - left,
                Script(scr::get_screen_bottom, self, other) - top, 0, game::Get(self, gv::mColor), alpha});
}

void kwl_Object_o_BackgroundManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

RValue& kwl_Script_reveal_new_background(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::image_alpha__, scr::EaseLinear, kPlayOnce, kInSeconds, 0, kVeilOut, 1, 0});
    const game::Value layer = game::Call(bi::layer_get_id, self, other, {"Background"});
    game::Call(bi::layer_background_sprite, self, other,
               {game::Call(bi::layer_background_get_id, self, other, {layer}),
                game::Get(self, gv::mTileSets, game::Get(self, gv::mState).Int() - 1)});
    return game::Return(result, 0);
}
