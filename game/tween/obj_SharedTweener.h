#pragma once
// The shared tweener, `obj_SharedTweener` (a persistent object): one instance that
// advances every tween once per step, in its begin step, so that what a
// tween writes is in place for the step and draw events of the same frame.
//
// Tweens run on the frame time of the step (`delta_time`), held to the
// game's longest step: they go on while the game is paused or its time
// stands still (`dt` 0), as the pause menus' slide-ins need.

#include "runner/core/CodeLink.h"

// The longest step a tween advances by, in seconds (the game's own cap on
// its frame time).
constexpr double SHARED_TWEENER_MAX_STEP = 0.025;

// Creates the tweener when the game has none (the first tween of a run
// makes it).
void SharedTweener_Ensure();

// The seconds one step advances the tweens by: the step's measured time,
// from 0 up to `SHARED_TWEENER_MAX_STEP`.
double SharedTweener_StepSeconds();

// Begin step: every tween advances by the step's time.
void kwl_Object_obj_SharedTweener_Step_1(CInstance* self, CInstance* other);
