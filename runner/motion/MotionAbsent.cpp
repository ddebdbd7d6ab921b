#include "runner/motion/MotionAbsent.h"

// Answers for motion planning until it is built: no grid exists.
void Motion_FreeGrids() {}
