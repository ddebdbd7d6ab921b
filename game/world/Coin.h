#pragma once
// o_Coin, the coin of a run: it rides the scroll, pulses a glow halo, bursts
// against the ceiling spikes and is taken when the player touches it.

class CInstance;

void kwl_Object_o_Coin_Create_0(CInstance* self, CInstance* other);
// The halo's scale flips between 1 and 0.9 about six times a second.
void kwl_Object_o_Coin_Alarm_0(CInstance* self, CInstance* other);
void kwl_Object_o_Coin_Step_0(CInstance* self, CInstance* other);
// The pick-up.
void kwl_Object_o_Coin_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_Coin_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Coin_PreCreate_0(CInstance* self, CInstance* other);
