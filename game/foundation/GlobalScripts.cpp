/*
 * Each numbered global script only runs one initialisation script, passing on the same self and
 * other.
 */
#include "game/foundation/GlobalScripts.h"

#include "game/GameApi.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ObjectDepth.h"

void kwl_GlobalScript_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script___global_object_depths, self, other);
}

void kwl_GlobalScript_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script___init_global, self, other);
}

void kwl_GlobalScript_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script___init_action, self, other);
}
