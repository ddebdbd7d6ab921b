/*
 * Gives each reserved object index a pre-create event that only runs the inherited handler, so
 * during pre-create each behaves as its parent. The twelve handlers are identical and differ only
 * in the object index their names link them to. A further reserved index needs another copy here
 * and its declaration in the header.
 */
#include "game/foundation/ReservedObjects.h"

#include "game/GameApi.h"

// The only builtin that any handler here calls.
GAME_BUILTIN(event_inherited)

void kwl_Object___reserved_object_21_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // self and other are passed on unchanged, so the parent's handler runs on the same instance.
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_26_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_202_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_204_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_205_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_236_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_237_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_238_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_239_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_240_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_241_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object___reserved_object_242_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
