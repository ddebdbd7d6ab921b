#pragma once
// `o_DamagePause`: the hit-stop after a broken shell. Its mere existence
// holds the boss's attacks still; it lasts 0.2 s of game time, so it does
// not run out while the game is paused or slowed to nothing.

#include "runner/core/CodeLink.h"

void kwl_Object_o_DamagePause_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DamagePause_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DamagePause_PreCreate_0(CInstance* self, CInstance* other);
