/*
 * Runs event handlers and decides which events may run. Every path ends in PerformEvent, which
 * looks up the handler in the object's event map, limits nesting and records the running event in
 * the CurrentEvent globals through CurrentEventScope while the handler runs. PerformEventObject
 * and PerformEventInstance add the pending-room-change and clean-up filters in front of it.
 * PerformEventForAll walks the current room's active list, and the listed dispatchers walk
 * EventTable's per-event object lists through Event_WalkListed with a fresh dispatch serial.
 * Event_Inherited reads the CurrentEvent globals to run the parent's handler, so it only works
 * while a handler set up by PerformEvent is running.
 */
#include "runner/object/EventDispatch.h"

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/object/TimeLine.h"
#include "runner/object/Collision.h"
#include "runner/object/EventTable.h"
#include "runner/object/EventWalk.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/object/RoomInstances.h"
#include "runner/core/RoomChange.h"

int32_t CurrentEvent_Type = 0;
int32_t CurrentEvent_Object = 0;
int32_t CurrentEvent_Number = 0;
// Raised before the limit check and lowered on both the refusal and the normal path, so it always
// returns to its previous value after each call.
int32_t PerformEvent_Depth = 0;

namespace {

enum : int32_t {
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_ALARM = 8,
};

// Saves the current event and restores it on scope exit.
class CurrentEventScope {
public:
    // The member initialisers copy the globals before the body overwrites them, so nested scopes
    // restore in reverse order of entry.
    CurrentEventScope(int32_t type, int32_t object, int32_t number)
        : type(CurrentEvent_Type), object(CurrentEvent_Object), number(CurrentEvent_Number)
    {
        CurrentEvent_Type = type;
        CurrentEvent_Object = object;
        CurrentEvent_Number = number;
    }
    ~CurrentEventScope()
    {
        CurrentEvent_Type = type;
        CurrentEvent_Object = object;
        CurrentEvent_Number = number;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    int32_t type;
    int32_t object;
    int32_t number;
};

bool RoomChangePending() { return Run_RoomChangeCode != ROOM_CHANGE_NONE; }

// The events that still run while a room change is pending.
bool RunsDuringRoomChange(int32_t type)
{
    return type == EVENT_CREATE || type == EVENT_PRECREATE || type == EVENT_DESTROY ||
           type == EVENT_ALARM || type == EVENT_OTHER;
}

bool CurrentRoomPersistent()
{
    CRoomInstances* room = RoomInstances_Current();
    return room != nullptr && room->persistent;
}

// The filter for a room change that is pending now.
bool PassesPendingRoomChange(const CInstance* self, int32_t type)
{
    // Persistence comes either from the instance's own flag or from the current room, so a null
    // self can still pass in a persistent room.
    const bool persistent =
        (self != nullptr && (self->flags & INSTANCE_PERSISTENT) != 0) || CurrentRoomPersistent();
    return persistent && RunsDuringRoomChange(type);
}

// The common performer: the event on every listed instance.
void PerformListed(int32_t type, int32_t number)
{
    // Events outside the listed table are dropped here, before any dispatch serial is taken.
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= EVENT_NUMBER_COUNT)
        return;
    // A new serial per dispatch lets the walk skip instances created by handlers during this same
    // dispatch.
    Event_WalkListed(type, number, Event_TakeDispatchSerial(),
               [type, number](CInstance* instance) { PerformEventInstance(instance, instance, type, number); });
}

}  // namespace

// ---- Performing ----------------------------------------------------------------

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number)
{
    const CObject* object = Object_FindByIndex(objectIndex);
    if (object == nullptr)
        return;
    CEvent* event = object->GetEvent(type, number);
    if (event == nullptr)
        return;
    // With the limit at 32, calls at depth 1 to 32 run and the 33rd is refused after reporting the
    // error.
    if (++PerformEvent_Depth > PERFORM_EVENT_DEPTH_LIMIT) {
        Error_Show("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                   true);
        --PerformEvent_Depth;
        return;
    }
    {
        // Records the handler's defining object rather than self's object, which is what
        // Event_Inherited climbs from.
        CurrentEventScope scope(type, event->object, number);
        event->Execute(self, other);
    }
    --PerformEvent_Depth;
}

void PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number)
{
    // Clean-up bypasses the room-change filter entirely and is gated only by the error flag.
    if (type == EVENT_CLEANUP) {
        if (!Error_CodeFailed)
            PerformEvent(self, other, objectIndex, type, number);
        return;
    }
    if (RoomChangePending() && !PassesPendingRoomChange(self, type))
        return;
    PerformEvent(self, other, objectIndex, type, number);
}

void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number)
{
    if (self == nullptr)
        return;
    PerformEventObject(self, other, self->object_index, type, number);
}

