#pragma once
// Opens an engine marker of the profiler for a scope's lifetime; the marker
// is closed on every way out of the scope.

#include <cstdint>

#include "runner/object/Profiler.h"

class ProfilerMarker {
public:
    // The kind the profiler files engine markers under.
    static constexpr int32_t kEngineLabel = PROFILER_KIND_LABEL;

    explicit ProfilerMarker(int32_t label) { Profiler_BeginMarker(kEngineLabel, label); }
    ~ProfilerMarker() { Profiler_EndMarker(); }
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;
};
