#pragma once
// The potential planner: an instance steers toward a goal and turns away
// from obstacles, trying directions at growing angles from the straight
// line, one step per call, or a whole path is built by stepping it there
// and putting it back. One set of settings serves the whole program; it
// keeps its values across rooms and restarts. Targets and directions as in
// MotionPlace.h. Main thread only.

#include <cstdint>

class CInstance;
class CPath;

struct PotentialSettings {
    float maxRotation = 30.0f;  // largest turn of one step, degrees
    float rotationStep = 10.0f;  // between tried directions, degrees
    float lookAhead = 3.0f;      // step lengths ahead that must be free
    bool rotateOnSpot = true;    // turn by the largest turn when stuck
};

// Each number raised to at least 1 (not a number counts as below 1).
void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot);
const PotentialSettings& Motion_GetPotentialSettings();

// True when on the goal or when it lay within the step (moving onto it
// only when it is free). Otherwise tries the goal direction -0, +0, -step,
// +step, -2 step ... while the offset is below 180, taking the first within
// the largest turn of the current direction whose look-ahead place and step
// place are free; with none, turns on the spot when set. False then.
bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t target,
                          bool checkAll);

// Writes into `path` the instance's position and every place a run of
// potential steps reaches, then the goal, and answers true. Fails when the
// path grows longer than `factor` times the straight distance or keeps its
// length for more than 100 steps (the path keeps the places so far); a null
// path or instance, a factor below 1 or a step size of 0 or less change
// nothing. The instance ends where it was, with its direction.
bool Motion_PotentialPath(CInstance* instance, CPath* path, float goalX, float goalY, float stepSize, float factor,
                          int32_t target, bool checkAll);
