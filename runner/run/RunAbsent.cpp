// Legacy joysticks, gestures and the profiler as they are until they are
// built: nothing is connected, tracked or measured.
#include "runner/run/RunAbsent.h"

// Answers for the legacy joysticks, which come later: none is connected.
void Joystick_Events() {}
// Answers for touch gestures, which come later: none is tracked.
void Gestures_Free() {}
// Answers for touch gestures, which come later: no gesture to raise.
void Gesture_Process() {}
