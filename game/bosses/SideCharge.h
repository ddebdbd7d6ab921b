#pragma once
// The side charges: the boss enters at the left or right edge at the side
// charge height and crosses at 0.45 times its attack speed while its
// upward speed grows, so its path bends up; the level scrolls at a quarter
// of its speed while a side charge exists.

class CInstance;

void kwl_Object_o_BossChargeSide_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSide_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSide_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSide_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSideRight_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSideRight_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSideLeft_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeSideLeft_PreCreate_0(CInstance* self, CInstance* other);
