/*
 * Two title-screen entries into endless mode. o_ToEndlessButton reacts to one right press by
 * starting a right-to-left wipe to the endless room, setting the endless flag and marking endless
 * as played in the save data. Until that mark is set, the button starts below the screen, glides
 * up and glows. o_ToEndlessLocked answers a right press with a sound and a short random shake
 * driven by alarm 0.
 */
#include "game/screens/EndlessEntry.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/InputQueries.h"

GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN_VARIABLE(alarm)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)

namespace {

constexpr double kInFrontOfFilter = -101;
constexpr double kBelowScreen = 20;
constexpr double kGlideRate = 10;
constexpr double kNudgeRate = 10;
constexpr double kNudgeWidth = 10;
constexpr double kGlowRate = 15;
constexpr int kBlendNormal = 0;
constexpr int kBlendAdd = 1;
constexpr int kShakeMoves = 6;
constexpr int kShakeSteps = 2;

// In front of the screen's gradient overlay when there is one.
void TakeDepth(CInstance* self, CInstance* other)
{
    // The depth is chosen once, at Create: -101 only if an o_ScreenGradientFilter instance exists
    // then, and a filter made later does not move the button.
    const bool filtered = game::Call(bi::instance_exists, self, other, {obj::o_ScreenGradientFilter}).Bool();
    game::Set(self, bv::depth, filtered ? kInFrontOfFilter : 0);
}

// This is read on every call, so from the step after a press sets hasPlayedEndless, the glide and
// the glow stop.
bool EndlessPlayedBefore() { return game::GetOf(obj::o_SaveData, gv::hasPlayedEndless).Bool(); }

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

void DrawSelf(CInstance* self, CInstance* other, double dx, double dy)
{
    game::Call(bi::draw_sprite, self, other,
               {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), Real(self, bv::x) + dx,
                Real(self, bv::y) + dy});
}

// Drawn twice more, added on top, at a pulsing alpha.
void DrawGlow(CInstance* self, CInstance* other, double dx)
{
    // sin runs from -1 to 1, and (sin + 1) * 0.5 maps that to 0 to 1. At 15 radians per second one
    // pulse lasts 2π / 15, about 0.42 s of game time.
    const double alpha = (std::sin(kGlowRate * Real(self, gv::mElapsed)) + 1) * 0.5;
    // Additive blending brightens the sprite DrawSelf has already drawn. The mode is set back to
    // normal so later draws are unaffected.
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    for (int i = 0; i < 2; ++i)
        game::Call(bi::draw_sprite_ext, self, other,
                   {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), Real(self, bv::x) + dx,
                    Real(self, bv::y), game::Get(self, bv::image_xscale), game::Get(self, bv::image_yscale),
                    game::Get(self, bv::image_angle), game::Get(self, bv::image_blend), alpha});
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
}

}  // namespace

void kwl_Object_o_ToEndlessButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mDownSprite, spr::spr_354);
    game::Set(self, gv::mActivated, false);
    TakeDepth(self, other);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mElapsed2, 0);
    game::Set(self, gv::mOffsetX, 0);
    // The glide aims at ystart raised by half the sprite's height, not at ystart itself.
    game::Set(self, gv::mTargetY, Real(self, bv::ystart) - Real(self, bv::sprite_height) / 2);
    // On a first showing the button starts 20 pixels below the screen's bottom edge.
    if (!EndlessPlayedBefore())
        game::Set(self, bv::y, game::Run(kwl_Script_get_screen_bottom, self, other).Real() + kBelowScreen);
}

