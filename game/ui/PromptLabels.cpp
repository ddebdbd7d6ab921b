/*
 * Implements the flashing and corner prompt labels of the menu screens. Each label's creation runs
 * the inherited defaults, then sets its caption from get_text and its button glyph and key name
 * from the input system, or from fixed fallbacks when there is none. The acting labels watch their
 * own input each step. Unless a transition is running, a blocking container is open or they have
 * already fired, they create an outgoing transition to their target room, play a sound and destroy
 * themselves. The corner labels slide in and hide while an unlock plays, and the unlock prompt
 * starts that unlock sequence and pulses its drawing.
 */
#include "game/ui/PromptLabels.h"

#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/player/InputQueries.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(room)

namespace {

constexpr int kNoRoom = -4;
constexpr double kLabelPriority = 50;
constexpr double kSmallScale = 0.7;
constexpr double kSlideFromY = -50;
constexpr double kSlideInSeconds = 0.5;
constexpr double kInFrontOfFilter = -101;
constexpr int kTweenOnce = 0;
constexpr int kTweenInSeconds = 1;
constexpr int kBlendNormal = 0;
constexpr int kBlendAdd = 1;

// An action's glyph and key label as the input system names them, and
// what they are when there is no input system.
struct ActionInput {
    // Held as references, so each ActionInput names the variable to read on the input system
    // rather than holding a value.
    const CodeVariableRef& glyph;
    const CodeVariableRef& key;
    int fallbackGlyph;
    const char* fallbackKey;
};

const ActionInput kConfirmInput{gv::mConfirmationBtnSprite, gv::mConfirmationKey, spr::spr_358, "[ENTER]"};
const ActionInput kBackInput{gv::mBackBtnSprite, gv::mBackKey, spr::spr_360, "[ESC]"};
const ActionInput kOptionsInput{gv::mOptionsBtnSprite, gv::mOptionsKey, spr::spr_361, "[TAB]"};
const ActionInput kUnlockInput{gv::mUnlockBtnSprite, gv::mUnlockKey, spr::spr_359, "[X]"};


// Either fade counts, so input is ignored both while leaving a screen and while arriving on one.
bool ScreenChanging(CInstance* self, CInstance* other)
{
    return game::Exists(self, other, obj::o_TransitionOut) || game::Exists(self, other, obj::o_TransitionIn);
}

// The parent's defaults, then this label's caption and control.
void LabelCreate(CInstance* self, CInstance* other, const char* captionKey, const ActionInput& input)
{
    // Inherited first so that the values set below replace the parent's defaults rather than being
    // overwritten by them.
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {captionKey}));
    if (game::Exists(self, other, obj::o_InputSystem)) {
        game::Set(self, gv::mButtonSprite, game::GetOf(obj::o_InputSystem, input.glyph));
        game::Set(self, gv::mKeyName, game::GetOf(obj::o_InputSystem, input.key));
    } else {
        game::Set(self, gv::mButtonSprite, input.fallbackGlyph);
        game::Set(self, gv::mKeyName, input.fallbackKey);
    }
}

// The small corner labels slide 50 down into place and keep still; they
// are drawn in front of the screen's gradient filter.
void CornerLabel(CInstance* self, CInstance* other, const char* alignment)
{
    game::Set(self, gv::mAlignment, alignment);
    game::Set(self, gv::mScale, kSmallScale);
    game::Set(self, gv::mMovementOffsetY, kSlideFromY);
    // mMovementOffsetY goes from -50 to 0 over 0.5 seconds with an overshooting ease, starting at
    // once.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::mMovementOffsetY__, scr::EaseOutBack, kTweenOnce, kTweenInSeconds, 0,
               kSlideInSeconds, kSlideFromY, 0});
    game::Set(self, bv::depth, game::Exists(self, other, obj::o_ScreenGradientFilter) ? kInFrontOfFilter : 0);
}

