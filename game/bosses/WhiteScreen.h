#pragma once
// `o_WhiteScreen`: the play area fading to white behind the beaten boss
// (its alpha grows by half the real frame time each step and is never
// clamped) while the boss, its head and jaws darken to black silhouettes
// drawn in front of it. It lives until the room ends and counts real time
// throughout, so it also brings in the closing blast of the sequence once
// the game clock is paused.

#include "runner/core/CodeLink.h"

void kwl_Object_o_WhiteScreen_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreen_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreen_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_WhiteScreen_PreCreate_0(CInstance* self, CInstance* other);

namespace white_screen {

// The closing blast (sound 26) `delay` seconds of real time from now,
// played by the first white screen. False, nothing scheduled, when there
// is no white screen.
bool ScheduleClosingBlast(CInstance* self, CInstance* other, double delay);

}  // namespace white_screen
