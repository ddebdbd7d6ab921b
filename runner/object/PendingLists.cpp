/*
 * Holds the main loop's pending queues as file-level state, all reached through the functions
 * below. Activated and changed-object instances sit in vectors kept free of duplicates by a linear
 * search. Particle system ids are pushed as given. Depth changes go into a separate array grown by
 * hand. Producers add through the Step_Queue* and Layer_QueueDepthChange calls. The step takes the
 * lists through the Take functions, which hand over the storage and leave the globals empty.
 * PendingLists_Forget and Layer_DepthQueueRemove drop one instance from the queues.
 */
#include "runner/object/PendingLists.h"

#include "runner/core/MemoryManager.h"

// Only Step_MarkActiveListsChanged sets these here, and nothing in this file clears them.
bool Step_ActiveListChanged = false;
bool Step_InactiveListChanged = false;

namespace {

// Kept small and reused; an instance appears at most once in each.
std::vector<CInstance*> g_activation;
std::vector<CInstance*> g_changedObject;
// No duplicate check, so one system can be queued more than once in a step.
std::vector<int32_t> g_particleSystems;
// Deactivations are marked on the instances themselves; this says the
// room's lists must be sorted out again.
bool g_activationPending = false;

struct DepthQueue {
    CInstance** entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

DepthQueue g_queue;

// The linear scan keeps the at-most-once rule; a second queueing of the same instance is a no-op.
void AddOnce(std::vector<CInstance*>& list, CInstance* instance)
{
    for (CInstance* entry : list)
        if (entry == instance)
            return;
    list.push_back(instance);
}

void RemoveFrom(std::vector<CInstance*>& list, CInstance* instance)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == instance) {
            list.erase(list.begin() + ptrdiff_t(i));
            return;
        }
}

}  // namespace

void Step_QueueActivation(CInstance* instance)
{
    AddOnce(g_activation, instance);
    // The flag is raised even when the instance was already queued.
    g_activationPending = true;
}
void Step_QueueChangedObject(CInstance* instance) { AddOnce(g_changedObject, instance); }

// The returned pointer is valid only until the list is next pushed to, cleared or taken, since the
// vector may reallocate or swap away its storage.
CInstance* const* Step_ChangedObjects(int32_t* count)
{
    *count = int32_t(g_changedObject.size());
    return g_changedObject.data();
}

CInstance* const* Step_ActivatedInstances(int32_t* count)
{
    *count = int32_t(g_activation.size());
    return g_activation.data();
}

void Step_MarkActiveListsChanged()
{
    g_activationPending = true;
    Step_ActiveListChanged = true;
    Step_InactiveListChanged = true;
}
void Step_QueueParticleSystem(int32_t system) { g_particleSystems.push_back(system); }

void PendingLists_Forget(CInstance* instance)
{
    RemoveFrom(g_activation, instance);
    RemoveFrom(g_changedObject, instance);
}

void PendingLists_Clear()
{
    g_activation.clear();
    g_activationPending = false;
    g_changedObject.clear();
    g_particleSystems.clear();
}

bool PendingLists_TakeActivation()
{
    // Activation is reported by the flag, not by the list. Step_MarkActiveListsChanged can set the
    // flag with an empty list and still makes this return true.
    const bool pending = g_activationPending;
    if (pending) {
        g_activation.clear();
        g_activationPending = false;
    }
    return pending;
}

std::vector<CInstance*> PendingLists_TakeChangedObjects()
{
    std::vector<CInstance*> changed;
    // The swap hands the storage over in constant time. Instances queued while the caller works
    // through the result land in a fresh list.
    changed.swap(g_changedObject);
    return changed;
}

std::vector<int32_t> PendingLists_TakeParticleSystems()
{
    std::vector<int32_t> systems;
    systems.swap(g_particleSystems);
    return systems;
}

int32_t Layer_QueueDepthChange(CInstance* instance)
{
    // A repeated request returns the existing position, e.g. an instance queued at 3 gets 3 again.
    for (int32_t i = 0; i < g_queue.count; ++i)
        if (g_queue.entries[i] == instance)
            return i;
    if (g_queue.count == g_queue.capacity) {
        // Capacity goes 64, 128, 256 and so on as the queue fills.
        const int32_t capacity = g_queue.capacity == 0 ? 64 : g_queue.capacity * 2;
        MemoryManager_ReallocPtr(g_queue.entries, static_cast<uint32_t>(capacity) * sizeof(CInstance*), __FILE__,
                                 __LINE__);
        g_queue.capacity = capacity;
    }
    g_queue.entries[g_queue.count] = instance;
    return g_queue.count++;
}

int32_t Layer_DepthQueueCount()
{
    return g_queue.count;
}

CInstance* Layer_DepthQueueEntry(int32_t index)
{
    // An index out of range gives null instead of reading past the queue.
    return index >= 0 && index < g_queue.count ? g_queue.entries[index] : nullptr;
}

void Layer_DepthQueueRemove(CInstance* instance)
{
    for (int32_t i = 0; i < g_queue.count; ++i)
        if (g_queue.entries[i] == instance) {
            // Shifting keeps the remaining entries in order. Every entry after the removed one
            // moves down one place, so positions returned earlier no longer hold for them.
            for (int32_t j = i + 1; j < g_queue.count; ++j)
                g_queue.entries[j - 1] = g_queue.entries[j];
            --g_queue.count;
            return;
        }
}

void Layer_DepthQueueClear()
{
    // Only the count is reset; the array stays allocated for reuse.
    g_queue.count = 0;
}
