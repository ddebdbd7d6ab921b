// Legacy joysticks, gestures and the profiler as they are until they are
// built: nothing is connected, tracked or measured.
#include "runner/run/RunAbsent.h"

// Answers for the legacy joysticks, which come later: none is connected.
void Joystick_Events() {}
// Answers for touch gestures, which come later: none is tracked.
void Gestures_Free() {}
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
// Answers for touch gestures, which come later: no gesture to raise.
void Gesture_Process() {}

// Answers for the profiler, still to be built: it is never active.
void Profiler_BeginMarker(int32_t, int32_t) {}

// Answers for the profiler, still to be built: no marker is open.
void Profiler_EndMarker() {}
