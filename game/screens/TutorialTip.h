#pragma once
// The tips of the two tutorial rooms: the object's own picture flickering
// between full opacity and 0.85 every 3 steps, and a localised line of grey
// text under it that does not flicker. `o_Tutorial` asks whether the end
// can be reached; `o_WrappingTutorial` explains wrapping, its text broken
// at its own "\n" marks (and, in Japanese, only there).

#include "runner/core/CodeLink.h"

void kwl_Object_o_Tutorial_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_Tutorial_Alarm_0(CInstance* self, CInstance* other);
void kwl_Object_o_Tutorial_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Tutorial_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Tutorial_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_WrappingTutorial_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_WrappingTutorial_Alarm_0(CInstance* self, CInstance* other);
void kwl_Object_o_WrappingTutorial_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_WrappingTutorial_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_WrappingTutorial_PreCreate_0(CInstance* self, CInstance* other);
