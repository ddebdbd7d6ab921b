/*
 * Create runs the inherited Create and then sets the idle and pressed sprites. Each Step runs
 * `kwl_Script_action_inherited` first, and once `mIsTriggered` is true it makes one
 * `o_TransitionOut` whose target room is the character selection.
 */
#include "game/screens/PlayButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)

void kwl_Object_o_PlayButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_060);
    game::Set(self, gv::mDownSprite, spr::spr_061);
}

void kwl_Object_o_PlayButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_action_inherited, self, other);
    // A transition already on its way keeps its target.
    if (!game::Get(self, gv::mIsTriggered).Bool() ||
        game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool())
        return;
    // The position is unused because the transition draws across the GUI. The target is set
    // straight after creation, so the transition's next Begin Step can start the wipe.
    const game::Value out = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    game::SetOf(out.Int(), gv::mTargetRoom, rm::charselect);
}

void kwl_Object_o_PlayButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
