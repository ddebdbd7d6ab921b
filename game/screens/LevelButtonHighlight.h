#pragma once
// `o_LevelButtonHighlight`: the pulsing frame over the selected level's
// button, with the level's two-digit number beside it (grey while the
// selected level is still locked).

class CInstance;

void kwl_Object_o_LevelButtonHighlight_Create_0(CInstance* self, CInstance* other);
// The pulse, on game time.
void kwl_Object_o_LevelButtonHighlight_Step_0(CInstance* self, CInstance* other);
// End step: onto the selected button, after the map has scrolled.
void kwl_Object_o_LevelButtonHighlight_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_LevelButtonHighlight_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_LevelButtonHighlight_PreCreate_0(CInstance* self, CInstance* other);
