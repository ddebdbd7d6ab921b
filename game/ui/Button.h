#pragma once
// The base of every on-screen button pressed with the mouse or a finger:
// five pointer devices become one click signal (`mIsTriggered`), the button
// swaps between its idle and pressed sprite and clicks. Children run these
// events first and then act on the signal.

class CInstance;

void kwl_Object_o_Button_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Button_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Button_PreCreate_0(CInstance* self, CInstance* other);
