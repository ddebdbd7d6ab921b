#pragma once
// Puts at most one walking enemy on a platform the generator hands over,
// steering the spawner's `mEnemySpawnChance` so that enemies come evenly.

class CInstance;
struct RValue;

// (platform [, object]): from the spawner's third platform on, a roll of at
// most the chance (within 0.00002) puts the object (o_Enemy by default)
// somewhere on the platform and lowers the chance by 0.05; a miss raises it
// by 0.05; the chance kept is held within 0 to 0.25. Answers 0.
RValue& kwl_Script_do_enemy_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
