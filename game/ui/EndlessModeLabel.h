#pragma once
// The endless screen's title: its caption wobbles on two sine waves and
// flickers, both on game time, so both stand still while the game pauses.

class CInstance;

void kwl_Object_o_EndlessModeLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessModeLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessModeLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndlessModeLabel_PreCreate_0(CInstance* self, CInstance* other);
