#pragma once
// Where the level map's buttons are, as the walker, the reveal effects and
// the map itself ask: the button of a level in the column of the map
// controller `o_LevelSelector`, its centre, and the hand-over of a newly
// revealed level to the button and the walker.

#include <cstdint>

#include "runner/core/Value.h"

class CInstance;

// (level) the centre of that level's button: its x plus half the width of
// sprite 317 (the plain world-1 button serves for every look).
RValue& kwl_Script_get_level_button_centerX(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// (level) the same for y and the height of sprite 317.
RValue& kwl_Script_get_level_button_centerY(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// (level) run by a reveal effect as it finishes: opens the level's button,
// sends the walker falling onto it from the level above and destroys the
// calling effect.
RValue& kwl_Script_show_level_button(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

namespace screens {

// The instance id of the level's button, `o_LevelSelector.mButtons[level]`.
int32_t ButtonOfLevel(int32_t level);
double LevelButtonCentreX(CInstance* self, CInstance* other, int32_t level);
double LevelButtonCentreY(CInstance* self, CInstance* other, int32_t level);

}  // namespace screens
