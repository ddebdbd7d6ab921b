#pragma once
// The way into endless mode in the level map's bottom right corner, taken
// with the right input only: `o_ToEndlessButton` once endless mode is open
// (until it was first entered it glides up from below the screen and
// glows), `o_ToEndlessLocked` before, a half-transparent sign that shakes
// and sounds at each press.

class CInstance;

void kwl_Object_o_ToEndlessButton_Create_0(CInstance* self, CInstance* other);
// The nudge and the first-time glide, on game time.
void kwl_Object_o_ToEndlessButton_Step_0(CInstance* self, CInstance* other);
// End step: the right input leads to the endless-mode screen, once.
void kwl_Object_o_ToEndlessButton_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_ToEndlessButton_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_ToEndlessButton_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ToEndlessLocked_Create_0(CInstance* self, CInstance* other);
// One shake move every two steps, six after a press.
void kwl_Object_o_ToEndlessLocked_Alarm_0(CInstance* self, CInstance* other);
void kwl_Object_o_ToEndlessLocked_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ToEndlessLocked_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_ToEndlessLocked_PreCreate_0(CInstance* self, CInstance* other);
