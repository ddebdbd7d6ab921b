#pragma once
// The level map's shared helpers: the centre of a level button (by the
// size of the plain world-1 button, whatever the button shows) and the
// reveal of a new level's button, which sends the walker down onto it.

#include "runner/core/Value.h"

class CInstance;

// (level index)
RValue& kwl_Script_get_level_button_centerX(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
RValue& kwl_Script_get_level_button_centerY(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// (level index), run by a reveal effect as self: the button reacts, the
// walker falls onto it, the effect goes.
RValue& kwl_Script_show_level_button(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
