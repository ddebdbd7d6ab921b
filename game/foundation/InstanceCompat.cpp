/*
 * Supplies the older single-call instance creation on top of instance_create_depth, a script form
 * of event_inherited, and the start values of the older action globals. Creation depends on the
 * depth table built by the object depth scripts, so those scripts must have run before the first
 * instance_create.
 */
#include "game/foundation/InstanceCompat.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/ObjectDepth.h"
#include "game/foundation/ScriptArrays.h"

GAME_BUILTIN(instance_create_depth)
GAME_BUILTIN(event_inherited)

RValue& kwl_Script_instance_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value object = game::Arg(argc, args, 2);
    // The depth comes from __objectID2Depth. An object the table does not cover is created at
    // depth 0.
    const game::Value depth = game::Run(kwl_Script_object_get_depth, self, other, {object});
    return game::Return(result, game::Call(bi::instance_create_depth, self, other,
                                           {game::Arg(argc, args, 0), game::Arg(argc, args, 1), depth, object}));
}

RValue& kwl_Script_action_inherited(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    return game::Return(result, 0);
}

RValue& kwl_Script___init_action(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // -1 stands for no particle system. The emitter and type lists start empty.
    game::SetGlobal(gv::__part_syst, -1);
    game::SetGlobal(gv::__part_emit, foundation::NumberArray({}));
    game::SetGlobal(gv::__argument_relative, 0);
    game::SetGlobal(gv::__part_type, foundation::NumberArray({}));
    return game::Return(result, 0);
}
