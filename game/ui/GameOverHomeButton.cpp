/*
 * Gives a menu element the idle sprite spr_114 and selected sprite spr_115 after the inherited
 * create, and starts it on the idle one.
 */
#include "game/ui/GameOverHomeButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(sprite_index)

void kwl_Object_o_GameOverHomeButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_114);
    game::Set(self, gv::mSelectedSprite, spr::spr_115);
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
}

void kwl_Object_o_GameOverHomeButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
