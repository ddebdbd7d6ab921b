#pragma once
// On touch screens, a tall bar at the side of the play area whose half of
// the screen a finger holds, at the finger's height; nothing while the
// continue panel is open, without a player or while the player dies.

class CInstance;

void kwl_Object_o_TouchIndicator_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TouchIndicator_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_TouchIndicator_PreCreate_0(CInstance* self, CInstance* other);
