#pragma once
// The large distance of the game-over screen: off screen until a progress
// meter places, scales and counts it up; in front of the colour pass, drawn
// into the pre-processing surface while there is one. A story run's number
// from 1000 m on is not shown.

class CInstance;

void kwl_Object_o_DistanceCounterGUI_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounterGUI_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounterGUI_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounterGUI_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounterGUI_PreCreate_0(CInstance* self, CInstance* other);
