#include "runner/object/EventNames.h"

// Answers for event names, whose Part comes later: every event is unknown.
const char* Event_GetName(int32_t, int32_t) { return "<Unknown Event>"; }
