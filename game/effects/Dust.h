#pragma once
// Sprite-animated dust: `o_KickDust`, the puff at the feet when the player
// kicks off (made by `start_kickdust`, riding the world's scroll), and
// `o_Dust`. Each plays its animation once and goes at its end, so a long
// run does not pile up hidden puffs.

#include "runner/core/Value.h"

class CInstance;

// (x, y, flip) a kick puff at (x, y), mirrored when flip is true. 0.
RValue& kwl_Script_start_kickdust(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_KickDust_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_KickDust_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_KickDust_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_KickDust_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_Dust_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Dust_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_Dust_PreCreate_0(CInstance* self, CInstance* other);
