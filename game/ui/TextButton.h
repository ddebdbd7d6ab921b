#pragma once
// Buttons with a caption in the current language drawn over the sprite:
// the base (feedback, social and language buttons draw through it) and the
// privacy and terms variant.

class CInstance;

void kwl_Object_o_BaseTextButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseTextButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BaseTextButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_PrivacyButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_TermsButton_Draw_0(CInstance* self, CInstance* other);
