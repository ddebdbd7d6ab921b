#pragma once
// The display names of events, as error reports name the event in which an
// error happened.

#include <cstdint>

// The name of the event of `type` and `number`.
const char* Event_GetName(int32_t type, int32_t number);
