#pragma once
// The walking enemies o_Enemy (20 px/s) and its faster child o_Enemy2
// (35 px/s): they patrol between the two ends of their platform `mPlatform`
// and ride it, die when stomped (user event 0, with a coin) or when an
// earth-shaking landing hits their platform (user event 1), and are crushed
// by the ceiling spikes, or when their platform is gone.

class CInstance;

void kwl_Object_o_Enemy_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Other_11(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_Enemy2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_Other_11(CInstance* self, CInstance* other);
void kwl_Object_o_Enemy2_PreCreate_0(CInstance* self, CInstance* other);
