#pragma once
// The score and achievement glue the play code calls: the overall score of
// a run, and the leaderboard and achievement hooks, which this build keeps
// switched off on every system (no score is posted, nothing is granted).

#include "runner/core/CodeLink.h"

// False on every system: the game-over screen offers no leaderboard.
RValue& kwl_Script_is_highscore_available(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// False on every system: the achievement hook does nothing.
RValue& kwl_Script_is_achievement_available(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// (event kind 0-4): 0; nothing while achievements are unavailable.
RValue& kwl_Script_update_achievements(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// 0; there is no leaderboard screen to open.
RValue& kwl_Script_show_leaderboards(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The run's score plus 100 for every boss shell destroyed, rounded; 0
// without a run controller.
RValue& kwl_Script_get_overall_score(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
