// The game's own data.win (built from content/ beside the program) from the
// start of the load to the end of the first frame, through the real
// start-up: command line, subsystems, the start-up sequence (load, the
// code link's check of every routine, preparation, the first room) and one
// frame drawn off screen. Anchor: LoadBench, the load of a writer-made file
// of about 5 MB.
#include <benchmark/benchmark.h>

#include "bench/GameBench.h"
#include "runner/run/Frame.h"
#include "runner/startup/FrameLoop.h"

namespace {

void BM_GameLoadToFirstFrame(benchmark::State& state)
{
    // Video stays up between runs: the GL driver is loaded once, not once
    // per iteration.
    game_bench::KeepVideoUp();
    for (auto _ : state) {
        if (const char* failure = game_bench::LoadGame()) {
            state.SkipWithError(failure);
            break;
        }
        Run_Frame();
        state.PauseTiming();
        game_bench::StopGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameLoadToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
