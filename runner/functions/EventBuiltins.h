#pragma once
// The event and alarm built-ins of the miscellaneous group, and the direct
// forms compiled game code calls without the dispatcher (`Event_Inherited`
// lives with the event dispatch). Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// User event n is other event 10 + n.
void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number);
void Event_User(CInstance* self, CInstance* other, int32_t n);

namespace event_builtins {

void F_EventInherited(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventPerform(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventUser(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_EventPerformObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AlarmSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AlarmGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace event_builtins
