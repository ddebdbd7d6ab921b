/*
 * o_UnlockAnimation runs a two-level state machine. mState picks charge, reveal or finish, and
 * mInnerState moves each of these through enter, active and exit. Each step first finds the
 * carousel's centre character and its sprite instance, then runs only the current state's
 * function. change_state is called to move on, and Leave applies mNextState once the phase reaches
 * exit. The charge drives the sprite's mFlashAlpha and the camera, the reveal unlocks the
 * character and posts the price, and the finish destroys the instance.
 */
#include "game/player/UnlockAnimation.h"

#include <algorithm>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterSelection.h"
#include "game/player/CharacterState.h"
#include "game/player/PlayerStates.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

// Values of mState, compared in the step's dispatch.
constexpr double kCharge = 0;
constexpr double kReveal = 1;
constexpr double kFinish = 2;
// kZoomRate is added to the camera zoom per unit of dt. Ticks come every kTickSpacing, each
// kPitchStep higher than the last, up to kHighestPitch.
constexpr double kZoomRate = 0.2;
constexpr double kTickSpacing = 0.1;
constexpr double kPitchStep = 0.05;
constexpr double kHighestPitch = 2;
constexpr double kRevealSeconds = 0.5;
// The priority passed to play_audio for every sound of the animation.
constexpr double kPriority = 500;
constexpr double kLabelRight = 60;
constexpr double kLabelDown = 28;
constexpr double kLabelAlpha = 0.5;

