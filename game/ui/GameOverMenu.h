#pragma once
// The keyboard and gamepad menu of the game-over screen: restart, continue
// (story levels only) and home. A continue costs a share of the held coins
// (the price held to 50..999) and is refused, with a bump, a buzz and a
// shake, while the player cannot pay; each bought continue raises the
// share by a tenth. Confirm is taken from the menu's first step on, so a
// confirm before the buttons have come in restarts the level.

class CInstance;

void kwl_Object_o_UIGameOverContainer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIGameOverContainer_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverRestartButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverRestartButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverContinueButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverContinueButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverContinueButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_GameOverContinueButton_PreCreate_0(CInstance* self, CInstance* other);
