#pragma once
// The prompt labels of the menu screens: a caption beside the key or
// gamepad button of an action, each also doing that action. Start and
// confirm leave for the next screen, back for the previous one, options
// opens and closes the options menu, the confirm hint only shows, and the
// unlock prompt shimmers and starts a character's unlock. None acts while a
// screen change is under way, and confirm and back wait while a menu is
// open.

class CInstance;

void kwl_Object_o_FlashingStartGameLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingStartGameLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingStartGameLabel_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingConfirmLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingConfirmLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FlashingConfirmLabel_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoBackLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoBackLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoBackLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_GoBackLabel_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionsLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionsLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionsLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionsLabel_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_ConfirmLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ConfirmLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ConfirmLabel_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShinyUnlock_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShinyUnlock_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShinyUnlock_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShinyUnlock_PreCreate_0(CInstance* self, CInstance* other);
