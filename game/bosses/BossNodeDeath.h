#pragma once
// `o_BossNodeDeath`, the third stage of the beaten boss: the segments
// explode one by one from the tail towards the head, 0.15 s of real time
// apart (one explosion a step at most, the remainder carried), each a
// little higher in pitch, leaving black debris, a smoke ring and black
// particles; the head end goes last with its three pieces and the closing
// blasts, and the stage ends there. Meanwhile the rest of the body keeps
// drifting so that its last live segment comes to the screen centre.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossNodeDeath_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossNodeDeath_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossNodeDeath_PreCreate_0(CInstance* self, CInstance* other);
