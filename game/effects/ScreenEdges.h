#pragma once
// Where the screen lies in the room: the edges of view 0's camera in room
// pixels.

#include "runner/core/CodeLink.h"

// () The camera's y plus its height: the room y of the screen's bottom edge.
RValue& kwl_Script_get_screen_bottom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
