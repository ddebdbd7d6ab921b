// The profiler's cost per frame: one frame of 1,000 built-in calls inside
// 100 code entries inside the step (the marker pattern the interpreter and
// the frame loop make), each call a small fixed piece of arithmetic. Three
// variants with the same work: no marker calls at all, the marker calls
// with the profiler off, and with it on. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
// so that the variants alternate; off should match the bare frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runner/core/Timing.h"
#include "runner/object/Profiler.h"

namespace {

constexpr int kCodeEntries = 100;
constexpr int kCallsPerEntry = 10;

enum class Markers { None, Off, On };

// A built-in's stand-in: a short dependent chain the compiler cannot fold.
uint64_t Work(uint64_t x)
{
    for (int i = 0; i < 8; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

uint64_t Frame(Markers markers, uint64_t seed)
{
    const bool calls = markers != Markers::None;
    if (calls) {
        Profiler_BeginFrame();
        Profiler_BeginFrameMarker();
    }
    for (int entry = 0; entry < kCodeEntries; ++entry) {
        if (calls)
            Profiler_BeginMarker(PROFILER_KIND_CODE, entry);
        for (int call = 0; call < kCallsPerEntry; ++call) {
            if (calls)
                Profiler_BeginMarker(PROFILER_KIND_BUILTIN, call);
            seed = Work(seed);
            benchmark::DoNotOptimize(seed);
            if (calls)
                Profiler_EndMarker();
        }
        if (calls)
            Profiler_EndMarker();
    }
    if (calls) {
        Profiler_EndFrameMarker();
        Profiler_EndFrame();
    }
    return seed;
}

void BM_ProfilerFrame(benchmark::State& state)
{
    const auto markers = Markers(state.range(0));
    Timing_Init();
    // A dump file enables the profiler; an empty name leaves it off. The
    // report is never written here.
    Profiler_Init(markers == Markers::On ? "/dev/null" : "", 0);
    uint64_t seed = 1;
    for (auto _ : state)
        seed = Frame(markers, seed);
    benchmark::DoNotOptimize(seed);
    state.SetLabel(markers == Markers::None ? "no markers" : markers == Markers::Off ? "profiler off" : "profiler on");
    Profiler_Free();
}

}  // namespace

BENCHMARK(BM_ProfilerFrame)->Arg(int(Markers::None))->Arg(int(Markers::Off))->Arg(int(Markers::On));
