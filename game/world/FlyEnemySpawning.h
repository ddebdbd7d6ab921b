#pragma once
// Places a plain flying enemy on a spawn row, away from an x to avoid.

class CInstance;
struct RValue;

// (spawnY, avoidX): one o_FlyEnemy 12 px below spawnY, within 71 px of the
// view's middle and more than 35 px from avoidX. Answers 0.
RValue& kwl_Script_do_flyenemy_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
