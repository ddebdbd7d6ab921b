#pragma once
// The title's touch and mouse button: a press starts the way to the
// character selection, once.

class CInstance;

void kwl_Object_o_PlayButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlayButton_PreCreate_0(CInstance* self, CInstance* other);
