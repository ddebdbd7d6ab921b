// The death's colour pass in the game built from content/ (data.win beside
// the program), frame by frame through `Run_Frame` (step and draw, drawn
// off screen) with the clock in fixed steps, in the test room: view 0 drawn
// into the game surface, the full-colour overlay cleared, and both drawn
// over the GUI layer through the colour-adjustment shader while the
// desaturation runs. Once with the view and window at the game's own
// 569 x 320 and once at 1920 x 1080 (both surfaces at that size); each
// size also without the pass, for the pass's own share. Reports the mean,
// 95th percentile and longest frame against the 16.7 ms of a frame at 60 Hz.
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
#include "runner/object/InstanceList.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/run/Startup.h"

GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN(display_set_gui_size)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(surface_resize)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN(window_set_size)
GAME_BUILTIN_VARIABLE(application_surface)
GAME_BUILTIN_VARIABLE(view_hport)
GAME_BUILTIN_VARIABLE(view_wport)

namespace {

constexpr int kWarmFrames = 10;
constexpr int kTimedFrames = 300;

struct Size {
    const char* name;
    double width, height;
};
constexpr Size kSizes[] = {{"569x320", 569, 320}, {"1920x1080", 1920, 1080}};

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

double TimedFrame()
{
    const auto start = std::chrono::steady_clock::now();
    Run_Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, const std::string& name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (const double m : ms)
        sum += m;
    state.counters[name + "_mean_ms"] = sum / double(ms.size());
    state.counters[name + "_p95_ms"] = ms[size_t(double(ms.size() - 1) * 0.95)];
    state.counters[name + "_max_ms"] = ms.back();
}

std::vector<double> Measure()
{
    for (int i = 0; i < kWarmFrames; ++i)
        Run_Frame();
    std::vector<double> ms;
    for (int i = 0; i < kTimedFrames; ++i)
        ms.push_back(TimedFrame());
    return ms;
}

// The room's view, port, window, GUI layer and application surface at the
// size, held there: the camera controller that would size the view back
// every step is taken out.
void UseSize(const Size& size)
{
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_CameraMan});
    const game::Value camera = game::Call(bi::view_get_camera, nullptr, nullptr, {0});
    game::Call(bi::camera_set_view_size, nullptr, nullptr, {camera, size.width, size.height});
    // The view arrays are set through any instance, as the game's code does.
    CInstance* holder = Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_GlobalVars, 0}).Int());
    game::Set(holder, bv::view_wport, size.width, 0);
    game::Set(holder, bv::view_hport, size.height, 0);
    game::Call(bi::window_set_size, nullptr, nullptr, {size.width, size.height});
    game::Call(bi::display_set_gui_size, nullptr, nullptr, {size.width, size.height});
    game::Call(bi::surface_resize, nullptr, nullptr, {game::Get(holder, bv::application_surface), size.width, size.height});
}

void BM_ColourPass(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }
    for (auto _ : state) {
        CodeLink_Current = nullptr;
        ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE, "--fixed-step"}, false);
        if (!Runner_InitSubsystems()) {
            state.SkipWithError("the subsystems did not start");
            break;
        }
        FrameDisplay.pacing = false;
        StartupSequence();
        if (Run_Running != 1) {
            state.SkipWithError("the game did not start");
            break;
        }
        Run_Frame();
        for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
            if (!Has(manager))
                Command_InstanceCreate(manager, 0, 0);
        game::Call(bi::window_set_fullscreen, nullptr, nullptr, {false});
        game::Call(bi::random_set_seed, nullptr, nullptr, {2046});
        for (const Size& size : kSizes) {
            game::Call(bi::room_goto, nullptr, nullptr, {rm::temp});
            Run_Frame();
            UseSize(size);
            const std::vector<double> plain = Measure();
            // As the player's death and the game-over sequence make them.
            Command_InstanceCreate(obj::o_GfxPreprocessing, 0, 0);
            if (!Has(obj::o_GfxPostprocessing))
                Command_InstanceCreate(obj::o_GfxPostprocessing, 0, 0);
            Command_InstanceCreate(obj::o_DoDesaturation, 0, 0);
            const std::vector<double> pass = Measure();
            if (!Has(obj::o_GfxPreprocessing)) {
                state.SkipWithError("the game surface did not last");
                break;
            }
            Report(state, std::string("plain_") + size.name, plain);
            Report(state, std::string("pass_") + size.name, pass);
        }
        state.PauseTiming();
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ColourPass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
