#pragma once
// The options menu the options prompt opens on the menu screens: the game
// paused while it exists, the view dimmed, and the entries sound level,
// music level, language and (on the desktop) full screen; the language
// entry shows the word for "language" in the language it is set to.

class CInstance;

void kwl_Object_o_UIOptionsContainer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIOptionsContainer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIOptionsContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIOptionsContainer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIOptionsContainer_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_UILanguageButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UILanguageButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UILanguageButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UILanguageButton_PreCreate_0(CInstance* self, CInstance* other);
