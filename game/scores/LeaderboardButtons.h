#pragma once
// The buttons that open the platform's leaderboard or achievement screen:
// o_HighscoreButton and o_AchievementButton (placed by a room; they ignore
// input while the options panel is open) and o_BigHighscoreButton, which
// slides in on the game-over screen. On the desktop a press shows the
// pressed look and clicks, and the screens it asks for do not exist.

class CInstance;

void kwl_Object_o_HighscoreButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HighscoreButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HighscoreButton_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_AchievementButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_AchievementButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_AchievementButton_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BigHighscoreButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BigHighscoreButton_Step_0(CInstance* self, CInstance* other);
// Empty: the button draws on the GUI layer only.
void kwl_Object_o_BigHighscoreButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BigHighscoreButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_BigHighscoreButton_PreCreate_0(CInstance* self, CInstance* other);
