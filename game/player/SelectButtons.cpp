/*
 * The select screen's arrow and go buttons run the base button's events through event_inherited
 * and add their own parts. The base keeps the press flags, sprites and sound that these events
 * set. The arrows only redraw their click pitch. The go button uses mElapsed for its bob and rock,
 * and mActive to gate its step and draw. Its step creates at most one o_TransitionOut and tells it
 * which room to go to.
 */
#include "game/player/SelectButtons.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(room)

namespace {

// Click pitches are drawn between kLowPitch and a high bound for each button. kBob and kRock are
// the amplitudes, in pixels and degrees, of sine waves at kBobRate and kRockRate per unit of
// mElapsed.
constexpr double kLowPitch = 0.8;
constexpr double kLeftHighPitch = 0.92;
constexpr double kRightHighPitch = 0.95;
constexpr double kBob = 3;
constexpr double kBobRate = 10;
constexpr double kRock = 3;
constexpr double kRockRate = 8;


// A flag the base button's events keep; unset until its create event has
// given it a value.
bool Flag(CInstance* self, const CodeVariableRef& variable)
{
    const game::Value value = game::Get(self, variable);
    return !value.IsUndefined() && value.Bool();
}

void Pictures(CInstance* self, int32_t idle, int32_t down)
{
    game::Set(self, gv::mIdleSprite, idle);
    game::Set(self, gv::mDownSprite, down);
}

// random_range gives a real between kLowPitch and high, for example between 0.8 and 0.95 for the
// right arrow's step.
game::Value Pitch(CInstance* self, CInstance* other, double high)
{
    return game::Call(bi::random_range, self, other, {kLowPitch, high});
}

// The base button's step, and a new pitch for each step a press is held.
void ArrowStep(CInstance* self, CInstance* other, double high)
{
    // Returning before event_inherited also keeps the base button from seeing a press while the
    // options panel is open.
    if (game::Exists(self, other, obj::o_OptionPanel))
        return;
    game::Call(bi::event_inherited, self, other);
    // On each step the trigger flag is set, a fresh random value is stored in mPitch.
    if (Flag(self, gv::mIsTriggered))
        game::Set(self, gv::mPitch, Pitch(self, other, high));
}

bool InTutorial(CInstance* self)
{
    // Only these two rooms count as tutorials; any other room, the select screen included, does
    // not.
    const game::Value room = game::Get(self, bv::room);
    return game::Equal(room, rm::tutorial) || game::Equal(room, rm::wrappingtutorial);
}

}  // namespace

void kwl_Object_o_RightButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    Pictures(self, spr::spr_070, spr::spr_071);
    game::Set(self, gv::mPitch, Pitch(self, other, kLeftHighPitch));
}

void kwl_Object_o_RightButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    ArrowStep(self, other, kRightHighPitch);
}

void kwl_Object_o_RightButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_LeftButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    Pictures(self, spr::spr_072, spr::spr_073);
    game::Set(self, gv::mPitch, Pitch(self, other, kLeftHighPitch));
}

void kwl_Object_o_LeftButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    ArrowStep(self, other, kLeftHighPitch);
}

void kwl_Object_o_LeftButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_GoButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    Pictures(self, spr::spr_074, spr::spr_075);
    // The select room gets one press sound and every other room gets the other.
    const bool selecting = game::Equal(game::Get(self, bv::room), rm::charselect);
    game::Set(self, gv::mAudioType, selecting ? snd::snd_35 : snd::snd_31);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mActive, true);
}

void kwl_Object_o_GoButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // An inactive button, or an open options panel, skips the base step as well, so no press is
    // registered and the bob stops moving.
    if (!game::Get(self, gv::mActive).Bool() || game::Exists(self, other, obj::o_OptionPanel))
        return;
    game::Call(bi::event_inherited, self, other);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // y = ystart + 3·sin(10·t) and the angle is 3·sin(8·t). At t = 0.157, sin(1.57) ≈ 1 puts the
    // button 3 pixels below its start, and the angle is about 2.85.
    game::Set(self, bv::y, game::Get(self, bv::ystart).Real() + kBob * std::sin(kBobRate * elapsed));
    game::Set(self, bv::image_angle, kRock * std::sin(kRockRate * elapsed));
    // The existence check means a held or repeated press creates only one transition.
    if (!Flag(self, gv::mIsTriggered) || game::Exists(self, other, obj::o_TransitionOut))
        return;
    // The transition is made at 0, 0; only its target room is set here.
    const int32_t transition =
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    if (InTutorial(self)) {
        game::SetOf(transition, gv::mTargetRoom, rm::instructions);
        // Leaving a tutorial also stops the music at once.
        game::CallScript(scr::stop_music_immediate, self, other);
    } else {
        game::SetOf(transition, gv::mTargetRoom, rm::levelselect);
    }
}

void kwl_Object_o_GoButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, gv::mActive).Bool())
        game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_GoButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
