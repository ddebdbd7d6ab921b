#pragma once
// The straight charges: the boss rises from the bottom of the play area
// (centre, left or right) at its attack speed, swaying 8 pixels to either
// side, until it has left the play area.

class CInstance;

void kwl_Object_o_BossChargeStraight_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraight_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraight_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraightLeft_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraightLeft_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraightRight_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossChargeStraightRight_PreCreate_0(CInstance* self, CInstance* other);
