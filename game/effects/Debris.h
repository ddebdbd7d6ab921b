#pragma once
// Broken pieces with drop shadows: `o_Debris` spins, falls, bounces off
// the platform tiles and shatters into two `o_SmallDebris` at its second
// landing; `o_SmallDebris` falls and fades without bouncing. Both go once
// they are 20 pixels below the view's height, and stand still while the
// game is paused.

class CInstance;

void kwl_Object_o_Debris_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Debris_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Debris_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_SmallDebris_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SmallDebris_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_SmallDebris_PreCreate_0(CInstance* self, CInstance* other);
