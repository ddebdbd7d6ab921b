#pragma once
// Script calls that a platform service queues from its own threads, run at
// the start of every step's asynchronous stage. The queue is a
// data-structure queue holding, per call, the script index, the argument
// count n and the n arguments. No desktop service queues calls, so there is
// no queue (-1) unless one is set.

#include <cstdint>

// The queue the calls come through (-1: none).
void ScriptCallbackQueue_Set(int32_t queueId);
int32_t ScriptCallbackQueue_Get();
// Runs every queued call, oldest first, with no self or other instance,
// under the queue's lock. A value in the script's place that is not a
// number, or is negative, is dropped.
void ScriptCallbackQueue_Process();