double Num(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

bool InPhase(CInstance* self, int phase) { return game::Equal(game::Get(self, gv::mInnerState), phase); }

void Sound(CInstance* self, CInstance* other, int32_t sound, double pitch)
{
    // play_audio takes the sound, the priority, false and the pitch, in that order.
    game::CallScript(scr::play_audio, self, other, {sound, kPriority, false, pitch});
}

void ShowCaptions(bool shown)
{
    game::SetOf(obj::o_CharacterName, bv::visible, shown);
    game::SetOf(obj::o_CharacterDescription, bv::visible, shown);
}

void Leave(CInstance* self)
{
    // The phase goes back to enter so the next state runs its setup on its first step.
    game::Set(self, gv::mInnerState, player_state::kEnter);
    game::Set(self, gv::mState, game::Get(self, gv::mNextState));
}

void Charge(CInstance* self, CInstance* other, int32_t sprite)
{
    const double dt = game::Global(gv::dt).Real();
    // Enter and active are checked one after the other, so the setup step also runs the first
    // active step.
    if (InPhase(self, player_state::kEnter)) {
        game::Set(self, gv::mInnerState, player_state::kActive);
        ShowCaptions(false);
        game::Set(self, gv::mElapsed, 0);
    }
    if (InPhase(self, player_state::kActive)) {
        // The flash is kept on the character's sprite instance, not here; once it reaches 1, the
        // reveal is requested.
        const double flash = game::GetOf(sprite, gv::mFlashAlpha).Real() + dt;
        game::SetOf(sprite, gv::mFlashAlpha, flash);
        if (!game::Less(flash, 1))
            game::Run(kwl_Script_change_state, self, other, {kReveal});
        // mZoomElapsed starts at 1 in the create event, so after one second of charge the zoom is
        // 1 + 0.2 = 1.2.
        game::Set(self, gv::mZoomElapsed, Num(self, gv::mZoomElapsed) + dt * kZoomRate);
        game::CallScript(scr::camera_zoom, self, other, {game::Get(self, gv::mZoomElapsed)});
        game::CallScript(scr::camera_shake, self, other, {0.005, 0.1, true});
        game::Set(self, gv::mElapsed, Num(self, gv::mElapsed) + dt);
        // At most one tick a step; the rest of the spacing carries over.
        if (game::Greater(game::Get(self, gv::mElapsed), kTickSpacing)) {
            // At dt = 1/60, mElapsed passes 0.1 on the seventh step (0.117), keeps 0.017 and plays
            // a tick. Starting from pitch 1, twenty ticks reach the cap of 2.
            game::Set(self, gv::mElapsed, Num(self, gv::mElapsed) - kTickSpacing);
            Sound(self, other, snd::snd_33, Num(self, gv::mPitch));
            game::Set(self, gv::mPitch, std::min(Num(self, gv::mPitch) + kPitchStep, kHighestPitch));
        }
    }
    if (InPhase(self, player_state::kExit))
        Leave(self);
}

// The price label beside the coin count; without a coin label there is
// nowhere to put it.
void PriceLabel(CInstance* self, CInstance* other, const game::Value& price)
{
    // The label is placed 60 right of and 28 below the coin label; a price of 500 reads "-500" at
    // half alpha.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_CoinLabel}).Bool())
        return;
    const double lx = game::GetOf(obj::o_CoinLabel, bv::x).Real() + kLabelRight;
    const double ly = game::GetOf(obj::o_CoinLabel, bv::y).Real() + kLabelDown;
    const int32_t label = game::Run(kwl_Script_instance_create, self, other, {lx, ly, obj::o_FlashingText}).Int();
    const std::string caption = std::string("-") + game::Call(bi::string, self, other, {price}).Text();
    game::SetOf(label, gv::mCaption, caption.c_str());
    game::SetOf(label, bv::image_alpha, kLabelAlpha);
}

void Reveal(CInstance* self, CInstance* other, int32_t sprite)
{
    if (InPhase(self, player_state::kEnter)) {
        // The reveal's setup undoes the charge: the zoom goes back to 1, the captions are shown,
        // and the sprite is unlocked with its flash cleared.
        game::CallScript(scr::camera_zoom, self, other, {1});
        ShowCaptions(true);
        game::SetOf(sprite, gv::mLocked, false);
        game::SetOf(sprite, gv::mFlashAlpha, 0);
        game::Set(self, gv::mInnerState, player_state::kActive);
        // Every carousel display refreshes its name from its own mCharIndex once the sprite is
        // unlocked.
        player_with::Each(self, other, obj::o_CharacterDisplay, [](CInstance* display, CInstance* caller) {
            game::Run(kwl_Script_set_character_name_display, display, caller, {game::Get(display, gv::mCharIndex)});
            return true;
        });
        game::CallScript(scr::camera_flash, self, other, {1, 2});
        // The name comes from the character list at the centre index and is the key into the price
        // map. The price label is posted before unlock_character runs with that name.
        const int32_t index = game::GetOf(obj::o_CharacterDisplay, gv::mCharIndex).Int();
        const game::Value name = game::GetOf(obj::o_CharacterData, gv::characters, index);
        const game::Value prices = game::GetOf(obj::o_CharacterData, gv::prices);
        PriceLabel(self, other, game::Call(bi::ds_map_find_value, self, other, {prices, name}));
        game::Run(kwl_Script_unlock_character, self, other, {name});
        Sound(self, other, snd::snd_08, 1.05);
        // mElapsed is reused to time the reveal: after more than 0.5 of accumulated dt in the
        // active phase, the finish is requested.
        game::Set(self, gv::mElapsed, 0);
    }
    if (InPhase(self, player_state::kActive)) {
        game::Set(self, gv::mElapsed, Num(self, gv::mElapsed) + game::Global(gv::dt).Real());
        if (game::Greater(game::Get(self, gv::mElapsed), kRevealSeconds))
            game::Run(kwl_Script_change_state, self, other, {kFinish});
    }
    if (InPhase(self, player_state::kExit))
        Leave(self);
}

void Finish(CInstance* self, CInstance* other)
{
    if (!InPhase(self, player_state::kEnter))
        return;
    // Setting active keeps the sound and the destroy from repeating on later steps.
    game::Set(self, gv::mInnerState, player_state::kActive);
    Sound(self, other, snd::snd_34, 1);
    // The instance goes; the rest of the event still runs as it.
    game::Call(bi::instance_destroy, self, other);
    // Kind 3 matches neither of the kinds that update_achievements acts on.
    game::CallScript(scr::update_achievements, self, other, {3});
}

}  // namespace

void kwl_Object_o_UnlockAnimation_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The animation starts in the charge's enter phase, with the tick pitch at 1 and the zoom at
    // 1.
    game::Set(self, gv::mState, kCharge);
    game::Set(self, gv::mInnerState, player_state::kEnter);
    game::Set(self, gv::mNextState, 3);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mPitch, 1);
    game::Set(self, gv::mZoomElapsed, 1);
}

void kwl_Object_o_UnlockAnimation_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The character unlocked is the one at the carousel's centre; without
    // a carousel there is nothing to unlock.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_CharacterDisplay}).Bool()) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    // The index and sprite are read afresh from the carousel on each step.
    const int32_t index = game::GetOf(obj::o_CharacterDisplay, gv::mCharIndex).Int();
    const int32_t sprite = game::GetOf(obj::o_CharacterDisplay, gv::mSprites, index).Int();
    const game::Value state = game::Get(self, gv::mState);
    if (game::Equal(state, kCharge))
        Charge(self, other, sprite);
    else if (game::Equal(state, kReveal))
        Reveal(self, other, sprite);
    else if (game::Equal(state, kFinish))
        Finish(self, other);
}

void kwl_Object_o_UnlockAnimation_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
