/*
 * Answers three queries from shared objects: o_GlobalVars.isEndless returned as stored, whether
 * o_SaveData.levelProgress is at least 14, and whether o_SaveData.beatenBossCharacters holds any
 * entry.
 */
#include "game/screens/LevelProgress.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(ds_list_size)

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
    // Progress 14 gives true and 13 gives false.
    return game::Return(result, !game::Less(game::GetOf(obj::o_SaveData, gv::levelProgress), kLevelsBeforeEndless));
}

RValue& kwl_Script_has_beaten_boss(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const game::Value list = game::GetOf(obj::o_SaveData, gv::beatenBossCharacters);
    // True when the list has at least one entry.
    return game::Return(result, game::Call(bi::ds_list_size, self, other, {list}).Real() > 0);
}
