#pragma once
// `o_BossPlatformSpawner`: platforms, coins and (on the final boss) bullet
// spawners during the boss fight. A platform comes every 55.11 pixels of
// scroll, placed in the band of the layout state in force (0 to 6); the
// attacks request the layout that keeps the boss's path clear, and a
// layout other than the full band (6) falls back to it after a little over
// 3 s of game time.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossPlatformSpawner_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPlatformSpawner_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPlatformSpawner_PreCreate_0(CInstance* self, CInstance* other);
