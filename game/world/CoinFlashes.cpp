/*
 * Runs the two blinking coins on shared helpers. StartBlinking zeroes both timers at Create.
 * Blink, called first in each Step, adds dt to both timers and toggles visibility when the blink
 * timer reaches 0.04 s. The flash also rides get_dY's scroll and rises 75 px/s, while the reward
 * coin rises 100 px/s without the scroll. GoWhenOld destroys either coin once 0.35 s have passed.
 * The reward coin's Create also shakes the camera, performs user event 0 on every o_RewardsBar,
 * adds one to o_SaveData's coins and sets depth -1.
 */
#include "game/world/CoinFlashes.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_speed)

namespace {

constexpr double kBlink = 0.04;
constexpr double kLife = 0.35;
constexpr double kFlashRise = -75;   // px per second
constexpr double kRewardRise = -100;  // px per second
constexpr int kEventOther = 7;
constexpr int kUserEvent0 = 10;

void StartBlinking(CInstance* self)
{
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mTotalmElapsed, 0);
    game::Set(self, bv::image_speed, 1);
}

// Ages the coin and toggles its visibility every blink; answers the step time.
double Blink(CInstance* self)
{
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + dt);
    game::Set(self, gv::mTotalmElapsed, game::Get(self, gv::mTotalmElapsed).Real() + dt);
    if (!game::Less(game::Get(self, gv::mElapsed), kBlink)) {
        // The timer is reduced rather than zeroed, so leftover time carries over: at dt 0.03 it
        // goes 0.03, 0.06 (toggle), 0.02, 0.05 (toggle). There is at most one toggle per step,
        // even when dt exceeds 0.04.
        game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() - kBlink);
        game::Set(self, bv::visible, !game::Get(self, bv::visible).Bool());
    }
    return dt;
}

void GoWhenOld(CInstance* self, CInstance* other)
{
    // Not less means 0.35 s or more, e.g. with dt 0.1 the coin goes on its fourth step, at 0.4 s.
    if (!game::Less(game::Get(self, gv::mTotalmElapsed), kLife))
        game::Call(bi::instance_destroy, self, other);
}

}  // namespace

void kwl_Object_o_FlashyCoin_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    StartBlinking(self);
}

void kwl_Object_o_FlashyCoin_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = Blink(self);
    // Both the world's scroll and the rise apply in the same step, scroll first.
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + game::CallScript(scr::get_dY, self, other).Real());
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dt * kFlashRise);
    GoWhenOld(self, other);
}

void kwl_Object_o_FlashyCoin_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_RewardCoin_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartBlinking(self);
    game::CallScript(scr::camera_shake, self, other, {0.005, 0.1, true});
    player_with::Each(self, other, obj::o_RewardsBar, [](CInstance* bar, CInstance* with) {
        game::Call(bi::event_perform, bar, with, {kEventOther, kUserEvent0});
        return true;
    });
    if (game::Call(bi::instance_exists, self, other, {obj::o_SaveData}).Bool())
        game::SetOf(obj::o_SaveData, gv::coins, game::GetOf(obj::o_SaveData, gv::coins).Real() + 1);
    // A depth of -1 draws the coin in front of instances at depth 0 or more.
    game::Set(self, bv::depth, -1);
}

void kwl_Object_o_RewardCoin_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = Blink(self);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dt * kRewardRise);
    GoWhenOld(self, other);
}

void kwl_Object_o_RewardCoin_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
