#pragma once
// The run's distance in metres (10 pixels of scroll each) and its label
// under the top margin. The counter also ends a story level: once the
// scroll has gone 190 + `topOffset` pixels past the level's end and the
// player has reached it, scrolling stops, a boss level's boss spawner comes
// with the music fading, and counter and label slide away. When the player
// dies it hands the distance to the game-over number.

class CInstance;

void kwl_Object_o_DistanceCounter_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounter_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounter_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounter_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceCounter_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceLabel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceLabel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_DistanceLabel_PreCreate_0(CInstance* self, CInstance* other);
