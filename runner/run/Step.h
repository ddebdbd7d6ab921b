#pragma once
// One game step (`DoAStep`): the fixed order in which the collector, input,
// every kind of event, movement, asynchronous results, collisions,
// particles, drawing and background scrolling run once per frame, with the
// dispatchers and per-step passes that belong to it. After every stage of
// the update a pending room change ends the step at once. Main thread only.

#include <cstdint>

class CInstance;

// The microsecond time at which the last step began, and the time between
// the starts of the last two steps (`delta_time`).
extern int64_t Step_Time;
extern int64_t Step_DeltaTime;
// Steps since the game started.
extern int32_t Step_Counter;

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

// The pending lists that `UpdateActiveLists` empties after each stage.
void Step_QueueActivation(CInstance* instance);
void Step_QueueChangedObject(CInstance* instance);
// An instance was deactivated or activated: the lists are sorted out at the
// next `UpdateActiveLists`, and cached instance lists are built again.
void Step_MarkActiveListsChanged();
// The changed-object list (instances whose object was changed this step and
// not yet relinked) and the activated list (instances activated this step
// and not yet back in the active list), as they stand: (items, count).
CInstance* const* Step_ChangedObjects(int32_t* count);
CInstance* const* Step_ActivatedInstances(int32_t* count);
void Step_QueueParticleSystem(int32_t system);
// Takes a dying instance off every pending list.
void Step_ForgetInstance(CInstance* instance);
void Step_ClearPendingLists();
void UpdateActiveLists();

// Set whenever the active or the deactivated instances changed, so that
// cached instance lists are built again at their next use.
extern bool Step_ActiveListChanged;
extern bool Step_InactiveListChanged;
