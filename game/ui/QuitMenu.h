#pragma once
// The question the title screen asks before the game ends: "YES" ends it,
// "NO" closes the question; the game is paused, the view dimmed and the
// music ducked while it is open.

class CInstance;

void kwl_Object_o_UIQuitContainer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIQuitContainer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIQuitContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIQuitContainer_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_UIQuitContainer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIQuitContainer_PreCreate_0(CInstance* self, CInstance* other);
