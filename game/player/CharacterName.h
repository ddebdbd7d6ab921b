#pragma once
// o_CharacterName, the caption over the carousel: the shown character's
// name, or "???" and its price, wobbling, drawn twice in a dark shadow
// below and once in a light face, both averaged with red while the shown
// character cannot be afforded.

class CInstance;

void kwl_Object_o_CharacterName_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterName_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterName_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterName_PreCreate_0(CInstance* self, CInstance* other);
