#pragma once
// `o_Credits`: the lines of "credits.txt" (the save area first, then beside
// the game) scrolling up over the white of the ending at 12 pixels a second
// of real time, a heading followed by a 32-pixel step and every later line
// by 16. When the last line is more than 32 pixels above the play area the
// credits stop the music and leave through a transition, to the hall of
// fame when it is due, else to the splash. Line ends are not kept, so a
// file written with CR LF draws as one written with LF; a file that cannot
// be read gives no lines, and credits without lines end at once.

#include "runner/core/CodeLink.h"

void kwl_Object_o_Credits_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Credits_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Credits_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Credits_PreCreate_0(CInstance* self, CInstance* other);
