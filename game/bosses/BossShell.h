#pragma once
// What the segments carry: the shells (o_BossTopShell, o_BossBottomShell)
// and the head, all of the o_BossBaseShell family, so a stomp or an
// explosion's flash reaches each of them. A broken shell leaves a falling
// detached shell, an explosion and smoke; the flash overlay fades on real
// time. The head places its two jaws and opens and closes them.

class CInstance;

void kwl_Object_o_BossBaseShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBaseShell_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBaseShell_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_BossBaseShell_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBaseShell_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossTopShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossTopShell_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomShell_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossBottomShell_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossHead_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossHead_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossHead_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossHead_PreCreate_0(CInstance* self, CInstance* other);
