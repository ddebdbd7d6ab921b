/*
 * Defines the step clock's storage, all zero until the step first advances it.
 */
#include "runner/core/StepClock.h"

int64_t Step_Time = 0;
int64_t Step_DeltaTime = 0;
int32_t Step_Counter = 0;
