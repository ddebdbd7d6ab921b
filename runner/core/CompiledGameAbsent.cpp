// The compiled game's side of the code link as it is until the game is
// built into the program: it binds no routine and carries no data, so the
// data file's own byte code (or nothing) runs.
#include "runner/core/CodeLink.h"

// Answers for the compiled game, still to be built: the link stays empty.
void CompiledCode_FillLink(CompiledCodeLink*) {}
