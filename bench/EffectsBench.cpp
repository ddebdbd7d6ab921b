// The game's busiest effect frames, in the game built from content/
// (data.win beside the program), stepped and drawn through the real runner
// (`Run_Frame`, drawn off screen by the GL driver, no pacing) with a held
// step of 1/60 s, 600 frames after 10 of warm-up:
// - BM_HitSparks: the play room with its pool, all 20 hit sparks shown at
//   once (handed out again as soon as they are back), each drawing its
//   spikes into its own surface and publishing the flash. Argument: the
//   sparks kept showing (0 is the room alone).
// - BM_EndingShower: the ending room with 100 falling coins over a floor
//   of walls, each with a drop shadow, and gold sparks as pick-ups throw
//   them (2 per coin every second: about 350 alive, each two filled
//   circles). Arguments: the coins (0 is the room alone) and whether the
//   sparks fly.
// Reports the mean and longest frame against the 16.7 ms of a frame at
// 60 Hz. Anchor: FallingCoinBench (the shower without shadows and sparks).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/HitFxPool.h"
#include "game/effects/Shadow.h"
#include "game/effects/Sparks.h"
#include "game/foundation/InstanceCompat.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random_set_seed)

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 10;
constexpr double kStep = 1.0 / 60;
constexpr int kFloorY = 222;
constexpr int kSparkEvery = 60;  // frames

bool StartGame(int room)
{
    game_bench::KeepVideoUp();
    if (!game_bench::StartGame(room))
        return false;
    // A held step time makes every run the same.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dt, kStep);
    game::SetGlobal(gv::dt2, kStep);
    game::Call(bi::random_set_seed, nullptr, nullptr, {1});
    return Run_Running == 1;
}

struct Timing : game_bench::WallTally {
    void Frame() { Time(Run_Frame); }

    void Report(benchmark::State& state) const
    {
        state.counters["frame_ms_mean"] = double(total) / kFrames / 1000.0;
        state.counters["frame_ms_max"] = double(longest) / 1000.0;
    }
};

int CountOf(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

// Parked sparks go out again over the middle of the play area, so that
// `sparks` show at every frame.
void KeepSparks(int sparks)
{
    for (int shown = CountOf(obj::o_HitFx); shown < sparks; ++shown) {
        const double x = 200 + (shown * 37) % 170;
        const double y = 60 + (shown * 53) % 200;
        game::Run(kwl_Script_get_hitfx_from_pool, nullptr, nullptr, {shown % 2 == 0 ? 0.5 : 1.0, x, y});
    }
}

void BM_HitSparks(benchmark::State& state)
{
    const int sparks = int(state.range(0));
    if (!StartGame(rm::game)) {
        state.SkipWithError("the game did not start");
        return;
    }
    if (!game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_HitFxPool}).Bool())
        game::Run(kwl_Script_instance_create, nullptr, nullptr, {0, 0, obj::o_HitFxPool});
    for (int i = 0; i < kWarmUp; ++i) {
        KeepSparks(sparks);
        Run_Frame();
    }
    Timing timing;
    int least = sparks;
    for (auto _ : state) {
        for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
            KeepSparks(sparks);
            least = std::min(least, CountOf(obj::o_HitFx));
            timing.Frame();
        }
    }
    timing.Report(state);
    state.counters["sparks_shown_least"] = least;
    game_bench::StopGame();
}
BENCHMARK(BM_HitSparks)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EndingShower(benchmark::State& state)
{
    const int coins = int(state.range(0));
    const bool sparks = state.range(1) != 0;
    if (!StartGame(rm::ending)) {
        state.SkipWithError("the game did not start");
        return;
    }
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_FallingCoinSpawner});
    for (int wallX = 188; wallX < 380; wallX += 16)
        game::Run(kwl_Script_instance_create, nullptr, nullptr, {wallX, kFloorY, obj::o_Wall});
    std::vector<game::Value> shower;
    for (int i = 0; i < coins; ++i) {
        const game::Value coin = game::Run(kwl_Script_instance_create, nullptr, nullptr,
                                           {204 + (i * 37) % 160, 40 - (i % 10) * 12, obj::o_FallingCoin});
        game::Run(kwl_Script_create_shadow, nullptr, nullptr, {coin, 0.25});
        shower.push_back(coin);
    }
    const auto sparkle = [&shower, sparks](int frame) {
        if (!sparks || frame % kSparkEvery != 0)
            return;
        for (size_t i = 0; i < shower.size(); ++i)
            game::Run(kwl_Script_spawn_particles, nullptr, nullptr,
                      {2, 204 + double((i * 37) % 160), 40 + double((i * 13) % 170), obj::o_GoldParticle});
    };
    for (int i = 0; i < kWarmUp; ++i) {
        sparkle(i);
        Run_Frame();
    }
    Timing timing;
    int mostSparks = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
            sparkle(i);
            mostSparks = std::max(mostSparks, CountOf(obj::o_GoldParticle));
            timing.Frame();
        }
    }
    timing.Report(state);
    state.counters["shadows"] = CountOf(obj::o_Shadow);
    state.counters["sparks_most"] = mostSparks;
    game_bench::StopGame();
}
BENCHMARK(BM_EndingShower)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
