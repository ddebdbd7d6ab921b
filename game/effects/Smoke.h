#pragma once
// Smoke puffs, `o_DashSmokeParticles`: each drifts, spins and fades in
// about half a second of real time (they keep going while the game is
// paused), growing from 0.75 to full size as it fades; and the two
// scripts that blow them out in rings.

#include "runner/core/Value.h"

class CInstance;

// (x, y [, count [, depth [, colour]]]) two rings of `count` puffs (7),
// a fast one and a slow one, at depth -1 unless given; the colour tints
// both rings, otherwise the slow ring is pale grey. 0.
RValue& kwl_Script_spawn_smoke(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (x, y) two slow, grey puffs that stay where they are made (a tile
// breaking). 0.
RValue& kwl_Script_spawn_small_smoke(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_DashSmokeParticles_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DashSmokeParticles_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DashSmokeParticles_PreCreate_0(CInstance* self, CInstance* other);
