// The profiler as it is until it is built: nothing is measured.
#include "runner/run/RunAbsent.h"

// Answers for the profiler, which comes later: it is off.
void Profiler_Init() {}
// Answers for the profiler, which comes later: it is off.
void Profiler_BeginFrame() {}
// Answers for the profiler, which comes later: it is off.
void Profiler_EndFrame() {}
// Answers for the profiler, which comes later: it is off.
void Profiler_Dump() {}
// Answers for the profiler, which comes later: it is off.
void Profiler_Free() {}

// Answers for the profiler, still to be built: it is never active.
void Profiler_BeginMarker(int32_t, int32_t) {}

// Answers for the profiler, still to be built: no marker is open.
void Profiler_EndMarker() {}
