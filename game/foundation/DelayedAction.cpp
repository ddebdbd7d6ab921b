/*
 * Runs a script after a span of game time. A maker script creates an o_DelayObj through
 * instance_create and stores the delay, the script number and its arguments on it. The delay
 * object's step adds the global dt each frame until the stored duration is reached, then calls the
 * script with three or four of the stored arguments, or with none, and destroys itself in that
 * same step. Because it counts dt and not real time, a pause or stopped time holds the action
 * back, and the delay is in the same seconds as dt.
 */
#include "game/foundation/DelayedAction.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_destroy)

namespace {

// The value meaning no script in mOnFinishCallback. Create also stores it in mParams, and that
// non-array makes the step run nothing.
constexpr double kNoCallback = -4;

// Makes the delay object that runs `script` with `params` after `delay`.
void MakeDelayObject(CInstance* self, CInstance* other, const game::Value& delay, int script,
                     std::initializer_list<game::Value> params)
{
    const game::Value id = game::CallScript(scr::instance_create, self, other, {0, 0, obj::o_DelayObj});
    // If the creation gave no live instance, nothing is delayed and the arguments are dropped.
    CInstance* delayObject = Instance_FindById(id.Int());
    if (delayObject == nullptr)
        return;
    game::Set(delayObject, gv::mDuration, delay);
    game::Set(delayObject, gv::mOnFinishCallback, script);
    int32_t index = 0;
    for (const game::Value& param : params)
        game::Set(delayObject, gv::mParams, param, index++);
}

}  // namespace

void kwl_Object_o_DelayObj_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    // Duration 1 stands only until the maker overwrites it right after creation. Left unset, the
    // object waits one second of dt.
    game::Set(self, gv::mDuration, 1);
    game::Set(self, gv::mOnFinishCallback, kNoCallback);
    game::Set(self, gv::mParams, kNoCallback);
}

void kwl_Object_o_DelayObj_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // A duration of 0 or below fires on the first step even while dt is 0, because 0 is not less
    // than 0.
    if (game::Less(elapsed, game::Get(self, gv::mDuration)))
        return;
    const game::Value callback = game::Get(self, gv::mOnFinishCallback);
    if (!game::Equal(callback, kNoCallback)) {
        const game::Value params = game::Get(self, gv::mParams);
        // Anything but an array of three or four runs nothing.
        const double count = params.Kind() == VALUE_ARRAY ? game::Call(bi::array_length_1d, self, other, {params}).Real() : 0;
        const auto param = [&](int32_t i) { return game::Get(self, gv::mParams, i); };
        if (game::Equal(count, 3))
            game::CallScript(callback.Int(), self, other, {param(0), param(1), param(2)});
        else if (game::Equal(count, 4))
            game::CallScript(callback.Int(), self, other, {param(0), param(1), param(2), param(3)});
    }
    // The instance is destroyed whether or not a script ran, so each delay object fires at most
    // once.
    game::Call(bi::instance_destroy, self, other);
}

RValue& kwl_Script_instance_create_delayed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    MakeDelayObject(self, other, game::Arg(argc, args, 3), scr::instance_create,
                    {game::Arg(argc, args, 0), game::Arg(argc, args, 1), game::Arg(argc, args, 2)});
    return result;
}

RValue& kwl_Script_play_audio_delayed(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    MakeDelayObject(self, other, game::Arg(argc, args, 4), scr::play_audio,
                    {game::Arg(argc, args, 0), game::Arg(argc, args, 1), game::Arg(argc, args, 2),
                     game::Arg(argc, args, 3)});
    return result;
}

void kwl_Object_o_DelayObj_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
