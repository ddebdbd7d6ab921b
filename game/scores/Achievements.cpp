/*
 * The achievement and leaderboard hooks return fixed results. update_achievements is the only hook
 * with logic, and it stops at the availability gate before it touches o_HighscoreManager.
 * get_overall_score reads every o_GameLogic through With.
 */
#include "game/scores/Achievements.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(round)

namespace {

// Points added to the score for each destroyed boss shell.
constexpr double kPointsPerShell = 100;

enum AchievementEvent { kEnemyDefeated = 0, kRowBroken = 1 };

}  // namespace

RValue& kwl_Script_is_highscore_available(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, false);
}

RValue& kwl_Script_is_achievement_available(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, false);
}

RValue& kwl_Script_update_achievements(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The result is set to 0 first, so the early return also yields 0.
    game::Return(result, 0);
    if (!game::Run(kwl_Script_is_achievement_available, self, other).Bool())
        return result;
    // Behind the gate only the row of defeats is kept; no achievement is
    // granted by any kind.
    CInstance* manager = self;
    CInstance* caller = other;
    const int kind = game::Arg(argc, args, 0).Int();
    game::With(obj::o_HighscoreManager, manager, caller, [&](CInstance* instance, CInstance*) {
        // Kind 0 adds one to the count and kind 1 resets it; any other kind leaves it unchanged.
        if (kind == kEnemyDefeated)
            game::Set(instance, gv::mConsecutiveEnemyCount, game::Get(instance, gv::mConsecutiveEnemyCount).Real() + 1);
        else if (kind == kRowBroken)
            game::Set(instance, gv::mConsecutiveEnemyCount, 0);
    });
    return result;
}

RValue& kwl_Script_show_leaderboards(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, 0);
}

RValue& kwl_Script_get_overall_score(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    double score = 0;
    CInstance* caller = self;
    CInstance* callerOther = other;
    // With several controllers the last one's score counts.
    game::With(obj::o_GameLogic, caller, callerOther, [&](CInstance* logic, CInstance*) {
        // A score of 1234.4 with three shells gives 1534.4, which rounds to 1534.
        score = game::Get(logic, gv::playerScore).Real() +
                game::Get(logic, gv::destroyedBossShells).Real() * kPointsPerShell;
    });
    return game::Return(result, game::Call(bi::round, self, other, {score}));
}
