#pragma once
// `o_BossGoToEnding`, the last stage of the beaten boss: 1.5 s of real time
// after it is made the level ends. On the final boss the level progress
// moves on (when the final level was the furthest one reached) and the
// ending room follows; otherwise the level is finished once, and the stage
// deactivates itself so that the controller sees the sequence over.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BossGoToEnding_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossGoToEnding_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossGoToEnding_PreCreate_0(CInstance* self, CInstance* other);
