// Motion planning as it is until its grids are built.
#include "runner/motion/MotionAbsent.h"

// Answers for motion planning, which comes later: no grid exists to free.
void Motion_FreeGrids() {}
