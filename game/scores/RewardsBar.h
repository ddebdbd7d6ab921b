#pragma once
// The reward screen's bar (o_RewardsBar) with the present riding on it
// (o_Present): it slides in with the coin label, fills from the progress
// before this visit to the progress after it, then either bursts the
// present into coins or leaves at once; when done it slides out and the
// room moves on to `mTargetRoom`.

class CInstance;

void kwl_Object_o_RewardsBar_Create_0(CInstance* self, CInstance* other);
// The present follows the bar; state 1 (done) starts the way out once.
void kwl_Object_o_RewardsBar_Step_0(CInstance* self, CInstance* other);
// User event 0: one reward coin arrived.
void kwl_Object_o_RewardsBar_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_RewardsBar_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_RewardsBar_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_Present_PreCreate_0(CInstance* self, CInstance* other);
