/*
 * Reads pointer input for a generic button each step and keeps its state in instance variables:
 * mIsPressed (a pointer holds inside the box this step), mStartDetectingRelease (a press began
 * inside the box) and mIsTriggered (the button fired). Step_0 clears and re-reads these in a fixed
 * order, then swaps between the idle and down sprites to match. A button fires on the press that
 * arms it, or, with mTriggerOnRelease, on the first step after every pointer lets go, provided it
 * was held inside the box on the step before.
 */
#include "game/ui/Button.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(device_mouse_check_button)
GAME_BUILTIN(device_mouse_check_button_pressed)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(os_is_paused)
GAME_BUILTIN(point_in_rectangle)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kDevices = 5;
constexpr int kPrimaryButton = 1;
// -4 marks no sprite and no sound; mAudioType starts at 0, so a click sound plays unless it is set
// to this value.
constexpr int kNoAsset = -4;
constexpr double kClickPriority = 50;

bool Holds(CInstance* self, CInstance* other, int device)
{
    return game::Call(bi::device_mouse_check_button, self, other, {device, kPrimaryButton}).Bool();
}

bool AnyDeviceHolds(CInstance* self, CInstance* other)
{
    for (int device = 0; device < kDevices; ++device)
        if (Holds(self, other, device))
            return true;
    return false;
}

bool InHitBox(CInstance* self, CInstance* other, int device)
{
    const double left = game::Get(self, bv::x).Real();
    const double top = game::Get(self, bv::y).Real();
    // The box spans x to x + sprite_width and y + mDetectionYOffset to y + sprite_height: with y
    // 100, offset 10 and height 40, only rows 110 to 140 count.
    return game::Call(bi::point_in_rectangle, self, other,
                      {game::Call(bi::device_mouse_x, self, other, {device}),
                       game::Call(bi::device_mouse_y, self, other, {device}), left,
                       top + game::Get(self, gv::mDetectionYOffset).Real(),
                       left + game::Get(self, bv::sprite_width).Real(), top + game::Get(self, bv::sprite_height).Real()})
        .Bool();
}

// A press that starts inside the box arms the button; an on-press button
// fires at once, and the click sounds unless a room change is under way.
void PressStarted(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mStartDetectingRelease, true);
    // An on-release button only arms here and fires in Step_0 after the release.
    if (!game::Get(self, gv::mTriggerOnRelease).Bool())
        game::Set(self, gv::mIsTriggered, true);
    const game::Value sound = game::Get(self, gv::mAudioType);
    if (game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool() || game::Equal(sound, kNoAsset))
        return;
    game::CallScript(scr::play_audio, self, other, {sound, kClickPriority, false, game::Get(self, gv::mPitch)});
}

// The lowest-numbered device holding inside the box decides.
void ReadPointers(CInstance* self, CInstance* other)
{
    // Only the first device holding inside the box counts: a press of a later device is ignored
    // while it holds, and an already triggered button does not start a new press.
    for (int device = 0; device < kDevices; ++device) {
        if (!Holds(self, other, device) || !InHitBox(self, other, device))
            continue;
        game::Set(self, gv::mIsPressed, true);
        if (!game::Get(self, gv::mIsTriggered).Bool() &&
            game::Call(bi::device_mouse_check_button_pressed, self, other, {device, kPrimaryButton}).Bool())
            PressStarted(self, other);
        return;
    }
}

void ShowPressedState(CInstance* self)
{
    const game::Value sprite = game::Get(self, bv::sprite_index);
    const bool pressed = game::Get(self, gv::mIsPressed).Bool();
    // Any sprite other than the idle and down ones is left alone.
    if (game::Get(self, gv::mStartDetectingRelease).Bool() && pressed &&
        game::Equal(sprite, game::Get(self, gv::mIdleSprite)))
        game::Set(self, bv::sprite_index, game::Get(self, gv::mDownSprite));
    else if (!pressed && game::Equal(sprite, game::Get(self, gv::mDownSprite)))
        game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
}

}  // namespace

void kwl_Object_o_Button_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mIsPressed, false);
    game::Set(self, gv::mIdleSprite, kNoAsset);
    game::Set(self, gv::mDownSprite, kNoAsset);
    game::Set(self, gv::mDetectionYOffset, 0);
    game::Set(self, gv::mDisabled, false);
    game::Set(self, gv::mIsTriggered, false);
    game::Set(self, gv::mPitch, 1);
    game::Set(self, gv::mAudioType, 0);
    game::Set(self, gv::mTriggerOnRelease, false);
    game::Set(self, gv::mStartDetectingRelease, false);
}

void kwl_Object_o_Button_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While disabled or while os_is_paused answers true, every flag and the sprite stay as they
    // were.
    if (game::Get(self, gv::mDisabled).Bool() || game::Call(bi::os_is_paused, self, other).Bool())
        return;
    if (!AnyDeviceHolds(self, other)) {
        // An on-press trigger stays set while any device holds and clears once all of them let go.
        game::Set(self, gv::mIsTriggered, false);
        // mIsPressed still holds the last step's reading here, so a release after dragging out of
        // the box does not fire.
        if (game::Get(self, gv::mTriggerOnRelease).Bool() && game::Get(self, gv::mIsPressed).Bool() &&
            game::Get(self, gv::mStartDetectingRelease).Bool()) {
            // Released inside after an armed press: the pressed sprite
            // stays for this step.
            game::Set(self, gv::mIsTriggered, true);
            game::Set(self, gv::mIsPressed, false);
            return;
        }
        // Disarmed on release, so the next press must start inside the box again.
        game::Set(self, gv::mStartDetectingRelease, false);
    }
    // Cleared, then rebuilt from this step's pointers before the sprite follows it.
    game::Set(self, gv::mIsPressed, false);
    ReadPointers(self, other);
    ShowPressedState(self);
}

void kwl_Object_o_Button_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
