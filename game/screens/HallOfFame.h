#pragma once
// The hall of fame: its caption bounces in after 1 s with two sounds and a
// white flash, flickers, and after 4 s of game time the game goes back to
// the splash after the final boss, else to the level map.

class CInstance;

void kwl_Object_o_HallOfFameLogic_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HallOfFameLogic_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HallOfFameLogic_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_HallOfFameLogic_PreCreate_0(CInstance* self, CInstance* other);
