#pragma once
// The title: the two title words drop in piece by piece with a beep each and
// a boom for the second word, which brings the flash, the start prompt and
// the music once per visit; the whole title bounces again every 4 seconds
// of game time, silently. The back input asks to quit once the title shows.

#include "runner/core/Value.h"

class CInstance;

void kwl_Object_o_Title_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Title_Step_0(CInstance* self, CInstance* other);
// The dark backdrop that hides the room until the second word lands.
void kwl_Object_o_Title_Draw_0(CInstance* self, CInstance* other);
// The version line and the notice, once the title shows.
void kwl_Object_o_Title_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_Title_PreCreate_0(CInstance* self, CInstance* other);

// One bounce cycle of every title's pieces: piece i after 0.05 x i s, the
// second word after 0.4 s.
RValue& kwl_Script_do_title_bounce(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Run on the piece whose bounce began: a sound on the first bounce only
// (13 for a first-word piece, 8 for the second word, none for the plain
// one), and the piece's bounce count grows.
RValue& kwl_Script_bounce_callback(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_title_beep_callback(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_title_boom_callback(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
