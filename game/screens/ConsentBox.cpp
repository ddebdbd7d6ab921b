/*
 * A consent checkbox and the go button it reveals. Each step, a press inside the box toggles it.
 * Toggle writes givenConsent to o_SaveData, swaps the box's sprite, hides the pointing finger once
 * the box is ticked, and performs user event 0 or 1 on every go button. The go button's user event
 * 0 slides mDispY to 0, and user event 1 slides it back to its start offset below the screen. Its
 * Step places y at mTargetY plus a bob plus mDispY. While mIsTriggered is set and no transition
 * exists, Step creates an o_TransitionOut aimed at the title room.
 */
#include "game/screens/ConsentBox.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(device_mouse_check_button)
GAME_BUILTIN(device_mouse_check_button_pressed)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(point_in_rectangle)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kPointers = 5;
constexpr int kLeftButton = 1;
constexpr int kOtherEvent = 7;
constexpr int kShowButton = 10;
constexpr int kHideButton = 11;
constexpr double kFront = -3;
constexpr double kFingerDrop = 19;
constexpr double kSlideSeconds = 0.5;
constexpr double kHiddenBelow = 16;

// Ticking or unticking: the consent, the box's look and the go button.
void Toggle(CInstance* self, CInstance* other)
{
    // 0 becomes 1, anything else 0.
    const bool ticked = game::Equal(game::Get(self, gv::mState), 0);
    game::Set(self, gv::mState, ticked ? 1 : 0);
    game::Set(self, bv::sprite_index, ticked ? spr::spr_101 : spr::spr_100);
    // The finger is hidden only when the box is ticked; unticking does not bring it back.
    if (ticked)
        game::Set(self, gv::mDrawFinger, 0);
    game::SetOf(obj::o_SaveData, gv::givenConsent, ticked ? 1 : 0);
    // The lambda runs as each o_AgreementGoButton, with the box as other. Event 7 with 10 or 11
    // performs that button's Other_10 or Other_11 below.
    game::With(obj::o_AgreementGoButton, self, other, [ticked](CInstance* button, CInstance* box) {
        game::Call(bi::event_perform, button, box, {kOtherEvent, ticked ? kShowButton : kHideButton});
    });
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_00, 50, 0, 1});
}

// The first pointer held inside the box decides; a press that began in
// this step toggles.
void Touch(CInstance* self, CInstance* other)
{
    // The rectangle spans from x, y across the sprite's width and height: x 100 with sprite_width
    // 32 covers 100 to 132.
    const double left = game::Get(self, bv::x).Real(), top = game::Get(self, bv::y).Real();
    const double right = left + game::Get(self, bv::sprite_width).Real();
    const double bottom = top + game::Get(self, bv::sprite_height).Real();
    for (int device = 0; device < kPointers; ++device) {
        if (!game::Call(bi::device_mouse_check_button, self, other, {device, kLeftButton}).Bool())
            continue;
        const game::Value px = game::Call(bi::device_mouse_x, self, other, {device});
        const game::Value py = game::Call(bi::device_mouse_y, self, other, {device});
        if (!game::Call(bi::point_in_rectangle, self, other, {px, py, left, top, right, bottom}).Bool())
            continue;
        // A pointer that is held inside the box but was pressed earlier still ends the search, so
        // holding does not toggle again each step, and later pointers are not looked at.
        if (game::Call(bi::device_mouse_check_button_pressed, self, other, {device, kLeftButton}).Bool())
            Toggle(self, other);
        return;
    }
}

void Slide(CInstance* self, CInstance* other, double to)
{
    // The slide runs once, in seconds, with no delay, over 0.5 s from the current mDispY, so a
    // toggle during a slide turns it around from where it is.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::mDispY__, scr::EaseOutBack, 0, 1, 0, kSlideSeconds,
               game::Get(self, gv::mDispY), to});
}

}  // namespace

void kwl_Object_o_CheckBox_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mState, 0);
    game::Set(self, bv::depth, kFront);
    game::Set(self, gv::mFingerElapsed, 0);
    game::Set(self, gv::mFingerOffsetY, 0);
    game::Set(self, gv::mFingerAlpha, 1);
    game::Set(self, gv::mDrawFinger, 1);
}

void kwl_Object_o_CheckBox_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Touch(self, other);
    // The bob runs on the global dt.
    const double elapsed = game::Get(self, gv::mFingerElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mFingerElapsed, elapsed);
    // The finger's offset is ±3, and its alpha 0.75 − 0.25·s spans 0.5 to 1. When s = 1 the finger
    // is lowest and faintest (offset 3, alpha 0.5).
    const double s = std::sin(elapsed * 6);
    game::Set(self, gv::mFingerOffsetY, s * 3);
    game::Set(self, gv::mFingerAlpha, 0.5 + (-s) * 0.25 + 0.25);
}

// With an empty Draw_0 there is no default draw, so the box is drawn only in Draw_64.
void kwl_Object_o_CheckBox_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_CheckBox_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    if (!game::Get(self, gv::mDrawFinger).Bool())
        return;
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, gv::mFingerAlpha)});
    game::Call(bi::draw_sprite, self, other,
               {spr::spr_227, 0, game::Get(self, bv::x),
                game::Get(self, bv::y).Real() + kFingerDrop + game::Get(self, gv::mFingerOffsetY).Real()});
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void kwl_Object_o_CheckBox_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_AgreementGoButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_074);
    game::Set(self, gv::mDownSprite, spr::spr_075);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mActive, 1);
    // The button's sound depends on whether it is in the character-select room.
    const bool inSelect = game::Equal(game::Get(self, bv::room), rm::charselect);
    game::Set(self, gv::mAudioType, inSelect ? snd::snd_35 : snd::snd_31);
    const double target = game::Get(self, bv::y).Real();
    // start is 16 below the screen bottom, and mDispY = start − target keeps y at start. With
    // target 600 and bottom 720: start 736 and mDispY 136, so the button begins hidden.
    const double start = game::Run(kwl_Script_get_screen_bottom, self, other).Real() + kHiddenBelow;
    game::Set(self, gv::mTargetY, target);
    game::Set(self, gv::mStartY, start);
    game::Set(self, gv::mDispY, start - target);
    game::Set(self, bv::y, start);
}

void kwl_Object_o_AgreementGoButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the button is inactive or an option panel exists, nothing runs, including the
    // inherited step.
    if (!game::Get(self, gv::mActive).Bool() ||
        game::Call(bi::instance_exists, self, other, {obj::o_OptionPanel}).Bool())
        return;
    game::Call(bi::event_inherited, self, other);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // y is rebuilt every step from mTargetY, which is why the slides tween mDispY and not y.
    game::Set(self, bv::y,
              game::Get(self, gv::mTargetY).Real() + std::sin(elapsed * 10) * 3 + game::Get(self, gv::mDispY).Real());
    game::Set(self, bv::image_angle, std::sin(elapsed * 8) * 3);
    // Only one transition is made: once an o_TransitionOut exists, later triggered steps create no
    // other.
    if (!game::Get(self, gv::mIsTriggered).Bool() ||
        game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool())
        return;
    const game::Value out = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    game::SetOf(out.Int(), gv::mTargetRoom, rm::title);
}

void kwl_Object_o_AgreementGoButton_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Slide(self, other, 0);
}

void kwl_Object_o_AgreementGoButton_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Sliding back to start − target returns the button to its hidden place below the screen.
    Slide(self, other, game::Get(self, gv::mStartY).Real() - game::Get(self, gv::mTargetY).Real());
}

void kwl_Object_o_AgreementGoButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, gv::mActive).Bool())
        game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_AgreementGoButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
