#pragma once
// The intro's scenery: the background drawn through its shader with the
// frame's texture rectangle and the elapsed time, the rumble loop, the
// flickering tunnel gradient, the debris of the broken tiles, and the
// layout pieces that only carry their sprites.

class CInstance;

void kwl_Object_o_IntroBG_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroBG_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroBG_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroBG_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_IntroDebris_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroDebris_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroDebris_PreCreate_0(CInstance* self, CInstance* other);

// Restarts the rumble sound every 0.2 s of game time.
void kwl_Object_o_IntroRumble_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroRumble_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroRumble_PreCreate_0(CInstance* self, CInstance* other);

// Alpha 0.5 and 0.4 in turn, every 0.02 s of game time.
void kwl_Object_o_IntroTunnelGradient_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTunnelGradient_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTunnelGradient_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_IntroTile_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileLeft_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileRight_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileTop_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileTopLeft_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileTopRight_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileGreen_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTileGreenTop_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroGrass00_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroGrass01_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroSign_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroSideGradient_PreCreate_0(CInstance* self, CInstance* other);
