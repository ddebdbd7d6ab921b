#pragma once
// The linear planner: an instance steps straight at a goal and stops at an
// obstacle, one step per call, or a whole path is built by stepping it
// there and putting it back. Targets and directions as in MotionPlace.h.
// Main thread only.

#include <cstdint>

class CInstance;
class CPath;

// One step of `stepSize` toward the goal (onto it when it lies within the
// step), taken only when that place is free, turning the instance toward
// it. True whenever the goal lay within the step, moved or not.
bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t target,
                       bool checkAll);

// Writes into `path` the instance's position and every place a run of
// linear steps reaches, then the goal, and answers true; false when a step
// leaves the instance in place (the path keeps the places so far), and for
// a null path or instance or a step size of 0 or less (nothing changes).
// The instance ends where it was, with its direction.
bool Motion_LinearPath(CInstance* instance, CPath* path, float goalX, float goalY, float stepSize, int32_t target,
                       bool checkAll);
