#pragma once
// The part of the main loop that is not built yet, as the rest of the
// engine calls it: the profiler, which answers as an engine without it:
// it is off.

#include <cstdint>

void Profiler_Init();
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_Dump();
void Profiler_Free();

// Opens a marker of `kind` (0 built-in, 1 code entry, 6 engine label) for
// `id` while the profiler is active, and closes the innermost one.
void Profiler_BeginMarker(int32_t kind, int32_t id);
void Profiler_EndMarker();
