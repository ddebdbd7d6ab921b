#pragma once
// o_CutscenePlayer, the character of the intro: a copy of the player that
// always shows "Player", runs the intro timeline on itself (which makes it
// run and stop), is handed to the user at the timeline's last moment (from
// then on it reads the input and wraps across a band as wide as the view),
// and ends the intro once it has fallen below the screen. It keeps the
// frame time at a 60th of a second from its step to the next begin step,
// and ignores the pause.

class CInstance;

void kwl_Object_o_CutscenePlayer_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Alarm_0(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CutscenePlayer_PreCreate_0(CInstance* self, CInstance* other);
