// A frame of the level map in the game built from content/ (data.win beside
// the runner), through the real start-up and `Run_Frame` (step and draw, no
// display, fixed steps): the column of 27 level buttons (boss markers and
// world separators among them), the highlight with its number, the walker,
// the path line down to level 20, the spike borders and the glowing endless
// button, with the column scrolling between levels 10 and 20 every 45
// frames, on a GUI layer of 569 x 320, of 1920 x 1080 and of 1280 x 720 (what
// the game's full screen sets on a 1280 x 720 display). The same room
// with the map's objects deactivated gives the engine's own frame; the
// difference is what the map's game code costs, with the built-ins and
// drawing it asks for. One unmeasured session runs first (the first game a
// process starts draws slower on the software renderer).
// Counters: wall time per frame (mean, 95th percentile, longest; against
// the 16.7 ms of a frame at 60 Hz) and the main thread's CPU time per frame.
// Anchor: GameLoadBench (load to the first frame) and FrameBench.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "runner/core/Console.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(instance_activate_all)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kFrames = 600;
constexpr int kScrollEvery = 45;
constexpr int kGuiSizes[][2] = {{569, 320}, {1920, 1080}, {1280, 720}};

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

int32_t FirstId(int object) { return game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int(); }

void Make(int object)
{
    game::Run(kwl_Script_instance_create, nullptr, nullptr, {0, 0, object});
}

bool StartLevelMap(benchmark::State& state, int gui)
{
    game_bench::KeepVideoUp();
    if (const char* failure = game_bench::LoadGame(true)) {
        state.SkipWithError(failure);
        return false;
    }
    Run_Frame();
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (!Has(manager))
            Make(manager);
    // Twenty levels open, the walker on level 10, endless mode not yet entered.
    const int32_t save = FirstId(obj::o_SaveData);
    game::SetOf(save, gv::levelProgress, 20);
    game::SetOf(save, gv::unlockedLevels, 20);
    game::SetOf(save, gv::lastPlayedLevel, 10);
    game::SetOf(save, gv::hasPlayedEndless, 0);
    game::Call(bi::room_goto, nullptr, nullptr, {rm::levelselect});
    Run_Frame();
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    game::SetGlobal(gv::pause, 0);
    game::Call(bi::display_set_gui_size, nullptr, nullptr, {kGuiSizes[gui][0], kGuiSizes[gui][1]});
    for (int i = 0; i < 60; ++i)
        Run_Frame();
    return Has(obj::o_LevelSelector);
}

using game_bench::StopGame;
using game_bench::ThreadCpuMicros;

bool WarmUp(benchmark::State& state)
{
    static bool warm = false;
    if (warm)
        return true;
    if (!StartLevelMap(state, 0))
        return false;
    for (int i = 0; i < kFrames; ++i)
        Run_Frame();
    StopGame();
    warm = true;
    return true;
}

// The selection jumps between levels 10 and 20: the column eases to it.
void Scroll(int frame)
{
    if (frame % kScrollEvery != 0)
        return;
    const int32_t selector = FirstId(obj::o_LevelSelector);
    const bool down = frame / kScrollEvery % 2 == 0;
    game::SetOf(selector, gv::mButtonIndex, down ? 20 : 10);
    game::SetOf(selector, bv::y, down ? -20 * 62 : -10 * 62);
}

// Argument 0: the GUI size (569 x 320, 1920 x 1080, 1280 x 720); argument 1: the map
// runs (1) or its objects are deactivated (0).
void BM_LevelMapFrame(benchmark::State& state)
{
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    if (!WarmUp(state) || !StartLevelMap(state, int(state.range(0)))) {
        MainConsole = savedMain;
        return;
    }
    if (state.range(1) == 0)
        for (const int object : {obj::o_LevelSelector, obj::o_LevelButton, obj::o_LevelButtonHighlight,
                                 obj::o_LevelSelectChar, obj::o_ToEndlessButton, obj::o_ToEndlessLocked})
            game::Call(bi::instance_deactivate_object, nullptr, nullptr, {object});
    game_bench::FrameTimes frames;
    frames.ms.reserve(kFrames);
    const double cpu = ThreadCpuMicros();
    for (auto _ : state)
        for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
            if (state.range(1) != 0)
                Scroll(i);
            frames.Frame();
        }
    const double cpuMs = (ThreadCpuMicros() - cpu) / 1000;
    if (!frames.ms.empty()) {
        frames.Report(state, "");
        state.counters["main_cpu_ms"] = cpuMs / double(frames.ms.size());
        state.counters["budget_ms"] = 1000.0 / 60;
    }
    game::Call(bi::instance_activate_all, nullptr, nullptr);
    StopGame();
    MainConsole = savedMain;
}
BENCHMARK(BM_LevelMapFrame)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
