#pragma once
// The music: one `o_MusicMan` that lives across rooms and owns the playing
// track. The scripts only choose a state (play, stop, fade out, stop at
// once); the manager's step moves the track's volume and pitch towards
// that state's goal on game time, so every fade stands still while the
// game is paused. Asking for the track already playing never restarts it.

#include "runner/core/CodeLink.h"

// ([sound [, start volume]]) plays; creates the manager on first use. A new
// track stops the old one at once and starts looping from its beginning;
// with a start volume it fades up from there. Answers 0.
RValue& kwl_Script_play_music(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// ([slide pitch]) a stop over 2 seconds, the pitch sliding down unless the
// argument is false. Answers 0.
RValue& kwl_Script_stop_music(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () a fade out over 4 seconds, remembered as the previous state. Answers 0.
RValue& kwl_Script_fade_out_music(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () silence from the next step on. Answers 0.
RValue& kwl_Script_stop_music_immediate(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_MusicMan_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MusicMan_Step_0(CInstance* self, CInstance* other);
// Room start: a stop without a pitch slide lasts only until the next room.
void kwl_Object_o_MusicMan_Other_4(CInstance* self, CInstance* other);
void kwl_Object_o_MusicMan_PreCreate_0(CInstance* self, CInstance* other);
