#pragma once
// The coin pop-up over the player and the booking of collected coins: a
// coin (user event 0) or a falling coin worth two (user event 1) goes into
// the run's total and the saved purse, and the count pops up for a second
// of game time.

class CInstance;

void kwl_Object_o_PlayerCoinCounter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerCoinCounter_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerCoinCounter_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerCoinCounter_Other_11(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerCoinCounter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayerCoinCounter_PreCreate_0(CInstance* self, CInstance* other);
