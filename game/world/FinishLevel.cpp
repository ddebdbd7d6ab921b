/*
 * Finishes a cleared level in three steps. It runs the achievement update with check 2 and creates
 * the out-transition. It points that transition at the hall of fame when the global flag asks for
 * it (clearing the flag), otherwise at level select. It then moves the saved progress on. It
 * always answers 0.
 */
#include "game/world/FinishLevel.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

namespace {

constexpr double kLevelClearCheck = 2;

}  // namespace

RValue& kwl_Script_finish_level(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::CallScript(scr::update_achievements, self, other, {kLevelClearCheck});
    // The new transition's instance id, kept so its target room can be set.
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    if (game::GetOf(obj::o_GlobalVars, gv::toShowHallOFFameMessage).Bool()) {
        game::SetOf(obj::o_GlobalVars, gv::toShowHallOFFameMessage, false);
        game::SetOf(transition, gv::mTargetRoom, rm::halloffame);
    } else {
        game::SetOf(transition, gv::mTargetRoom, rm::levelselect);
    }
    // Only the furthest open level moves the progress on; the final boss
    // raises it on its own way to the ending.
    const game::Value progress = game::GetOf(obj::o_SaveData, gv::levelProgress);
    // Progress rises by one only when the selected index equals it, e.g. level 4 finished with
    // progress 4 gives 5.
    if (game::Equal(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex), progress) &&
        !game::Global(gv::isFinalBoss).Bool())
        game::SetOf(obj::o_SaveData, gv::levelProgress, progress.Real() + 1);
    return game::Return(result, 0);
}
