#pragma once
// The pause menu the pause input opens over a run: the game paused, the
// view dimmed, the music ducked, and the entries sound level, music level,
// home and (on the desktop) full screen. The pause input closes it again;
// there is no resume entry.

class CInstance;

void kwl_Object_o_UIPauseContainer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIPauseContainer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIPauseContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIPauseContainer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIPauseContainer_PreCreate_0(CInstance* self, CInstance* other);
