/*
 * Defines each variable reference declared in the header, named by the same string as its
 * identifier, so the load can resolve them by name.
 */
#include "game/foundation/CompatVariables.h"

namespace cv {

game::Variable __objectDepths{"__objectDepths"};
game::Variable __objectID2Depth{"__objectID2Depth"};
game::Variable __objectNames{"__objectNames"};
game::Variable __part_syst{"__part_syst"};
game::Variable __part_emit{"__part_emit"};
game::Variable __part_type{"__part_type"};
game::Variable __argument_relative{"__argument_relative"};
game::Variable mDuration{"mDuration"};
game::Variable mOnFinishCallback{"mOnFinishCallback"};
game::Variable mParams{"mParams"};

}  // namespace cv
