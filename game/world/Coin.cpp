/*
 * Runs o_Coin. Create attaches a shadow and arms alarm 0, whose event rearms itself each time and
 * flips the halo scale between 1 and 0.9. Step_0 moves the coin with o_GameLogic's scroll, bursts
 * it against o_SpikeDown, and fades the halo's alpha factor in. Step_2 takes the coin when it
 * meets the player, unless the player is in the die state. Taking it spawns the flash, plays a
 * sound, starts the circle effect and the speed-up, and performs user event 0 on the coin counter
 * and the game logic. Draw puts the halo under the sprite.
 */
#include "game/world/Coin.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/SpeedTrail.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(random_range)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_self)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(alarm)
GAME_BUILTIN_VARIABLE(fps)
GAME_BUILTIN_VARIABLE(room_speed)

namespace {

constexpr double kShadowAlpha = 0.25;
constexpr double kHaloFlipsPerSecond = 6;
constexpr double kSmallHalo = 0.9;
constexpr double kHaloAlpha = 0.25;
constexpr double kHaloFadeIn = 2;  // alpha per second, up to 1
constexpr int kSpikeParticles = 10;
constexpr int kPickUpParticles = 2;
constexpr int kPickUpSound = 3;
constexpr int kPickUpPriority = 50;
constexpr double kSpeedUp = 50;
// The player's `mState` value in which touching a coin does not take it.
constexpr int kDieState = 3;
// The event_perform arguments for an other-event and its user event 0.
constexpr int kEventOther = 7;
constexpr int kUserEvent0 = 10;
constexpr int kWhite = 0xFFFFFF;

// Steps until the halo flips. The measured frame rate is 0 until the first
// second has passed; the room's speed stands in for it then, so that the
// alarm is never armed at 0 (which would stop the halo for good).
double HaloSteps(CInstance* self)
{
    const double measured = game::Get(self, bv::fps).Real();
    const double rate = measured >= kHaloFlipsPerSecond ? measured : game::Get(self, bv::room_speed).Real();
    // At 60 fps the alarm is 10 steps, i.e. six flips a second. With nothing measured yet and a
    // room speed of 30, it is 5 steps. The max keeps it at least 1.
    return std::max(1.0, rate / kHaloFlipsPerSecond);
}

double GameLogicScroll(CInstance* self, CInstance* other)
{
    // With no o_GameLogic there is no scroll.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_GameLogic}).Bool())
        return 0;
    return game::GetOf(obj::o_GameLogic, gv::dY).Real();
}

void PerformOnEvery(CInstance* self, CInstance* other, int32_t target, int userEvent)
{
    player_with::Each(self, other, target, [userEvent](CInstance* each, CInstance* with) {
        game::Call(bi::event_perform, each, with, {kEventOther, userEvent});
        return true;
    });
}

}  // namespace

void kwl_Object_o_Coin_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
    game::Set(self, bv::image_speed, 0.25);
    // The halo's alpha factor starts at 0 so that the halo fades in.
    game::Set(self, gv::mShineAlphaMod, 0);
    game::Set(self, gv::mGlowScale, 1);
    game::Set(self, bv::alarm, HaloSteps(self), 0);
}

void kwl_Object_o_Coin_Alarm_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::alarm, HaloSteps(self), 0);
    // Compared with exactly 1: any other value, 0.9 included, goes back to 1.
    game::Set(self, gv::mGlowScale, game::Equal(game::Get(self, gv::mGlowScale), 1) ? kSmallHalo : 1.0);
}

void kwl_Object_o_Coin_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + GameLogicScroll(self, other));
    const game::Value px = game::Get(self, bv::x);
    const game::Value py = game::Get(self, bv::y);
    // Tested at the position the coin has just scrolled to.
    if (game::Call(bi::place_meeting, self, other, {px, py, obj::o_SpikeDown}).Bool()) {
        game::Run(kwl_Script_instance_create, self, other, {px, py.Real() - 4, obj::o_ExplodeFx});
        game::CallScript(scr::spawn_particles, self, other, {kSpikeParticles, px, py, obj::o_GoldParticle});
        game::Call(bi::instance_destroy, self, other);
    }
    // e.g. at dt 0.1 the factor rises 0.2 a step, reaches 1 after five steps and stays there; this
    // runs even on the step the coin bursts.
    const double faded = game::Get(self, gv::mShineAlphaMod).Real() + game::Global(gv::dt).Real() * kHaloFadeIn;
    game::Set(self, gv::mShineAlphaMod, std::min(faded, 1.0));
}

void kwl_Object_o_Coin_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value px = game::Get(self, bv::x);
    const game::Value py = game::Get(self, bv::y);
    // Reads the state of o_Player's first instance. A coin not touching the player, or touched
    // while the player is in the die state, stays where it is.
    if (!game::Call(bi::place_meeting, self, other, {px, py, obj::o_Player}).Bool() ||
        game::Equal(game::GetOf(obj::o_Player, gv::mState), kDieState))
        return;
    game::CallScript(scr::spawn_particles, self, other, {kPickUpParticles, px, py, obj::o_GoldParticle});
    game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_FlashyCoin});
    // Destruction waits for the end of the step: the rest still runs.
    game::Call(bi::instance_destroy, self, other);
    // A random value between 0.95 and 1.05 goes as play_audio's last argument, so each pick-up
    // sound differs a little.
    game::CallScript(scr::play_audio, self, other,
                     {kPickUpSound, kPickUpPriority, false, game::Call(bi::random_range, self, other, {0.95, 1.05})});
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_YellowCircleFx});
    // The boost is 50 times the player's modifier, e.g. a modifier of 1.2 gives 60.
    game::Run(kwl_Script_start_player_speedup, self, other,
              {kSpeedUp * game::GetOf(obj::o_Player, gv::mCoinSpeedBoostModifier).Real()});
    // User event 0 runs on every coin counter first, then on every game logic instance.
    PerformOnEvery(self, other, obj::o_PlayerCoinCounter, kUserEvent0);
    PerformOnEvery(self, other, obj::o_GameLogic, kUserEvent0);
}

void kwl_Object_o_Coin_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value scale = game::Get(self, gv::mGlowScale);
    // The halo is frame 0 of spr_236, drawn before the coin so the coin covers it. Its alpha is
    // the fade factor times 0.25, so it never exceeds 0.25.
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_236, 0, game::Get(self, bv::x), game::Get(self, bv::y), scale, scale, 0, kWhite,
                game::Get(self, gv::mShineAlphaMod).Real() * kHaloAlpha});
    game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_Coin_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
