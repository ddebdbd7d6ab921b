/*
 * Holds the two room scripts: one passes its first argument to room_goto, and the other runs
 * instance_destroy on each instance that each argument names, one argument at a time.
 */
#include "game/foundation/RoomUtility.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScriptArrays.h"
#include "runner/object/InstanceTargets.h"

GAME_BUILTIN(room_goto)
GAME_BUILTIN(instance_destroy)

RValue& kwl_Script_to_room(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::Call(bi::room_goto, self, other, {game::Arg(argc, args, 0)});
    return game::Return(result, 0);
}

RValue& kwl_Script_destroy_self(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    for (int i = 0; i < argc; ++i) {
        // with (argument[i]) instance_destroy();
        WithIterator with{};
        // The loop body runs only when Begin answers more than zero, so a target that matches no
        // instance destroys nothing.
        if (WithIterator_Begin(&with, &self, &other, game::Arg(argc, args, i).Int()) > 0) {
            do {
                game::Call(bi::instance_destroy, self, other);
            } while (WithIterator_Next(&with, &self));
        }
        // End runs for every argument, matched or not, before the next target begins.
        WithIterator_End(&with, &self, &other);
    }
    return game::Return(result, 0);
}
