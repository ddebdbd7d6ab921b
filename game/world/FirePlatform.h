#pragma once
// o_FirePlatform: a row of three fire centre tiles between its end tiles,
// carrying an orb chain fastened at the middle of the row; the chain and
// the row go with the platform.

class CInstance;

void kwl_Object_o_FirePlatform_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FirePlatform_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_FirePlatform_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FirePlatform_PreCreate_0(CInstance* self, CInstance* other);
