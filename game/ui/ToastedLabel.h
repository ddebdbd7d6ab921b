#pragma once
// The game-over title: seven letters that bounce in 0.04 s apart from 1 s
// on and then rise together from 135 to 85; the letters go with it.

class CInstance;

void kwl_Object_o_ToastedLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ToastedLabel_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_ToastedLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ToastedLabel_PreCreate_0(CInstance* self, CInstance* other);
