#pragma once
// The flying enemies under o_BaseFlyEnemy: o_FlyEnemy bobs on its row;
// o_FlyEnemy2 also sways 25 px either way, tilts up to 24 degrees and is
// touched through its own o_FlyEnemy2Hitbox. Both ride the scroll through
// `mActualY`, die when stomped (user event 0, with a coin, leaving an
// o_FlyEnemyPos on their row) and are crushed by the ceiling spikes.

class CInstance;

void kwl_Object_o_BaseFlyEnemy_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseFlyEnemy_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseFlyEnemy_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FlyEnemy_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FlyEnemy2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FlyEnemy2Hitbox_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemy2Hitbox_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FlyEnemyPos_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyPos_PreCreate_0(CInstance* self, CInstance* other);
