#pragma once
// Queries on the mode and the story progress: endless mode selected, the
// endless mode open (14 levels cleared), the final boss beaten by anyone.

#include "runner/core/Value.h"

class CInstance;

RValue& kwl_Script_is_endless(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_is_endless_ready(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_has_beaten_boss(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
