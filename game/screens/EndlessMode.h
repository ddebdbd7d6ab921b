#pragma once
// Queries on endless mode: whether it is selected, and whether it is open
// (from the fourteenth cleared story level on).

#include "runner/core/Value.h"

class CInstance;

// `o_GlobalVars.isEndless`.
RValue& kwl_Script_is_endless(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// True once `o_SaveData.levelProgress` is 14 or more.
RValue& kwl_Script_is_endless_ready(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
