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
// longest frame. Anchor: FrameBench (the idle loop).
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <stdlib.h>

#include <algorithm>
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

GAME_BUILTIN(room_goto)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(visible)

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 10;
constexpr double kStep = 1.0 / 60;
constexpr int kFloorY = 222;

int64_t WallMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool StartGame()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }
    CodeLink_Current = nullptr;
    ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE}, false);
    if (!Runner_InitSubsystems())
        return false;
    FrameDisplay.pacing = false;
    StartupSequence();
    if (Run_Running != 1)
        return false;
    Run_Frame();
    game::Call(bi::room_goto, nullptr, nullptr, {rm::ending});
    Run_Frame();
    return Run_Running == 1;
}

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
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    LayShower(coins, state.range(1) != 0);
    int64_t total = 0;
    int64_t longest = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames && Run_Running == 1; ++i) {
            const int64_t start = WallMicros();
            Run_Frame();
            const int64_t spent = WallMicros() - start;
            total += spent;
            longest = std::max(longest, spent);
        }
    }
    state.counters["frame_ms_mean"] = double(total) / kFrames / 1000.0;
    state.counters["frame_ms_max"] = double(longest) / 1000.0;
    state.counters["coins_left"] = game::Call(bi::instance_number, nullptr, nullptr, {obj::o_FallingCoin}).Real();
    Run_End();
    Runner_StopIO();
    ShutdownRunner();
    Runner_ResetGlobals();
}
BENCHMARK(BM_FallingCoins)
    ->Args({0, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
