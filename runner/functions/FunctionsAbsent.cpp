#include "runner/functions/FunctionsAbsent.h"

// Answers for queued script calls until they are built: no thread can
// queue one, so the queue is always empty.
void Script_RunQueuedCalls() {}
