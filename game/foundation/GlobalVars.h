#pragma once
// `o_GlobalVars`: the values that outlive a screen but are not saved (the
// player's choices, the current run, tuning factors and hand-overs between
// screens), at their start values.

class CInstance;

void kwl_Object_o_GlobalVars_Create_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_GlobalVars_PreCreate_0(CInstance* self, CInstance* other);
