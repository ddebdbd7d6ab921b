#pragma once
// o_Player's step (trail samples, fading flash), animation end (landing
// animations chained into standing and running, the fall held on its last
// picture), draw (trail, lit character, flash, the copy across the play
// area, blinking arrows) and draw end (the capture the death asks for).

class CInstance;

void kwl_Object_o_Player_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_Player_Draw_73(CInstance* self, CInstance* other);