void Leave(CInstance* self, CInstance* other, const game::Value& target, const game::Value& sound)
{
    game::Set(self, gv::mIsTriggered, 1);
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    game::SetOf(transition, gv::mTargetRoom, target);
    game::CallScript(scr::play_audio, self, other, {sound, kLabelPriority, false, 1});
    // The label destroys itself after handing off to the transition, so each instance fires at
    // most once.
    game::Call(bi::instance_destroy, self, other);
}

int RoomNow(CInstance* self) { return game::Get(self, bv::room).Int(); }

// The corner labels are not drawn while a character is being unlocked.
void DrawUnlessUnlocking(CInstance* self, CInstance* other)
{
    if (!game::Exists(self, other, obj::o_UnlockAnimation))
        game::Call(bi::event_inherited, self, other);
}

void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

// The border's offset as it stands; a border that never set one rests at 0.
game::Value StartOffset(CInstance* spikes)
{
    const game::Value offset = game::Get(spikes, gv::mOffset);
    return offset.IsUndefined() ? game::Value(0) : offset;
}

}  // namespace

void kwl_Object_o_FlashingStartGameLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "input_begin", kConfirmInput);
    game::Set(self, gv::mIsTriggered, 0);
}

void kwl_Object_o_FlashingStartGameLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    // Every condition must clear: confirm pressed on this step, not already fired, no transition
    // running and no quit dialog open.
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool() || game::Get(self, gv::mIsTriggered).Bool() ||
        ScreenChanging(self, other) || game::Exists(self, other, obj::o_UIQuitContainer))
        return;
    Leave(self, other, rm::charselect, snd::snd_31);
}

void kwl_Object_o_FlashingStartGameLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_FlashingConfirmLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "input_confirm", kConfirmInput);
    game::Set(self, gv::mAudio, snd::snd_35);
    game::Set(self, gv::mIsTriggered, 0);
    const int here = RoomNow(self);
    // Any room other than these three keeps kNoRoom as its target.
    int target = kNoRoom;
    if (here == rm::charselect)
        target = rm::levelselect;
    else if (here == rm::tutorial || here == rm::wrappingtutorial)
        target = rm::game;
    game::Set(self, gv::mTargetRoom, target);
}

void kwl_Object_o_FlashingConfirmLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    // While a UI container is open, it takes the confirm press instead of this label.
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool() || game::Exists(self, other, obj::o_UIContainer))
        return;
    if (game::Get(self, gv::mIsTriggered).Bool() || ScreenChanging(self, other))
        return;
    Leave(self, other, game::Get(self, gv::mTargetRoom), game::Get(self, gv::mAudio));
}

void kwl_Object_o_FlashingConfirmLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_GoBackLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "input_back", kBackInput);
    const int here = RoomNow(self);
    // On character select the back label takes the right corner; everywhere else it takes the
    // left.
    CornerLabel(self, other, here == rm::charselect ? "right" : "left");
    game::Set(self, gv::mIsTriggered, 0);
    // Back goes from level select to character select, from character select to the title, and
    // from endless to level select; other rooms keep kNoRoom.
    int target = kNoRoom;
    if (here == rm::levelselect)
        target = rm::charselect;
    else if (here == rm::charselect)
        target = rm::title;
    else if (here == rm::endless)
        target = rm::levelselect;
    game::Set(self, gv::mTargetRoom, target);
}

// Leaving any of these screens leaves endless mode; the confirm hint goes
// with the label, the options label stays.
void kwl_Object_o_GoBackLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Run(kwl_Script_is_back_pressed, self, other).Bool() || game::Get(self, gv::mIsTriggered).Bool() ||
        ScreenChanging(self, other) || game::Exists(self, other, obj::o_UIContainer))
        return;
    game::SetOf(obj::o_GlobalVars, gv::isEndless, false);
    Leave(self, other, game::Get(self, gv::mTargetRoom), snd::snd_02);
    game::Call(bi::instance_destroy, self, other, {obj::o_ConfirmLabel});
}

void kwl_Object_o_GoBackLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawUnlessUnlocking(self, other);
}

