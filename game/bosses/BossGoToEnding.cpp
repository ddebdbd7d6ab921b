/*
 * Waits before ending the level, counting dt2 each step. Once more than 1.5 s has passed, the
 * final boss moves the saved progress on, updates achievements and goes to the ending room. Any
 * other boss finishes the level and deactivates this instance, which stops its later steps.
 */
#include "game/bosses/BossGoToEnding.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kEndingWait = 1.5;
constexpr int kBeatFinalBossAchievements = 2;

void ReachEnding(CInstance* self, CInstance* other)
{
    // Progress moves on only when both objects exist and the selected level equals the saved
    // progress. For example, level 4 with progress 4 gives 5, while level 2 with progress 4 leaves
    // it unchanged.
    if (game::Exists(self, self, obj::o_GlobalVars) && game::Exists(self, self, obj::o_SaveData)) {
        const game::Value progress = game::GetOf(obj::o_SaveData, gv::levelProgress);
        if (game::Equal(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex), progress))
            game::SetOf(obj::o_SaveData, gv::levelProgress, progress.Real() + 1);
    }
    game::CallScript(scr::update_achievements, self, other, {kBeatFinalBossAchievements});
    game::Call(bi::room_goto, self, other, {rm::ending});
}

}  // namespace

void kwl_Object_o_BossGoToEnding_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_BossGoToEnding_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The test is strictly greater than, so exactly 1.5 s still waits one more step.
    if (!game::Greater(elapsed, kEndingWait))
        return;
    if (boss::IsFinalBoss()) {
        ReachEnding(self, other);
        return;
    }
    game::CallScript(scr::finish_level, self, other);
    // Deactivating stops further steps, so finish_level is not called again.
    game::Call(bi::instance_deactivate_object, self, other, {game::Get(self, bv::id)});
}

void kwl_Object_o_BossGoToEnding_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
