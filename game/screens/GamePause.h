#pragma once
// The one switch of the game-wide pause: while `pause` is set the game
// time of a step is 0 and whatever moves by it stands still.

#include "runner/core/Value.h"

class CInstance;

// (paused) sets `global.pause` and nothing else; answers 0.
RValue& kwl_Script_game_pause(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
