/*
 * Gives the wall, both slopes and the serialisable object a pre-create that only runs the
 * inherited pre-create, so each takes its parent's setup unchanged and adds no behaviour of its
 * own.
 */
#include "game/world/Terrain.h"

#include "game/GameApi.h"

GAME_BUILTIN(event_inherited)

void kwl_Object_o_Wall_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SlopeR_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SlopeL_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_SerializableObject_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
