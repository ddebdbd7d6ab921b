#pragma once
// Words and labels that drop in with a springy squash and stretch:
// `o_BouncingObj` in the room (the title's words, with an optional
// additive shine) and `o_BouncingObjGui` on the GUI layer (the game-over
// label). Their owner drives the height scale `h`; every step the width
// scale `w` answers it, wider when squashed, narrower when stretched.
// While the death's colour pass runs, the GUI label draws into its
// full-colour surface instead.

class CInstance;

void kwl_Object_o_BouncingObj_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObj_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObj_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObj_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BouncingObjGui_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObjGui_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObjGui_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObjGui_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_BouncingObjGui_PreCreate_0(CInstance* self, CInstance* other);
