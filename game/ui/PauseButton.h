#pragma once
// The run's pause button: a click or Backspace pauses and resumes; while it
// holds the game paused the view is dimmed, a home button shows and the
// music is ducked.

class CInstance;

void kwl_Object_o_PauseButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PauseButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PauseButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_PauseButton_PreCreate_0(CInstance* self, CInstance* other);
