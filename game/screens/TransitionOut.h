#pragma once
// The out transitions that close over the screen and then change the room:
// `o_TransitionOut` (20 black bands growing down like closing blinds) and
// `o_TransitionOutRightToLeft` (one black panel growing from the right).
// The creator sets `mTargetRoom` in the event that made the instance; the
// first Begin Step after that starts a 0.35 s tween whose finish goes to
// the room. User event 0 goes there at once.

class CInstance;

void kwl_Object_o_TransitionOut_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOut_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_TransitionOutRightToLeft_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOutRightToLeft_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOutRightToLeft_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOutRightToLeft_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOutRightToLeft_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionOutRightToLeft_PreCreate_0(CInstance* self, CInstance* other);
