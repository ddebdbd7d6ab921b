#pragma once
// o_MedalDisplay, the medal over the carousel that shows the shown
// character has beaten the final boss: visible exactly for an unlocked one
// listed so in the save data; each time it is shown (user event 0) it pops
// up from nothing to three times its size in 0.15 s, then bobs.

class CInstance;

void kwl_Object_o_MedalDisplay_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MedalDisplay_Step_0(CInstance* self, CInstance* other);
// User event 0: the pop-up starts again from scale 0.
void kwl_Object_o_MedalDisplay_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_MedalDisplay_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_MedalDisplay_PreCreate_0(CInstance* self, CInstance* other);
