#pragma once
// `o_Debug`: the frame rates of the last 30 steps, drawn as a column of
// numbers on the GUI layer, oldest at the top.

class CInstance;

void kwl_Object_o_Debug_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Debug_Step_0(CInstance* self, CInstance* other);
// Draw GUI.
void kwl_Object_o_Debug_Draw_64(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_Debug_PreCreate_0(CInstance* self, CInstance* other);
