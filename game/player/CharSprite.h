#pragma once
// o_CharSprite, one character of the carousel: grows to three times its
// size while selected and back when left (each change through the state
// protocol, one step late), black while locked, a white flash over it
// during an unlock, fading with its distance from the screen centre, and a
// copy one row-width away so that the row looks endless.

class CInstance;

void kwl_Object_o_CharSprite_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharSprite_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharSprite_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CharSprite_PreCreate_0(CInstance* self, CInstance* other);
