#pragma once
// `o_TransitionIn`: the rooms that open with a wipe make one in their
// creation code. It holds 20 black bands over the screen for 0.25 s, then
// opens them upwards in 0.35 s and goes; the game stays paused all the
// while. It also lets go of the pause when it ends with its room before
// the bands are gone, so the pause never leaks into the next room.

class CInstance;

void kwl_Object_o_TransitionIn_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionIn_Destroy_0(CInstance* self, CInstance* other);
// Runs after Destroy and also when the room ends with the instance in it.
void kwl_Object_o_TransitionIn_CleanUp_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionIn_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionIn_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_TransitionIn_PreCreate_0(CInstance* self, CInstance* other);
