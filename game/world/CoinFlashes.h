#pragma once
// The short-lived coins that only show: o_FlashyCoin, the flash a taken coin
// leaves, and o_RewardCoin, the coin of the reward screen, which books one
// held coin as it appears. Both blink every 0.04 s, rise and go at 0.35 s.

class CInstance;

void kwl_Object_o_FlashyCoin_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashyCoin_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashyCoin_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardCoin_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardCoin_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardCoin_PreCreate_0(CInstance* self, CInstance* other);
