#pragma once
// The play room's background in stages: `o_BackgroundManager`, placed in
// the room by its definition, watches the run's overall score; each time
// it passes the next threshold (over 200, 500, 875) the view darkens under
// a veil for half a second, the "Background" layer takes the next stage's
// picture while covered, and the veil lifts over a second. At most one
// stage a step.

#include "runner/core/CodeLink.h"

void kwl_Object_o_BackgroundManager_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BackgroundManager_Step_0(CInstance* self, CInstance* other);
// The veil, while it shows.
void kwl_Object_o_BackgroundManager_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BackgroundManager_PreCreate_0(CInstance* self, CInstance* other);

// () run by the manager when its veil covers the view: lifts the veil and
// swaps in the picture of the stage reached by then. Answers 0.
RValue& kwl_Script_reveal_new_background(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
