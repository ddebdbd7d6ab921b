#pragma once
// The profiler: per frame, how long each stage takes and how often it runs,
// as a call tree of markers. Stages open and close markers around their
// work; the results go into a text report ("-profiledump") or to the
// debugger link on request. The time spent inside the profiler itself is
// measured and taken out of every figure. Main thread only.
//
// A marker key is 32 bits: the kind in the top 4 bits, the id in the low 28.
// Kinds: 0 a built-in (its table index), 1 a code entry (its code index),
// 6 an engine label (the table in Profiler.cpp).

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t PROFILER_KIND_BUILTIN = 0;
constexpr int32_t PROFILER_KIND_CODE = 1;
constexpr int32_t PROFILER_KIND_LABEL = 6;

// Engine labels the frame itself opens.
constexpr int32_t PROFILER_LABEL_UPDATE_ACTIVE_LISTS = 7;
constexpr int32_t PROFILER_LABEL_DRAW_ROOM = 12;
constexpr int32_t PROFILER_LABEL_SOUND_TICK = 17;
constexpr int32_t PROFILER_LABEL_ROOM_SPEED_SYNC = 20;
constexpr int32_t PROFILER_LABEL_DO_A_STEP = 21;
constexpr int32_t PROFILER_LABEL_START_FRAME = 25;
constexpr int32_t PROFILER_LABEL_END_FRAME = 26;

// Set while the current frame is being profiled. The marker calls test it
// first, so that a frame without profiling costs one flag test per marker.
extern bool Profiler_FrameActive;

// Made at game start. With a dump file the profiler is enabled at once and
// reports every `intervalSeconds` (0: only at the end); a name without a
// folder goes into the save area. Without one it keeps a frame history
// for the debugger (legacy object model only).
void Profiler_Init(const std::string& dumpFile, int32_t intervalSeconds);
void Profiler_SetEnabled(bool on);
// The debugger link and modal dialogs pause it; a paused frame is not counted.
void Profiler_SetPaused(bool on);

void Profiler_BeginFrame();
void Profiler_EndFrame();
// Around the frame's step (label "DoAStep"); also sums the step times.
void Profiler_BeginFrameMarker();
void Profiler_EndFrameMarker();

// The unconditional forms behind the inline ones below.
void Profiler_OpenMarker(int32_t kind, int32_t id);
void Profiler_CloseMarker();

inline void Profiler_BeginMarker(int32_t kind, int32_t id)
{
    if (Profiler_FrameActive)
        Profiler_OpenMarker(kind, id);
}
inline void Profiler_EndMarker()
{
    if (Profiler_FrameActive)
        Profiler_CloseMarker();
}
// Closes the innermost marker on the way out of a stage that failed.
inline void Profiler_EndIfActive() { Profiler_EndMarker(); }

// Writes the report file; the error console says where, or that it failed.
void Profiler_Dump();
// The answer to the debugger's profiler request (little-endian words),
// which also resets the figures; only a 0 word while a frame is profiled
// or before any frame was counted.
void Profiler_WriteDebuggerData(std::vector<uint8_t>& out);
// Counts and totals back to 0 and an empty call tree.
void Profiler_Reset();
void Profiler_Free();

// Figures for the frame loop and for tests.
int64_t Profiler_PreviousOverhead();
int64_t Profiler_FrameCount();
int32_t Profiler_NodeCount();
bool Profiler_Enabled();
// The engine label of `id`, or null past the table.
const char* Profiler_LabelName(int32_t id);
