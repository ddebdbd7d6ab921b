/*
 * Gives o_GlobalVars its start values in its create event. Its pre-create only runs the parent's
 * handler.
 */
#include "game/foundation/GlobalVars.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)

namespace {

// Used for both flash coordinates. The game room's run reset writes the same -100000 again, so the
// two must be changed together.
constexpr double kNoFlash = -100000;  // so far away that it lights nothing

}  // namespace

void kwl_Object_o_GlobalVars_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // firstPlay starts at 1. The character select room sets it to 0.
    game::Set(self, gv::firstPlay, 1);
    game::Set(self, gv::currCoins, 0);
    game::Set(self, gv::startScrollingOnContinue, 0);
    game::Set(self, gv::coinContinued, 0);
    game::Set(self, gv::videoContinued, 0);
    game::Set(self, gv::coinModifier, 1);
    game::Set(self, gv::scrollSpeedModifier, 1);
    game::Set(self, gv::macroRewardTargetRoom, rm::game);
    game::Set(self, gv::selectedLevelIndex, 0);
    game::Set(self, gv::isEndless, 0);
    game::Set(self, gv::freeBossContinue, 0);
    game::Set(self, gv::countinueCount, 0);
    game::Set(self, gv::levelMaxDist, 0);
    game::Set(self, gv::leaderboardID, "");
    game::Set(self, gv::lostGame, 0);
    game::Set(self, gv::toShowHallOFFameMessage, 0);
    game::Set(self, gv::flashPosX, kNoFlash);
    game::Set(self, gv::flashPosY, kNoFlash);
    // A fraction, not a percentage. The run reset in the game room puts back the same 0.2.
    game::Set(self, gv::continueCostPercentage, 0.2);
}

void kwl_Object_o_GlobalVars_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
