#pragma once
// How the step dispatchers walk an event's listeners: every instance of
// every object listed for (type, number) in the per-event object lists
// (EventTable.h), skipping destroyed and deactivated instances and those
// made during the same dispatch. The input and room stages that dispatch
// their own events walk the same way. Main thread only.

#include <cstdint>

#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"

// A dispatch's serial: the counter as it stands, which the dispatch then
// raises, so that instances made while it runs carry a newer serial.
inline uint64_t Event_TakeDispatchSerial() { return InstanceDispatchCounter++; }

inline bool Event_Skipped(const CInstance* instance, uint64_t serial)
{
    return !instance->IsLive() || instance->dispatchSerial > serial;
}

// Calls `visit` for every instance, not skipped, of every object listed for
// (type, number). The list is read again at every step, so a handler that
// rebuilds the lists never leaves the walk on freed storage.
template <typename Visit>
void Event_WalkListed(int32_t type, int32_t number, uint64_t serial, Visit visit)
{
    for (int32_t i = 0; i < ObjectListCounts[type][number]; ++i) {
        CObject* object = Object_FindByIndex(ObjectLists[type][number].objects[i]);
        if (object == nullptr)
            continue;
        ObjectInstanceNode* node = object->instances.first;
        while (node != nullptr) {
            ObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if (!Event_Skipped(instance, serial))
                visit(instance);
            node = next;
        }
    }
}
