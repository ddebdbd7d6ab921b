#pragma once
// Event dispatch: every event handler runs through `PerformEvent`, which
// finds the handler in an object's event map, guards against runaway
// nesting, records which event is running and runs the handler's code.
//
// The entry points in front of it apply the rule that a pending room change
// silences most events: while one is pending only create, pre-create,
// destroy, alarm and other events run, and only for persistent instances or
// in a persistent room; clean-up events run unless a raised error has left
// the error flag set.
//
// The step dispatchers walk the per-event object lists (EventTable.h) and
// each listed object's own instances; they skip destroyed and deactivated
// instances and those created during the same dispatch (whose creation
// serial is newer than the dispatch's); see EventWalk.h. The mouse stage
// (run/InputEvents.h) and the outside and boundary events (room/OutsideEvents.h)
// dispatch their own. Main thread only.

#include <cstdint>

class CInstance;

// The event running now: its type (-1 none, -2 room creation code, 100000
// a timeline moment), the object defining the running handler (for an
// inherited handler, the ancestor; the timeline for a moment) and the
// sub-number (the moment's time for a moment). Every setter restores the
// previous values when its code has run.
extern int32_t CurrentEvent_Type;
extern int32_t CurrentEvent_Object;
extern int32_t CurrentEvent_Number;

// `PerformEvent` calls in progress; the 33rd nested call is refused.
extern int32_t PerformEvent_Depth;
constexpr int32_t PERFORM_EVENT_DEPTH_LIMIT = 32;

// Runs the handler of (type, number) in the object's event map on self
// with other; nothing when the object or the handler is missing. Past the
// nesting limit it reports a fatal error and runs nothing.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
// The room-change filter, then `PerformEvent`.
void PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type,
                        int32_t number);
// Nothing for a null self; else `PerformEventObject` with self's object.
void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number);
// `PerformEvent` on every live instance of the current room's active list,
// self and other both the instance; nothing while a room change is
// pending. An event that starts a room change silences the rest of the
// walk as the filter says.
void PerformEventForAll(int32_t type, int32_t number);
// Runs one moment of a timeline: a `CEvent`, or a script for moments added
// at run time. Nothing while a room change is pending.
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t moment);

// The parent's handler of the running event, as compiled code calls it.
// Nothing outside an object event (room creation code, timeline moments)
// or when the running object or its parent does not exist.
void Event_Inherited(CInstance* self, CInstance* other);

// The step dispatchers.
void HandleStep(int32_t stepKind);  // 0 normal, 1 begin, 2 end
// Lowers every running alarm; an alarm that reaches exactly 0 fires.
void HandleAlarm();

// The performers the input stages call: every instance of every object
// listed for the event.
void Event_KeyboardAll(int32_t key);
void Event_KeyPressAll(int32_t key);
void Event_KeyReleaseAll(int32_t key);
void Event_MouseAll(int32_t number);
// Asynchronous events 60 to 64, 66, 67 and 69 to 75 (others do nothing),
// straight through `PerformEvent`: a pending room change does not silence
// them.
void Event_AsyncAll(int32_t number);

