#pragma once
// The head's mouth and tremble: the mouth scripts tween every head's jaw
// angle offset over 0.2 s between its closed and open angles; the tremble
// shakes the head (and its jaws) by a pixel for the step it is called in.

struct RValue;
class CInstance;

RValue& kwl_Script_boss_open_mouth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_boss_close_mouth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Opens and shuts again (forward, then back to the start).
RValue& kwl_Script_boss_open_shut_mouth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_boss_head_tremble(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_boss_head_stop_tremble(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
