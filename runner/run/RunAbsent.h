#pragma once
// The parts of the main loop, window and input that are not built yet, as
// the rest of the engine calls them: the legacy joysticks, touch gestures
// and the profiler. Each answers as an engine without it: no joystick is
// connected, no gesture is tracked, and the profiler is off.

#include <cstdint>

// The joystick stage of the step: the two legacy joysticks as mouse events.
void Joystick_Events();

// The touch gestures of the step (newer object model).
void Gesture_Process();
void Gestures_Free();

