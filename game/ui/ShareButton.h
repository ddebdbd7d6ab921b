#pragma once
// The share panel's share button: writes the run's picture once per run
// as "screenshot.png" in the save area (only while the picture's surface
// exists) and hands it, with a short text, to the sharing service. This
// game has no sharing service: the calls answer nothing and the failure is
// logged rather than shown in a box that would stop the game.

class CInstance;

void kwl_Object_o_ShareButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ShareButton_PreCreate_0(CInstance* self, CInstance* other);
