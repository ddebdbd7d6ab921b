// Built-in services that other threads use, as they are until built.
#include "runner/functions/FunctionsAbsent.h"

// Answers for queued script calls, which come later: no thread can queue
// one, so the queue is always empty.
void Script_RunQueuedCalls() {}
