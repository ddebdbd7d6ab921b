#pragma once
// The game variables the compatibility scripts read and write. Until the
// manifest lists the game's own variables (gv::), these references name
// them, and the load resolves them by name like every other reference.

#include "game/GameApi.h"

namespace cv {

extern game::Variable __objectDepths;       // global: old depth of the i-th table row
extern game::Variable __objectID2Depth;     // global: old depth by object index
extern game::Variable __objectNames;        // global: object name of the i-th table row
extern game::Variable __part_syst;          // global action state
extern game::Variable __part_emit;
extern game::Variable __part_type;
extern game::Variable __argument_relative;
extern game::Variable mDuration;            // o_DelayObj
extern game::Variable mOnFinishCallback;    // o_DelayObj
extern game::Variable mParams;              // o_DelayObj

}  // namespace cv
