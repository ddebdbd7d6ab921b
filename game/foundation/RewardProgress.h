#pragma once
// The reward counter kept in the save data (`rewardProgress` in data07,
// `rewardTarget` in data08): every visit to the reward screen counts one;
// reaching the requirement pays a present of coins and raises the
// requirement to 5, then by 5 each time.

#include "runner/core/CodeLink.h"

// The current requirement.
RValue& kwl_Script_get_reward_requirement(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
// Counts one visit; at the requirement the progress starts again from 0
// and the requirement grows.
RValue& kwl_Script_increment_reward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (amount): opens the present and bursts it into that many reward coins,
// one every 0.04 s of game time.
RValue& kwl_Script_give_reward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Sends every reward bar on its way out without a present.
RValue& kwl_Script_no_reward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

namespace reward_progress {

// The largest requirement a save may hold: far beyond any number of visits
// a player makes, small enough that the bar's count stays readable.
constexpr double kMaxRequirement = 100000;

// Holds the loaded counter of the save holder to what the rules can
// produce: a whole requirement from 1 to kMaxRequirement and a whole
// progress below it. A value outside is logged and replaced.
void HoldToRange(CInstance* save);

}  // namespace reward_progress
