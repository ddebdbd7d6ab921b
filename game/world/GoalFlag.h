#pragma once
// o_Flag, the goal of a story level: it rides on the platform it was placed
// on, and the first touch of a live player wins the level, setting off the
// level finish 2.75 s later.

class CInstance;

void kwl_Object_o_Flag_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Flag_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_Flag_Collision_o_Player(CInstance* self, CInstance* other);
void kwl_Object_o_Flag_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Flag_PreCreate_0(CInstance* self, CInstance* other);
