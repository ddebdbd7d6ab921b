/*
 * Counts the hit-stop's duration down by the step's game time and destroys the instance once none
 * is left. Other routines only test whether one exists.
 */
#include "game/bosses/DamagePause.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)

namespace {

constexpr double kHitStop = 0.2;

}  // namespace

void kwl_Object_o_DamagePause_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDuration, kHitStop);
}

void kwl_Object_o_DamagePause_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double left = game::Get(self, gv::mDuration).Real() - game::Global(gv::dt).Real();
    game::Set(self, gv::mDuration, left);
    // The pause also ends when the duration lands exactly on 0, not only below it.
    if (!game::Greater(left, 0))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_DamagePause_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