// The button nudges left by up to 10 pixels and back; on its first showing
// it covers a share of 10 x dt of the way to its place each step.
void kwl_Object_o_ToEndlessButton_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, Real(self, gv::mElapsed) + dt);
    const double nudge = Real(self, gv::mElapsed2) + dt;
    game::Set(self, gv::mElapsed2, nudge);
    // The offset swings between 0 and -10: at nudge 0 the sine is 0, giving -(0.5) * 10 = -5, and
    // at a sine of 1 it is -10.
    game::Set(self, gv::mOffsetX, -(std::sin(kNudgeRate * nudge) * 0.5 + 0.5) * kNudgeWidth);
    if (!EndlessPlayedBefore()) {
        const double y = Real(self, bv::y);
        // Each step covers 10 * dt of the remaining gap; at dt 1/60 that is a sixth of it, so the
        // button eases in and closes on mTargetY without a fixed end.
        game::Set(self, bv::y, y + kGlideRate * dt * (Real(self, gv::mTargetY) - y));
    }
}

void kwl_Object_o_ToEndlessButton_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Right while a level already starts (its wipe is under way) would take
    // the player into endless mode instead of the level just chosen.
    if (!game::Get(self, gv::mActivated).Bool() && !game::Exists(self, other, obj::o_TransitionOut) &&
        game::Run(kwl_Script_is_right_pressed, self, other).Bool()) {
        game::Set(self, gv::mActivated, true);
        const int32_t transition =
            game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOutRightToLeft}).Int();
        game::SetOf(transition, gv::mTargetRoom, rm::endless);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, true);
        game::SetOf(obj::o_SaveData, gv::hasPlayedEndless, true);
        game::CallScript(scr::play_audio, self, other, {game::Get(self, gv::mAudioType), 50, false, game::Get(self, gv::mPitch)});
    }
    // The pressed sprite is set again on every end step after activation, so the button stays down
    // until the room changes.
    if (game::Get(self, gv::mActivated).Bool())
        game::Set(self, bv::sprite_index, game::Get(self, gv::mDownSprite));
}

void kwl_Object_o_ToEndlessButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dx = Real(self, gv::mOffsetX);
    DrawSelf(self, other, dx, 0);
    if (!EndlessPlayedBefore())
        DrawGlow(self, other, dx);
}

void kwl_Object_o_ToEndlessButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_ToEndlessLocked_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TakeDepth(self, other);
    game::Set(self, gv::mPressed, false);
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mShakeCount, 0);
}

void kwl_Object_o_ToEndlessLocked_Alarm_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Each alarm picks a new offset from -2 to 2 on each axis and rearms every 2 steps until
    // mShakeCount reaches 6. That gives six moves over about 12 steps, and the last offset stays
    // in place afterwards.
    game::Set(self, gv::mOffsetX, game::Call(bi::irandom_range, self, other, {-2, 2}));
    game::Set(self, gv::mOffsetY, game::Call(bi::irandom_range, self, other, {-2, 2}));
    const double count = Real(self, gv::mShakeCount) + 1;
    game::Set(self, gv::mShakeCount, count);
    if (game::Less(count, kShakeMoves))
        game::Set(self, bv::alarm, kShakeSteps, 0);
}

// A stick held to the right counts as one press until it comes back.
void kwl_Object_o_ToEndlessLocked_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const bool right = game::Run(kwl_Script_is_right_pressed, self, other).Bool();
    if (!game::Get(self, gv::mPressed).Bool() && right) {
        game::Set(self, gv::mPressed, true);
        game::CallScript(scr::play_audio, self, other, {snd::snd_01, 50, false, 1});
        // A new press resets the count to 0, so pressing during a shake gives it its full six
        // moves again.
        game::Set(self, gv::mShakeCount, 0);
        game::Set(self, bv::alarm, kShakeSteps, 0);
    } else if (!right) {
        game::Set(self, gv::mPressed, false);
    }
}

void kwl_Object_o_ToEndlessLocked_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The locked button is drawn at half alpha, and alpha is set back to 1 for the draws that
    // follow.
    game::Call(bi::draw_set_alpha, self, other, {0.5});
    DrawSelf(self, other, Real(self, gv::mOffsetX), Real(self, gv::mOffsetY));
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void kwl_Object_o_ToEndlessLocked_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