void PerformEventForAll(int32_t type, int32_t number)
{
    CRoomInstances* room = RoomInstances_Current();
    // Checked once up front, and then per instance through the filter below, since a handler can
    // start a room change partway through the walk.
    if (RoomChangePending() || room == nullptr)
        return;
    CInstance* next = nullptr;
    for (CInstance* instance = room->active.first; instance != nullptr; instance = next) {
        // Taken before the handler runs, so the walk does not follow the links of an instance the
        // handler has changed.
        next = instance->next;
        if (!instance->IsLive())
            continue;
        // For clean-up the skip condition is the error flag; for every other type it is the
        // pending-room-change filter.
        if (type == EVENT_CLEANUP ? Error_CodeFailed
                                  : RoomChangePending() && !PassesPendingRoomChange(instance, type))
            continue;
        PerformEvent(instance, instance, instance->object_index, type, number);
    }
}

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t moment)
{
    if (RoomChangePending())
        return;
    CTimeLine* timeline = TimeLine_Get(timelineIndex);
    if (timeline == nullptr)
        return;
    // A moment value is tagged: 0 means no moment, an odd value carries a script index in the bits
    // above the low one, and an even value is a CEvent pointer.
    const intptr_t eventValue = TimeLine_GetMomentEvent(timeline, moment);
    if (eventValue == 0)
        return;
    CurrentEventScope scope(EVENT_TYPE_TIMELINE_MOMENT, timelineIndex,
                            TimeLine_GetMomentTime(timeline, moment));
    if ((eventValue & 1) != 0) {
        RValue result;
        // For example, a tagged value of 7 runs script 3.
        Script_Perform(static_cast<int32_t>(eventValue >> 1), self, other, 0, &result, nullptr);
        Value_Release(&result);
    } else {
        reinterpret_cast<CEvent*>(eventValue)->Execute(self, other);
    }
}

void Event_Inherited(CInstance* self, CInstance* other)
{
    // Room creation code and timeline moments have no object whose parent
    // could be meant.
    if (CurrentEvent_Type < 0 || CurrentEvent_Type >= EVENT_TYPE_COUNT)
        return;
    // CurrentEvent_Object is the defining object, so with C inheriting from B and B from A,
    // running B's inherited handler on a C instance makes this call run A's handler, not B's
    // again.
    const CObject* object = Object_FindByIndex(CurrentEvent_Object);
    if (object == nullptr || object->parentIndex < 0)
        return;
    // Goes through PerformEventObject, so the inherited handler is subject to the same room-change
    // and clean-up filters as a direct call.
    PerformEventObject(self, other, object->parentIndex, CurrentEvent_Type, CurrentEvent_Number);
}

// ---- The step dispatchers ------------------------------------------------------

void HandleStep(int32_t stepKind)
{
    ProfilerMarker marker(PROFILE_HANDLE_STEP);
    PerformListed(EVENT_STEP, stepKind);
}

void HandleAlarm()
{
    ProfilerMarker marker(PROFILE_HANDLE_ALARM);
    // One serial covers all twelve alarms, so an instance created by one alarm handler is not
    // visited by the later alarms of the same pass.
    const uint64_t serial = Event_TakeDispatchSerial();
    for (int32_t alarm = 0; alarm < EVENT_ALARM_COUNT; ++alarm) {
        Event_WalkListed(EVENT_ALARM, alarm, serial, [alarm](CInstance* instance) {
            int32_t& counter = instance->alarms[alarm];
            // An alarm at 0 becomes -1 without firing; -1 stays -1.
            if (counter < 0)
                return;
            // The counter fires only on the step that brings it to exactly 0: a counter set to 3
            // fires on the third call, and the next call takes it to -1.
            if (--counter == 0)
                PerformEventInstance(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void Event_KeyboardAll(int32_t key) { PerformListed(EVENT_KEYBOARD, key); }
void Event_KeyPressAll(int32_t key) { PerformListed(EVENT_KEYPRESS, key); }
void Event_KeyReleaseAll(int32_t key) { PerformListed(EVENT_KEYRELEASE, key); }
void Event_MouseAll(int32_t number) { PerformListed(EVENT_MOUSE, number); }

void Event_AsyncAll(int32_t number)
{
    // Numbers outside this set are dropped before any serial is taken.
    const bool dispatched = (number >= 60 && number <= 64) || number == 66 || number == 67 ||
                            (number >= 69 && number <= 75);
    if (!dispatched)
        return;
    // Calls PerformEvent directly, so neither the room-change filter nor the clean-up rule applies
    // here.
    Event_WalkListed(EVENT_OTHER, number, Event_TakeDispatchSerial(), [number](CInstance* instance) {
        PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, number);
    });
}
