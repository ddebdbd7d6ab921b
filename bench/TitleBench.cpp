// A frame of the title screen in the game built from content/ (data.win
// beside the runner), through the real start-up and `Run_Frame` (step and
// draw, no display, fixed steps): the seven letter pieces and the second
// word bouncing every 4 s with their shine, the start prompt flashing, the
// play button, the screen filter over the GUI layer and the gradient, on a
// GUI layer of 569 x 320 and of 1280 x 720. The title's objects deactivated
// give the engine's own frame of the same room; the difference is what the
// title's game code costs, with the built-ins and drawing it asks for. One
// unmeasured session runs first (the first game a process starts draws
// slower on the software renderer).
// Counters: wall time per frame (mean, 95th percentile, longest; against
// the 16.7 ms of a frame at 60 Hz) and the main thread's CPU time per frame.
// Anchor: LevelMapBench (the same measure on the level map).
#include <benchmark/benchmark.h>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/Console.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"

GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(instance_activate_all)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(room_goto)

namespace {

constexpr int kFrames = 600;
// Past the drop-in: the second word has begun its first bounce, the flash
// is over and the prompt shows.
constexpr int kSettle = 90;
constexpr int kGuiSizes[][2] = {{569, 320}, {1280, 720}};

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

bool StartTitle(benchmark::State& state, int gui)
{
    game_bench::KeepVideoUp();
    if (const char* failure = game_bench::LoadGame(true)) {
        state.SkipWithError(failure);
        return false;
    }
    Run_Frame();
    game_bench::MakeManagers();
    game::Call(bi::room_goto, nullptr, nullptr, {rm::title});
    Run_Frame();
    game::Call(bi::display_set_gui_size, nullptr, nullptr, {kGuiSizes[gui][0], kGuiSizes[gui][1]});
    for (int i = 0; i < kSettle; ++i)
        Run_Frame();
    return Has(obj::o_Title);
}

bool WarmUp(benchmark::State& state)
{
    static bool warm = false;
    if (warm)
        return true;
    if (!StartTitle(state, 0))
        return false;
    for (int i = 0; i < kFrames; ++i)
        Run_Frame();
    game_bench::StopGame();
    warm = true;
    return true;
}

// Argument 0: the GUI size (569 x 320, 1280 x 720); argument 1: the title
// runs (1) or its objects are deactivated (0).
void BM_TitleFrame(benchmark::State& state)
{
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    if (!WarmUp(state) || !StartTitle(state, int(state.range(0)))) {
        MainConsole = savedMain;
        return;
    }
    if (state.range(1) == 0)
        for (const int object : {obj::o_Title, obj::o_BouncingObj, obj::o_FlashingStartGameLabel, obj::o_PlayButton})
            game::Call(bi::instance_deactivate_object, nullptr, nullptr, {object});
    game_bench::FrameTimes frames;
    frames.ms.reserve(kFrames);
    const double cpu = game_bench::ThreadCpuMicros();
    for (auto _ : state)
        for (int i = 0; i < kFrames && Run_Running == 1; ++i)
            frames.Frame();
    const double cpuMs = (game_bench::ThreadCpuMicros() - cpu) / 1000;
    if (!frames.ms.empty()) {
        frames.Report(state, "");
        state.counters["main_cpu_ms"] = cpuMs / double(frames.ms.size());
        state.counters["budget_ms"] = 1000.0 / 60;
    }
    game::Call(bi::instance_activate_all, nullptr, nullptr);
    game_bench::StopGame();
    MainConsole = savedMain;
}
BENCHMARK(BM_TitleFrame)->ArgsProduct({{0, 1}, {1, 0}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
