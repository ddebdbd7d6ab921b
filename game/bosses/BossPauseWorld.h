#pragma once
// `o_BossPauseWorld`, the first stage of the beaten boss: the player is
// handed its beaten-boss state, music and scrolling stop, the white screen
// starts fading in, and the world slows linearly to a standstill over 2 s
// of real time and is then paused. The stage ends once the white screen is
// fully opaque.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossPauseWorld_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPauseWorld_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPauseWorld_PreCreate_0(CInstance* self, CInstance* other);
