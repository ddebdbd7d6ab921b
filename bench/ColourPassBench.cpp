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

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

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

game_bench::FrameTimes Measure()
{
    for (int i = 0; i < kWarmFrames; ++i)
        Run_Frame();
    game_bench::FrameTimes frames;
    for (int i = 0; i < kTimedFrames; ++i)
        frames.Frame();
    return frames;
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
    game_bench::KeepVideoUp();
    for (auto _ : state) {
        if (const char* failure = game_bench::EnterFirstRoom(true)) {
            state.SkipWithError(failure);
            break;
        }
        game::Call(bi::window_set_fullscreen, nullptr, nullptr, {false});
        game::Call(bi::random_set_seed, nullptr, nullptr, {2046});
        for (const Size& size : kSizes) {
            game::Call(bi::room_goto, nullptr, nullptr, {rm::temp});
            Run_Frame();
            UseSize(size);
            const game_bench::FrameTimes plain = Measure();
            // As the player's death and the game-over sequence make them.
            Command_InstanceCreate(obj::o_GfxPreprocessing, 0, 0);
            if (!Has(obj::o_GfxPostprocessing))
                Command_InstanceCreate(obj::o_GfxPostprocessing, 0, 0);
            Command_InstanceCreate(obj::o_DoDesaturation, 0, 0);
            const game_bench::FrameTimes pass = Measure();
            if (!Has(obj::o_GfxPreprocessing)) {
                state.SkipWithError("the game surface did not last");
                break;
            }
            // No frame count: every size runs the same number of frames.
            plain.Report(state, std::string("plain_") + size.name + "_", false);
            pass.Report(state, std::string("pass_") + size.name + "_", false);
        }
        state.PauseTiming();
        game_bench::StopGame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ColourPass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
