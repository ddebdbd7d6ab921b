/*
 * Keeps the reward counter on o_SaveData and turns a reached requirement into a present of coins.
 * increment_reward counts one visit and, at the target, resets the progress and raises the target.
 * give_reward flashes the camera, opens the present and schedules reward coins through delayed
 * instance creation. no_reward sets the rewards bar to its done state instead. HoldToRange repairs
 * a loaded counter so that the other scripts start from values the rules could produce.
 */
#include "game/foundation/RewardProgress.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"
#include "runner/core/Console.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFirstRequirement = 1;
constexpr double kSecondRequirement = 5;
constexpr double kRequirementStep = 5;
constexpr double kCoinInterval = 0.04;
constexpr double kCoinSpread = 4;
constexpr double kCoinRise = 10;
constexpr double kPresentRise = 20;
constexpr double kFlashSeconds = 0.5;
constexpr double kFlashStrength = 0.5;
constexpr double kDone = 1;

}  // namespace

RValue& kwl_Script_get_reward_requirement(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, game::GetOf(obj::o_SaveData, gv::rewardTarget));
}

RValue& kwl_Script_increment_reward(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const double progress = game::GetOf(obj::o_SaveData, gv::rewardProgress).Real() + 1;
    game::SetOf(obj::o_SaveData, gv::rewardProgress, progress);
    const double target = game::GetOf(obj::o_SaveData, gv::rewardTarget).Real();
    // Progress still below the target is kept. Reaching or passing the target resets it.
    if (game::Less(progress, target))
        return game::Return(result, 0);
    // Example: a target of 1 becomes 5, then 5 becomes 10, and 10 becomes 15.
    const double next = game::Equal(target, kFirstRequirement) ? kSecondRequirement : target + kRequirementStep;
    game::SetOf(obj::o_SaveData, gv::rewardTarget, next);
    game::SetOf(obj::o_SaveData, gv::rewardProgress, 0);
    return game::Return(result, 0);
}

RValue& kwl_Script_give_reward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_flash, self, other, {kFlashSeconds, kFlashStrength});
    // The present's sprite is switched before any coin is scheduled.
    game::SetOf(obj::o_Present, bv::sprite_index, spr::spr_235);
    // Without a present (it is the bar's) the coins leave from where it
    // would ride, so that they still arrive and the screen moves on.
    const bool present = game::Call(bi::instance_exists, self, other, {obj::o_Present}).Bool();
    const double fromX = present ? game::GetOf(obj::o_Present, bv::x).Real() : game::Get(self, bv::x).Real();
    const double fromY = present ? game::GetOf(obj::o_Present, bv::y).Real() : game::Get(self, bv::y).Real() - kPresentRise;
    const double amount = game::Arg(argc, args, 0).Real();
    // A fractional amount rounds up in the count: 2.5 gives coins 0, 1 and 2.
    for (int i = 0; i < amount; ++i) {
        // Each coin's place is drawn now; it appears i x 0.04 s later.
        const double x = fromX + game::Call(bi::random_range, self, other, {-kCoinSpread, kCoinSpread}).Real();
        const double y = fromY - kCoinRise;
        // The first coin has delay 0 and appears on its delay object's first step. With an amount
        // of 5, the last coin follows 0.16 s of game time later.
        game::Run(kwl_Script_instance_create_delayed, self, other, {x, y, obj::o_RewardCoin, i * kCoinInterval});
    }
    return game::Return(result, 0);
}

RValue& kwl_Script_no_reward(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::SetOf(obj::o_RewardsBar, gv::mState, kDone);
    return game::Return(result, 0);
}

namespace reward_progress {

void HoldToRange(CInstance* save)
{
    const double target = game::Get(save, gv::rewardTarget).Real();
    const double progress = game::Get(save, gv::rewardProgress).Real();
    // A non-finite value falls back to the first requirement, or to 0 for progress, before the
    // range is applied.
    double heldTarget = std::isfinite(target) ? std::floor(target) : kFirstRequirement;
    heldTarget = std::fmin(std::fmax(heldTarget, kFirstRequirement), kMaxRequirement);
    double heldProgress = std::isfinite(progress) ? std::floor(progress) : 0;
    // Progress lies from 0 to target − 1, because reaching the target resets it. Example: a target
    // of 5 with a saved progress of 7.6 gives floor 7, held to 4.
    heldProgress = std::fmin(std::fmax(heldProgress, 0), heldTarget - 1);
    // The log line is written and the save updated only when a held value differs from the stored
    // one. A NaN never equals itself, so it is always replaced.
    if (heldTarget == target && heldProgress == progress)
        return;
    MainConsole->Output("Save holds the reward progress %g of %g, outside what the rules give; %g of %g is used\n",
                        progress, target, heldProgress, heldTarget);
    game::Set(save, gv::rewardTarget, heldTarget);
    game::Set(save, gv::rewardProgress, heldProgress);
}

}  // namespace reward_progress
