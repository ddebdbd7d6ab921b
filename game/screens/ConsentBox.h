#pragma once
// The consent check box and its go button: a new press inside the box
// toggles the consent in the save data and slides the go button up (ticked)
// or away below the view (unticked); a finger bobs under the box until the
// first tick. The go button leads on to the title.

class CInstance;

void kwl_Object_o_CheckBox_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBox_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBox_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBox_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBox_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_AgreementGoButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementGoButton_Step_0(CInstance* self, CInstance* other);
// Slides in (user event 0) or out (user event 1) from where it is.
void kwl_Object_o_AgreementGoButton_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementGoButton_Other_11(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementGoButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementGoButton_PreCreate_0(CInstance* self, CInstance* other);
