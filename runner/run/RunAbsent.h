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

void Profiler_Init();
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_Dump();
void Profiler_Free();

// Opens a marker of `kind` (0 built-in, 1 code entry, 6 engine label) for
// `id` while the profiler is active, and closes the innermost one.
void Profiler_BeginMarker(int32_t kind, int32_t id);
void Profiler_EndMarker();
