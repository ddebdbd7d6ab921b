#pragma once
// The end of a cleared story level: the level-clear achievement check, the
// way back to the level map (or once to the hall of fame), and the advance
// of the story progress when the furthest open level was the one cleared.

#include "runner/core/Value.h"

class CInstance;

RValue& kwl_Script_finish_level(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
