#pragma once
// o_CharacterDisplay, the select screen's carousel: a row of one sprite per
// character that slides the selected one to the screen centre. Held left
// and right move it (at once, again after 0.5 s, five times 0.2 s apart,
// then every 0.1 s), wrapping around at both ends; nothing moves in its
// first 0.3 s of game time, during an unlock or while a menu is open.

class CInstance;

void kwl_Object_o_CharacterDisplay_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterDisplay_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharacterDisplay_PreCreate_0(CInstance* self, CInstance* other);
