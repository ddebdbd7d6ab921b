#pragma once
// Places a swaying flying enemy on a spawn row.

class CInstance;
struct RValue;

// (spawnY): one o_FlyEnemy2 12 px below spawnY, within 46 px of the view's
// middle. Answers 0.
RValue& kwl_Script_do_flyenemy_spawning2(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args);
