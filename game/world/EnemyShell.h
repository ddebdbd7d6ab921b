#pragma once
// The shells beaten enemies leave (o_EnemyShell, o_EnemyShell2,
// o_FlyEnemyShell, o_FlyEnemyShell2): flung up at 100 px/s, pulled down at
// 500 px/s per second, drifting sideways and spinning that way, and gone
// once more than 10 px below the view. They take no part in the scroll.

class CInstance;

void kwl_Object_o_EnemyShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EnemyShell_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EnemyShell_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_EnemyShell2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EnemyShell2_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EnemyShell2_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell2_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlyEnemyShell2_PreCreate_0(CInstance* self, CInstance* other);
