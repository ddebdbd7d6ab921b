// The level-start wipe in the game built from content/ (data.win beside
// the program): an `o_TransitionOut2` held with all nine layers on screen
// (each a clear of its surface, a silhouette sprite and a full-screen
// surface draw), frame by frame through `Run_Frame` (step and draw, drawn
// off screen) at a fixed step, at a GUI (and window) of 569 x 320 and of
// 1920 x 1080. Reports the mean, 95th percentile and longest frame of the
// room with the wipe, and the mean of the same room without it, against
// the 16.7 ms of a frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/CodeLink.h"
#include "runner/object/CommandInstance.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/run/Startup.h"

GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(instance_exists)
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

double TimedFrame()
{
    const auto start = std::chrono::steady_clock::now();
    Run_Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double mean = 0, p95 = 0, max = 0;
};

Figures Measure(int frames)
{
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i)
        ms.push_back(TimedFrame());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    Figures f;
    for (const double m : ms)
        f.mean += m;
    f.mean /= double(ms.size());
    f.p95 = sorted[size_t(double(sorted.size() - 1) * 0.95)];
    f.max = sorted.back();
    return f;
}

bool StartGame()
{
    CodeLink_Current = nullptr;
    ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE, "--fixed-step"}, false);
    if (!Runner_InitSubsystems())
        return false;
    FrameDisplay.pacing = false;
    StartupSequence();
    if (Run_Running != 1)
        return false;
    Run_Frame();
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (!game::Call(bi::instance_exists, nullptr, nullptr, {manager}).Bool())
            Command_InstanceCreate(manager, 0, 0);
    return true;
}

void BM_LevelStartWipe(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }
    for (auto _ : state) {
        if (!StartGame()) {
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
        const Figures without = Measure(kFrames);
        // Idle (no room named), so it never leaves; its phase held with
        // every layer on screen.
        CInstance* wipe = Command_InstanceCreate(obj::o_TransitionOut2, 0, 0);
        game::Set(wipe, gv::mT, kAllLayersPhase);
        for (int i = 0; i < kWarmFrames; ++i)
            Run_Frame();
        const Figures with = Measure(kFrames);
        state.PauseTiming();
        state.counters["wipe_mean_ms"] = with.mean;
        state.counters["wipe_p95_ms"] = with.p95;
        state.counters["wipe_max_ms"] = with.max;
        state.counters["room_mean_ms"] = without.mean;
        state.counters["budget_ms"] = 1000.0 / 60.0;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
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
