#pragma once
// Opens an engine marker of the profiler for a scope's lifetime, when a
// profiler is installed; the marker is closed on every way out of the scope.

#include <cstdint>

#include "runner/core/Code.h"

class ProfilerMarker {
public:
    // The kind the profiler files engine markers under.
    static constexpr int32_t kEngineLabel = 6;

    explicit ProfilerMarker(int32_t label)
    {
        if (Code_Services.profilerBegin != nullptr)
            Code_Services.profilerBegin(kEngineLabel, label);
    }
    ~ProfilerMarker()
    {
        if (Code_Services.profilerBegin != nullptr && Code_Services.profilerEnd != nullptr)
            Code_Services.profilerEnd();
    }
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;
};