void kwl_Object_o_GoBackLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_OptionsLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "input_options", kOptionsInput);
    CornerLabel(self, other, "right");
    game::Set(self, gv::mIsTriggered, 0);
}

// Opens the options menu, and closes the one it opened; a menu someone
// else opened is left alone.
void kwl_Object_o_OptionsLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Run(kwl_Script_is_option_pressed, self, other).Bool())
        return;
    // mIsTriggered records that this label opened the current options menu.
    const bool opened = game::Get(self, gv::mIsTriggered).Bool();
    // If a menu exists that this label did not open, neither branch runs and the press does
    // nothing.
    if (!opened && !game::Exists(self, other, obj::o_UIOptionsContainer)) {
        const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
        const double y = game::Run(kwl_Script_get_screencenter_y, self, other).Real() - 50;
        // The menu opens centred horizontally, 50 above the screen centre.
        game::Run(kwl_Script_instance_create, self, other, {x, y, obj::o_UIOptionsContainer});
        game::Set(self, gv::mIsTriggered, 1);
    } else if (opened) {
        // Destroys every options container instance, then clears the flag so the next press opens
        // a menu again.
        game::Call(bi::instance_destroy, self, other, {obj::o_UIOptionsContainer});
        game::Set(self, gv::mIsTriggered, 0);
    }
}

void kwl_Object_o_OptionsLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawUnlessUnlocking(self, other);
}

void kwl_Object_o_OptionsLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_ConfirmLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "input_confirm", kConfirmInput);
    CornerLabel(self, other, "left");
}

// A hint only: it neither blinks nor acts.
void kwl_Object_o_ConfirmLabel_Step_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ConfirmLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_ShinyUnlock_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LabelCreate(self, other, "unlock", kUnlockInput);
    game::Set(self, gv::mLightColor, game::Call(bi::make_colour_rgb, self, other, {151, 183, 231}));
    game::Set(self, gv::mDarkColor, game::Call(bi::make_colour_rgb, self, other, {29, 82, 176}));
    game::Set(self, gv::mElapsed, 0);
}

// The unlock sequence takes over; the prompt waits, deactivated, until the
// character select wants it again.
void kwl_Object_o_ShinyUnlock_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Counted on dt2 rather than dt; it drives only the pulse in the draw pass.
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real());
    if (!game::Run(kwl_Script_is_unlock_pressed, self, other).Bool())
        return;
    // While this unlock animation exists, the corner labels skip their drawing.
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_UnlockAnimation});
    game::CallScript(scr::camera_flash, self, other, {0.75, 0.5});
    // Deactivated rather than destroyed, so the prompt keeps its state until it is reactivated.
    game::Call(bi::instance_deactivate_object, self, other, {game::Get(self, bv::id)});
    game::CallScript(scr::play_audio, self, other, {snd::snd_00, kLabelPriority, false, 1});
    // Each spiky background instance tweens its mOffset from its current value to 100 over 0.2 s;
    // inside the block the background is self and the prompt is other.
    game::With(obj::o_SpikyBG, self, other, [](CInstance* spikes, CInstance* prompt) {
        game::Run(kwl_Script_TweenFire, spikes, prompt,
                  {game::Get(spikes, bv::id), scr::mOffset__, scr::EaseOutCubic, kTweenOnce, kTweenInSeconds, 0, 0.2,
                   StartOffset(spikes), 100});
    });
}

// Drawn once plainly and once more added on top, at a pulsing alpha: the
// first drawing of a frame uses the alpha the frame before left.
void kwl_Object_o_ShinyUnlock_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    // sin(10t) swings the alpha between 0.25 and 0.75, with a period of about 0.63 s of dt2 time.
    game::Set(self, bv::image_alpha, 0.5 + 0.25 * std::sin(game::Get(self, gv::mElapsed).Real() * 10));
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    Inherit(self, other);
    // The blend mode goes back to normal so that later drawing is not additive.
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
}

void kwl_Object_o_ShinyUnlock_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}
