#pragma once
// The game's three global scripts, run once in this order while the game
// is prepared, before the first room: the object depth table, the draw
// defaults, the action globals.

class CInstance;

void kwl_GlobalScript_0(CInstance* self, CInstance* other);
void kwl_GlobalScript_1(CInstance* self, CInstance* other);
void kwl_GlobalScript_2(CInstance* self, CInstance* other);
