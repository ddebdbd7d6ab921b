#pragma once
// `o_EndlessLevelButton`, the one button of the endless-mode screen: the
// current character's idle animation stands in its middle, and the confirm
// input starts an endless run. It does not react to the pointer.

class CInstance;

void kwl_Object_o_EndlessLevelButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessLevelButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessLevelButton_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_EndlessLevelButton_PreCreate_0(CInstance* self, CInstance* other);
