#pragma once
// The display names of events, as error reports name the event in which an
// error happened. A formatted name lives in a shared buffer until the next
// call of the same kind. Main thread only.

#include <cstdint>

// The name of the event of `type` and `number`.
const char* Event_GetName(int32_t type, int32_t number);
// The names of keys (virtual-key codes), mouse sub-events, other events
// and asynchronous events; "<unknown>" for numbers without one.
const char* Event_GetKeyName(uint32_t code);
const char* Event_GetMouseName(uint32_t number);
const char* Event_GetOtherName(uint32_t number);
const char* Event_GetAsyncName(uint32_t number);
