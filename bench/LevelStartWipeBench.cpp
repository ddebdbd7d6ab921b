// The level-start wipe in the game built from content/ (data.win beside
// the program): an `o_TransitionOut2` held with all nine layers on screen
// (each a clear of its surface, a silhouette sprite and a full-screen
// surface draw), frame by frame through `Run_Frame` (step and draw, drawn
// off screen) at a fixed step, at a GUI (and window) of 569 x 320 and of
// 1920 x 1080. Reports the mean, 95th percentile and longest frame of the
// room with the wipe, and the mean of the same room without it, against
// the 16.7 ms of a frame at 60 Hz.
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

GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN(window_set_size)

namespace {

constexpr int kWarmFrames = 30;
constexpr int kFrames = 300;
// Every layer is drawn once the phase of layer 0 is -0.2 or less; at
// -0.5 the outer four are full-screen clears and the inner five carry a
// silhouette.
constexpr double kAllLayersPhase = -0.5;

game_bench::FrameTimes Measure(int count)
{
    game_bench::FrameTimes frames;
    for (int i = 0; i < count; ++i)
        frames.Frame();
    return frames;
}

void BM_LevelStartWipe(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    game_bench::KeepVideoUp();
    for (auto _ : state) {
        if (game_bench::EnterFirstRoom(true) != nullptr) {
            state.SkipWithError("the game did not start");
            break;
        }
        game::Call(bi::window_set_fullscreen, nullptr, nullptr, {false});
        game::Call(bi::window_set_size, nullptr, nullptr, {width, height});
        game::Call(bi::room_goto, nullptr, nullptr, {rm::temp});
        Run_Frame();
        game::Call(bi::display_set_gui_size, nullptr, nullptr, {width, height});
        for (int i = 0; i < kWarmFrames; ++i)
            Run_Frame();
        const game_bench::FrameTimes without = Measure(kFrames);
        // Idle (no room named), so it never leaves; its phase held with
        // every layer on screen.
        CInstance* wipe = Command_InstanceCreate(obj::o_TransitionOut2, 0, 0);
        game::Set(wipe, gv::mT, kAllLayersPhase);
        for (int i = 0; i < kWarmFrames; ++i)
            Run_Frame();
        const game_bench::FrameTimes with = Measure(kFrames);
        state.PauseTiming();
        with.Report(state, "wipe_", false);
        state.counters["room_mean_ms"] = without.Mean();
        state.counters["budget_ms"] = 1000.0 / 60.0;
        game_bench::StopGame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LevelStartWipe)
    ->Args({569, 320})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
