#pragma once
// The home entry of the game-over and pause menus: a menu element with its
// own idle and selected sprites; the menus act on its confirm.

class CInstance;

void kwl_Object_o_GameOverHomeButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverHomeButton_PreCreate_0(CInstance* self, CInstance* other);
