// The ending's coin shower at its fullest: the game built from content/
// (data.win beside the program) in room `ending`, with 100 falling coins
// dropped over the middle of the play area onto a floor of walls, stepped
// and drawn through the real runner (`Run_Frame`, drawn off screen by the
// GL driver, no pacing) for 600 frames of a held 1/60 s after 10 frames
// of warm-up: the coins fall, bounce and come to rest, each step testing
// the walls and the player's absence and each draw adding its glow under
// additive blending. Arguments: the number of coins (0 is the room alone,
// so the difference is what the coins cost) and whether they are drawn
// (0: invisible, which leaves their steps alone). Reports the mean and
// longest frame, the 95th percentile and the CPU time a frame of the main
// thread and of the whole process. Anchor: FrameBench (the idle loop).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/room/CommandInstance.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(visible)

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 10;
constexpr double kStep = 1.0 / 60;
constexpr int kFloorY = 222;

// The room's own spawner and the frame-time updater go: the bench's coins
// and a held step time make every run the same.
void LayShower(int coins, bool drawn)
{
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_FallingCoinSpawner});
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dt, kStep);
    for (int wallX = 188; wallX < 380; wallX += 16)
        Command_InstanceCreate(obj::o_Wall, float(wallX), float(kFloorY));
    for (int i = 0; i < coins; ++i) {
        CInstance* coin =
            Command_InstanceCreate(obj::o_FallingCoin, float(204 + (i * 37) % 160), float(40 - (i % 10) * 12));
        game::Set(coin, bv::visible, drawn);
    }
    for (int i = 0; i < kWarmUp; ++i)
        Run_Frame();
}

void BM_FallingCoins(benchmark::State& state)
{
    const int coins = int(state.range(0));
    game_bench::KeepVideoUp();
    if (!game_bench::StartGame(rm::ending)) {
        state.SkipWithError("the game did not start");
        return;
    }
    LayShower(coins, state.range(1) != 0);
    game_bench::FrameTimes frames;
    for (auto _ : state)
        for (int i = 0; i < kFrames && Run_Running == 1; ++i)
            frames.Frame();
    frames.Report(state, "frame_");
    state.counters["coins_left"] = game::Call(bi::instance_number, nullptr, nullptr, {obj::o_FallingCoin}).Real();
    game_bench::StopGame();
}
BENCHMARK(BM_FallingCoins)
    ->Args({0, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
