#pragma once
// The end of the intro: a black panel rises from the bottom of the view in
// 0.5 s, and a second of game time after it appeared the title follows.

class CInstance;

void kwl_Object_o_IntroTransition_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTransition_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTransition_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_IntroTransition_PreCreate_0(CInstance* self, CInstance* other);
