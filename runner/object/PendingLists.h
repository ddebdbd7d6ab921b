#pragma once
// The main loop's pending lists: instances activated, instances whose
// object or depth changed and particle systems that changed depth during a
// stage, and the flags that tell cached instance lists to be built again. Objects,
// rooms and particles add to them; the step (`UpdateActiveLists`,
// run/Step.h) works them off after each stage. Main thread only.

#include <cstdint>
#include <vector>

class CInstance;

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

// Takes an instance off the activated and changed-object lists.
void PendingLists_Forget(CInstance* instance);
// Empties every list.
void PendingLists_Clear();
// For the step: whether activations are pending (cleared, with the
// activated list, as it answers), and the changed-object and particle
// lists, handed over and left empty.
bool PendingLists_TakeActivation();
std::vector<CInstance*> PendingLists_TakeChangedObjects();
std::vector<int32_t> PendingLists_TakeParticleSystems();

// Set whenever the active or the deactivated instances changed, so that
// cached instance lists are built again at their next use.
extern bool Step_ActiveListChanged;
extern bool Step_InactiveListChanged;

// Instances whose depth changed, which the step moves to their place in
// the room's layers (`Layer_ApplyDepthChanges`, room/Layer.h). Queues a
// depth change once; the instance's position in the queue.
int32_t Layer_QueueDepthChange(CInstance* instance);
int32_t Layer_DepthQueueCount();
CInstance* Layer_DepthQueueEntry(int32_t index);
// Takes a (destroyed) instance out of the queue.
void Layer_DepthQueueRemove(CInstance* instance);
void Layer_DepthQueueClear();
