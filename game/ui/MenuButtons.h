/*
 * Declares the object event handlers for the short-action menu buttons, which are defined in
 * MenuButtons.cpp. Each button has a Create, a Step and a PreCreate: Create sets sprites or a
 * caption, Step acts on a click, and PreCreate only passes on to the parent object's pre-create.
 */
#pragma once
// The buttons whose click action is short: back, music, sound, the
// captioned feedback, social and language buttons, privacy and terms.

class CInstance;

// The back button's Step does nothing while the options panel is open.
void kwl_Object_o_BackButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BackButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BackButton_PreCreate_0(CInstance* self, CInstance* other);
// The music and volume buttons start from the saved flags and write them back on each click.
void kwl_Object_o_MusicButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MusicButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_MusicButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_VolumeButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_VolumeButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_VolumeButton_PreCreate_0(CInstance* self, CInstance* other);
// The feedback, social, privacy and terms buttons open a project page on a click; the language
// button does not.
void kwl_Object_o_FeedbackButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FeedbackButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_FeedbackButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_TwitterButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TwitterButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_TwitterButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_LanguageButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_LanguageButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_LanguageButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_PrivacyButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PrivacyButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PrivacyButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_TermsButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TermsButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_TermsButton_PreCreate_0(CInstance* self, CInstance* other);
