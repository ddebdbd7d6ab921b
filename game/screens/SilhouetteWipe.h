#pragma once
// `o_TransitionOut2`, the level-start wipe (a child of `o_TransitionOut`):
// nine copies of the current character's silhouette, alternately black and
// dark blue, shrink into the centre of the screen over 1.55 s until it is
// black, and then the room changes. The layers are composed in one surface
// made on the first draw and freed when the instance ends.

class CInstance;

void kwl_Object_o_TransitionOut2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut2_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut2_Draw_64(CInstance* self, CInstance* other);
// Frees the surface, whether the instance is destroyed or leaves with its room.
void kwl_Object_o_TransitionOut2_CleanUp_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut2_PreCreate_0(CInstance* self, CInstance* other);
