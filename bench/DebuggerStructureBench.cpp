// The game-structure reply the debugger asks for first, over the game's
// own data.win (built from content/): its size and the time to write it.
#include <benchmark/benchmark.h>

#include "bench/GameBench.h"
#include "runner/debugger/DebuggerStructure.h"
#include "runner/debugger/DebuggerWire.h"

namespace {

void BM_GameStructurePacket(benchmark::State& state)
{
    game_bench::KeepVideoUp();
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        DebugWriter reply;
        Debug_WriteGameStructure(reply);
        bytes = reply.Bytes().size();
        benchmark::DoNotOptimize(reply.Bytes().data());
    }
    state.counters["bytes"] = double(bytes);
    game_bench::StopGame();
}
BENCHMARK(BM_GameStructurePacket)->Unit(benchmark::kMillisecond);

}  // namespace
