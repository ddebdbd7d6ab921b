#pragma once
// o_RewardsMsg: the reward screen's thank-you line ("ads_thank"), raised
// and outlined; it rises from below the screen and leaves with the bar.

class CInstance;

void kwl_Object_o_RewardsMsg_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardsMsg_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardsMsg_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardsMsg_PreCreate_0(CInstance* self, CInstance* other);
