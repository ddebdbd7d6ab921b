#pragma once
// The run-start label: holds the game paused while it bounces in, drifts
// up and flashes for 1.5 s of real time, plays the start sound once, then
// lifts the pause, flashes the screen, starts a fresh run's music and goes.
// It widens while squashed as the bouncing decorations do.

class CInstance;

void kwl_Object_o_GameStartLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameStartLabel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameStartLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_GameStartLabel_PreCreate_0(CInstance* self, CInstance* other);
