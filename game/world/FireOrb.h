#pragma once
// o_FireOrb, one orb of a chain: it spins on its own axis over a glow, hurts
// the player unless the chain marked it harmless, and leaves an explosion
// when it goes. Its chain places it.

class CInstance;

void kwl_Object_o_FireOrb_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireOrb_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireOrb_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireOrb_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_FireOrb_PreCreate_0(CInstance* self, CInstance* other);
