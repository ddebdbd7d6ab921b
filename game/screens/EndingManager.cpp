/*
 * Polls in Step until the coin shower has ended or the timeout has passed, counting game time from
 * its own creation in mElapsed. It then plays the closing music, schedules o_WhiteScreenOut 3 s
 * later and sets mState to kDone, which turns every later step into an early return.
 */
#include "game/screens/EndingManager.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)

namespace {

constexpr int kWaiting = 0;
constexpr int kDone = 1;
constexpr int kClosingMusic = 28;
constexpr double kWhiteAfter = 3;

bool ShowerOver(CInstance* self, CInstance* other)
{
    return !game::Call(bi::instance_exists, self, other, {obj::o_FallingCoinSpawner}).Bool() &&
           !game::Call(bi::instance_exists, self, other, {obj::o_FallingCoin}).Bool();
}

}  // namespace

void kwl_Object_o_EndingManager_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mState, kWaiting);
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_EndingManager_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Equal(game::Get(self, gv::mState), kWaiting))
        return;
    const double waited = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, waited);
    // Either condition ends the wait: if the shower is over at 9 s the music starts then, and if a
    // coin is still falling at 20 s the ending goes on anyway.
    if (!ShowerOver(self, other) && waited < ending_manager::kShowerTimeout)
        return;
    game::CallScript(scr::play_music, self, other, {kClosingMusic});
    game::Run(kwl_Script_instance_create_delayed, self, other, {0, 0, obj::o_WhiteScreenOut, kWhiteAfter});
    game::Set(self, gv::mState, kDone);
}

void kwl_Object_o_EndingManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
