#pragma once
// The rounds left before an advert, as hearts: one heart per round of the
// advert cycle but the last, the rounds already played faded, and the
// number left beneath. When the cycle is used up and the run is leaving
// the room, the advert's loading message comes up once.

#include "runner/core/Value.h"

class CInstance;

// One heart row at the view's centre, unless one is up already.
RValue& kwl_Script_show_hearts(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_HeartContainer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartContainer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartContainer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartContainer_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FadedHeart_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FadedHeart_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartCounter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_HeartCounter_PreCreate_0(CInstance* self, CInstance* other);
