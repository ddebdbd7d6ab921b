#pragma once
// One game step (`DoAStep`): the fixed order in which the collector, input,
// every kind of event, movement, asynchronous results, collisions,
// particles, drawing and background scrolling run once per frame, with the
// dispatchers and per-step passes that belong to it. After every stage of
// the update a pending room change ends the step at once. Main thread only.

#include <cstdint>

#include "runner/core/StepClock.h"
#include "runner/object/PendingLists.h"

class CInstance;

// One step.
void DoAStep();

// The stages that belong to the step.
void HandleTimelines();
// One step of a timeline whose moments fall at `times` (ascending), for an
// instance at `position` (and `previous` the step before) moving by
// `speed`: the moments to run, in their order.
struct TimelineMoments {
    int32_t first;      // the moments run are first, first + direction, ...
    int32_t count;
    int32_t direction;  // 1 forwards, -1 backwards
};
TimelineMoments Timeline_MomentsToRun(float position, float previous, float speed, const float* times,
                                      int32_t momentCount);
// The position and previous position after the moments of a step that
// began at `start` ran; `now` is the position after them (a moment may
// have set it, and then it stays). A looping timeline wraps past its ends.
struct TimelinePosition {
    float position;
    float previous;
};
TimelinePosition Timeline_PositionAfter(float start, float speed, bool loops, float lastTime, float now);
// True when the room's physics world was stepped instead of moving each
// instance.
bool HandleInstanceMovement(bool physicsFlag);
void Instance_AdvanceAnimation(CInstance* instance);
void Async_ProcessAll();
// Hands one finished asynchronous result to the game: `async_load`
// (`AsyncLoadMap.asyncLoad`, runner/support/DataStructures.h) is its map
// while the matching asynchronous event runs, then the map is deleted.
void Async_Deliver(int32_t map, int32_t eventNumber);

// Takes a dying instance off every pending list (object/PendingLists.h)
// and off the layers' depth queue.
void Step_ForgetInstance(CInstance* instance);
// Empties the pending lists and the layers' depth queue.
void Step_ClearPendingLists();
// Works the pending lists off: activations, changed objects, depth changes
// and particle systems moving to their depth layer.
void UpdateActiveLists();
