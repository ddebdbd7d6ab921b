/*
 * Thin wrappers the score-screen objects call instead of running the tween scripts and script
 * lookups themselves. Tween passes its arguments in the order TweenFire takes them, with the mode
 * fixed to played once and the timing to seconds. WhenFinished attaches a finished callback to a
 * tween that Tween returned, optionally passing an argument. Number runs a script by index and
 * reads its result as a real, and IdOf reads the instance's id builtin.
 */
#include "game/scores/ScoresSupport.h"

#include "game/GameAssets.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(id)

namespace scores {

game::Value Tween(CInstance* self, CInstance* other, const game::Value& target, int32_t setter, int32_t ease,
                  double delay, double duration, const game::Value& start, const game::Value& destination)
{
    return game::Run(kwl_Script_TweenFire, self, other,
                     {target, setter, ease, kTweenOnce, kInSeconds, delay, duration, start, destination});
}

void WhenFinished(CInstance* self, CInstance* other, const game::Value& tween, const game::Value& target,
                  int32_t script)
{
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kTweenFinished, target, script});
}

void WhenFinished(CInstance* self, CInstance* other, const game::Value& tween, const game::Value& target,
                  int32_t script, const game::Value& argument)
{
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kTweenFinished, target, script, argument});
}

double Number(CInstance* self, CInstance* other, int32_t script)
{
    return game::CallScript(script, self, other).Real();
}

game::Value IdOf(CInstance* instance)
{
    return game::Get(instance, bv::id);
}

}  // namespace scores
