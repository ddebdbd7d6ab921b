/*
 * Turns the game's tween script calls into tween store requests: each script reads its arguments
 * by position, resolves a target through TargetId and passes a definition or a callback to the
 * store. TweenFire makes sure the shared tweener exists first, since its begin step is what
 * advances tweens. The extension's start and end scripts both clear the store.
 */
#include "game/tween/TweenScripts.h"

#include "game/GameApi.h"
#include "game/tween/TweenArgs.h"
#include "game/tween/TweenStore.h"
#include "game/tween/obj_SharedTweener.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"

namespace {

// The instance id a target names: an id stays as it is (a gone instance
// ends its tween at the next step), self, other and object indexes give
// their first live instance; -4 when nothing is named.
int32_t TargetId(const RValue* value, CInstance* self, CInstance* other)
{
    // An undefined argument names nothing; any number at or above the instance-id base is passed
    // on as it stands, with no check that the instance exists.
    const int32_t target = Value_Kind(value) == VALUE_UNDEFINED ? TARGET_NOONE : Value_ToInt32(value);
    if (target >= TARGET_INSTANCE_ID_BASE)
        return target;
    // Smaller values go through the iterator, which resolves self, other or an object index;
    // instances that are not live are skipped.
    CInstanceIterator it;
    it.Begin(target, self, other, false);
    for (; it.Current() != nullptr; it.Next())
        if (it.Current()->IsLive())
            return it.Current()->id;
    return TARGET_NOONE;
}

}  // namespace

RValue& kwl_Script_TweenFire(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    SharedTweener_Ensure();
    TweenDefinition definition;
    definition.target = TargetId(TweenArg(argc, args, 0), self, other);
    definition.property = TweenArgInt(argc, args, 1);
    definition.ease = TweenArgInt(argc, args, 2);
    definition.mode = TweenArgInt(argc, args, 3);
    // Any value above 0.5 counts as seconds, so 1 gives seconds and 0 gives steps.
    definition.seconds = TweenArgReal(argc, args, 4) > 0.5;
    definition.delay = TweenArgReal(argc, args, 5);
    definition.duration = TweenArgReal(argc, args, 6);
    definition.start = TweenArgReal(argc, args, 7);
    definition.destination = TweenArgReal(argc, args, 8);
    return TweenResultReal(result, TweenStore_Fire(definition));
}

RValue& kwl_Script_TweenAddCallback(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args)
{
    GAME_ROUTINE();
    constexpr int kFirstArgument = 4;
    RValue values[TWEEN_CALLBACK_MAX_ARGS];
    int32_t count = 0;
    // Arguments from the fifth on are copied, at most 13 of them.
    for (int i = kFirstArgument; i < argc && count < TWEEN_CALLBACK_MAX_ARGS; ++i)
        values[count++] = *TweenArg(argc, args, i);
    TweenStore_AddCallback(TweenArgInt(argc, args, 0), TweenArgInt(argc, args, 1),
                           TargetId(TweenArg(argc, args, 2), self, other), TweenArgInt(argc, args, 3), count,
                           values);
    // The local copies are released whether or not the store kept the callback.
    for (int32_t i = 0; i < count; ++i)
        Value_Release(&values[i]);
    return TweenResultReal(result, 0.0);
}

RValue& TKLN_Ext_Init(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    TweenStore_Clear();
    return TweenResultReal(result, 0.0);
}

RValue& TKLN_Ext_Final(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    TweenStore_Clear();
    return TweenResultReal(result, 0.0);
}
