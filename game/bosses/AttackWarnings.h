#pragma once
// The warnings before the boss shows itself: rumble and smoke rising from
// where it will come. The first one precedes the entrance; the bottom
// warnings (centre, left, right) precede a straight charge and clear the
// platforms out of its path half a second before they end; the side
// warnings precede a side charge and announce it with a delayed roar.
// Each makes a pair of smoke bursts every 0.2 s of game time and restarts
// its rumble with each pair.

class CInstance;

void kwl_Object_o_BossFirstEntrance01_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstEntrance01_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossFirstEntrance01_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossBottomAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomAppearance_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomAppearance_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomCenterAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomCenterAppearance_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomCenterAppearance_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomLeftAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomLeftAppearance_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomLeftAppearance_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomRightAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomRightAppearance_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomRightAppearance_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossSideAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSideAppearance_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSideAppearance_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossRightAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossRightAppearance_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossLeftAppearance_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossLeftAppearance_PreCreate_0(CInstance* self, CInstance* other);
