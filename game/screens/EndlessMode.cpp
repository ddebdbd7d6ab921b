/*
 * Answers two endless-mode queries from shared objects: the selection flag held on o_GlobalVars,
 * and whether the save's level progress has reached the threshold.
 */
#include "game/screens/EndlessMode.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

namespace {

constexpr double kLevelsBeforeEndless = 14;

}  // namespace

RValue& kwl_Script_is_endless(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, game::GetOf(obj::o_GlobalVars, gv::isEndless));
}

RValue& kwl_Script_is_endless_ready(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const game::Value progress = game::GetOf(obj::o_SaveData, gv::levelProgress);
    // Because this is !Less, a progress of exactly 14 already counts as ready.
    return game::Return(result, !game::Less(progress, kLevelsBeforeEndless));
}
