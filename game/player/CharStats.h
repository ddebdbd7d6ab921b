#pragma once
// The perks of the current character, turned into the player's movement
// values and the level's factors.

class CInstance;
struct RValue;

// Runs on a new player: reads its `mModifier` bits, sets the values each
// perk changes and logs one line per perk that takes effect.
RValue& kwl_Script_char_stats_adjustments(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
