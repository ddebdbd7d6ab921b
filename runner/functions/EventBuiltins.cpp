// Events on demand and alarm counters.

#include "runner/functions/EventBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"

namespace event_builtins {
namespace {

using Args = RValue*;

constexpr int32_t kFirstUserEvent = 10;

// Negative indexes wrap to large ones and fail the same test.
bool ValidAlarm(int32_t index) { return uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT); }

}  // namespace
}  // namespace event_builtins

void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number)
{
    PerformEventInstance(self, other, type, number);
}

void Event_User(CInstance* self, CInstance* other, int32_t n)
{
    // The number wraps as the 32-bit sum does: no number is refused here.
    const int32_t number = int32_t(uint32_t(n) + uint32_t(event_builtins::kFirstUserEvent));
    PerformEventInstance(self, other, EVENT_OTHER, number);
}

namespace event_builtins {

// Outside any event the current object is -1, which names no object. The
// handler found sets the current object to the object defining it, so a
// chain of handlers that each call this climbs one defining object at a
// time.
void F_EventInherited(RValue&, CInstance* self, CInstance* other, int, Args)
{
    if (!Object_Exists(CurrentEvent_Object))
        return;
    const CObject* object = Object_FindByIndex(CurrentEvent_Object);
    const int32_t parent = object->parentIndex;
    if (!Object_Exists(parent))
        return;
    PerformEventObject(self, other, parent, CurrentEvent_Type, CurrentEvent_Number);
}

void F_EventPerform(RValue&, CInstance* self, CInstance* other, int, Args args)
{
    const int32_t type = VXGI32(args, 0);
    const int32_t number = VXGI32(args, 1);
    Event_Perform(self, other, type, number);
}

void F_EventUser(RValue&, CInstance* self, CInstance* other, int, Args args)
{
    Event_User(self, other, VXGI32(args, 0));
}

void F_EventPerformObject(RValue&, CInstance* self, CInstance* other, int, Args args)
{
    const int32_t object = VXGI32(args, 0);
    const int32_t type = VXGI32(args, 1);
    const int32_t number = VXGI32(args, 2);
    PerformEventObject(self, other, object, type, number);
}

void F_AlarmSet(RValue&, CInstance* self, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const int32_t value = VXGI32(args, 1);
    if (self != nullptr && ValidAlarm(index))
        self->SetAlarm(index, value);
}

void F_AlarmGet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    Builtin_SetNumber(result, self != nullptr && ValidAlarm(index) ? double(self->GetAlarm(index)) : -1.0);
}

}  // namespace event_builtins
