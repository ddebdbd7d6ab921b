#pragma once
// o_CharacterDescription, the box under the carousel listing the shown
// character's perks: it wobbles, wraps its text to the view's width at the
// language's scale and draws it as a two-tone outline, grey-tinted (and 10
// pixels lower, set by the selection script) for a locked character.

class CInstance;

void kwl_Object_o_CharacterDescription_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterDescription_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterDescription_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterDescription_PreCreate_0(CInstance* self, CInstance* other);
