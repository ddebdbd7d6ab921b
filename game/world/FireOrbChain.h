#pragma once
// o_FireOrbChain, the row of fire orbs a fire platform turns around its
// middle like the hand of a clock: orb i stands 12 (i + 1) px from the
// pivot on the chain's ray; the innermost is harmless, the outermost lights
// its surroundings. A chain asked for fewer than one orb gets one.

class CInstance;

void kwl_Object_o_FireOrbChain_Create_0(CInstance* self, CInstance* other);
// Destroys the orbs, innermost first.
void kwl_Object_o_FireOrbChain_Destroy_0(CInstance* self, CInstance* other);
// Turns the ray and places the orbs on it.
void kwl_Object_o_FireOrbChain_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_FireOrbChain_PreCreate_0(CInstance* self, CInstance* other);
