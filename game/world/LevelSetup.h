#pragma once
// What the generator needs before its first run, per level: the scroll
// factor, the distances at which the difficulty stage advances (the last is
// the level's length), the spike chances of endless mode and the final
// level, the boss that ends the level and the level's generator script.
// Levels as `selectedLevelIndex` numbers them; -1 is endless mode, and any
// number outside -1..25 plays the final level.

class CInstance;
struct RValue;

// (level) with the spawner as self; answers 0.
RValue& kwl_Script_platform_spawner_var_setup(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
// The current level's length in metres.
RValue& kwl_Script_get_max_distance(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
