#pragma once
// The options button: opens and closes the options panel, and answers the
// Backspace key as a device's back key: it closes an open panel, or asks
// whether to quit and ends the game on a yes.

class CInstance;

void kwl_Object_o_OptionButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionButton_Other_63(CInstance* self, CInstance* other);
void kwl_Object_o_OptionButton_PreCreate_0(CInstance* self, CInstance* other);
