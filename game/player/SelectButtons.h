#pragma once
// The select screen's touch buttons, children of the button base: the left
// and right arrows, which only click (a new pitch for every click; the
// carousel reads the keyboard and gamepad, not them), and the go button,
// which bobs and rocks and starts the one transition out: to the level map
// from the select screen, back to the instructions from the two tutorials.
// None of them reacts while the options panel is open.

class CInstance;

void kwl_Object_o_RightButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_RightButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_RightButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_LeftButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_LeftButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_LeftButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoButton_PreCreate_0(CInstance* self, CInstance* other);
