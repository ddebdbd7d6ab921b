#pragma once
// The sprite explosions: `o_ExplodeFx` (a tile, orb or coin bursting,
// mirrored at random, gone at its animation's end), `o_MassiveExplodeFx`
// (a boss shell breaking: hit-stop, shake, the shells' flash and a bang)
// and `o_BigExplosionFx` (an enemy's end, shown a tenth of a second of
// real time). None draws while the share picture is being captured but
// the massive one, which draws as the engine does.

class CInstance;

void kwl_Object_o_ExplodeFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ExplodeFx_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_ExplodeFx_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ExplodeFx_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_MassiveExplodeFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MassiveExplodeFx_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_MassiveExplodeFx_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BigExplosionFx_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BigExplosionFx_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BigExplosionFx_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BigExplosionFx_PreCreate_0(CInstance* self, CInstance* other);
