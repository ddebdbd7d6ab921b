// Level generation on the game built from content/ (data.win beside the
// program), through the real runner (`Run_Frame`, drawn off screen, no
// pacing):
//   - BM_SpawnerCreate: the spawner's creation in room `game` (the level
//     set-up and the pre-scroll: 102 generator runs with the scroll loops
//     between them) for a story level, the final level and endless mode;
//     the anchor of the two below.
//   - BM_Course: a whole course run headless at a held 1/60 s step, the
//     distance counted as the distance counter does, from the start to the
//     level's end (endless mode to 1,500 m): steps per second against the
//     game's 60, the mean and longest step, and the most instances alive.
//   - BM_GeneratorRun: one generator run with a spawn every call (the
//     world scrolled by one interval between calls, instances leaving at
//     the top), against the 16.7-ms frame and the game's 1-ms share.
// Argument: the level (-1 endless, 26 the final level).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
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

GAME_BUILTIN(room_goto)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kStep = 1.0 / 60;

bool StartGame()
{
    game_bench::KeepVideoUp();
    return game_bench::EnterFirstRoom() == nullptr;
}

using game_bench::StopGame;
using game_bench::WallMicros;

CInstance* First(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

// Room `game` on the level, no run controller yet.
void EnterRoom(double level)
{
    CInstance* globals = First(obj::o_GlobalVars);
    game::Set(globals, gv::selectedLevelIndex, level < 0 ? 0 : level);
    game::Set(globals, gv::isEndless, level < 0);
    game::Set(globals, gv::scrollSpeedModifier, 1);
    if (game::Global(gv::topOffset).IsUndefined())
        game::SetGlobal(gv::topOffset, 0);
    game::Call(bi::room_goto, nullptr, nullptr, {rm::game});
    Run_Frame();
    game::Call(bi::random_set_seed, nullptr, nullptr, {1234});
}

int Alive() { return game::Call(bi::instance_number, nullptr, nullptr, {-3}).Int(); }

void BM_SpawnerCreate(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    EnterRoom(double(state.range(0)));
    Command_InstanceCreate(obj::o_GameLogic, 0, 0);
    int64_t total = 0;
    int runs = 0;
    for (auto _ : state) {
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_PlatformSpawner});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Scrollables});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_BaseFlyEnemy});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
        Run_Frame();
        const int64_t start = WallMicros();
        Command_InstanceCreate(obj::o_PlatformSpawner, 0, 0);
        total += WallMicros() - start;
        ++runs;
    }
    state.counters["create_ms"] = double(total) / std::max(runs, 1) / 1000.0;
    StopGame();
}
BENCHMARK(BM_SpawnerCreate)->Arg(12)->Arg(26)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Course(benchmark::State& state)
{
    const double level = double(state.range(0));
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    int steps = 0;
    game_bench::WallTally tally;
    int peak = 0;
    for (auto _ : state) {
        EnterRoom(level);
        CInstance* logic = Command_InstanceCreate(obj::o_GameLogic, 0, 0);
        game::Set(logic, gv::pauseScrolling, 0);
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
        CInstance* counter = First(obj::o_DistanceCounter);
        const double end = level < 0 ? 1500 : game::Get(First(obj::o_GlobalVars), gv::levelMaxDist).Real() + 19;
        double metres = 0;
        while (metres < end && Run_Running == 1) {
            game::SetGlobal(gv::dt, kStep);
            tally.Time(Run_Frame);
            ++steps;
            metres += std::fabs(game::Get(logic, gv::dY).Real()) * 0.1;
            if (counter != nullptr)
                game::Set(counter, gv::mBottomMeters, metres);
            peak = std::max(peak, Alive());
        }
    }
    state.counters["steps"] = steps;
    state.counters["steps_per_s"] = steps / (double(tally.total) / 1e6);
    state.counters["step_ms_mean"] = double(tally.total) / std::max(steps, 1) / 1000.0;
    state.counters["step_ms_max"] = double(tally.longest) / 1000.0;
    state.counters["peak_instances"] = peak;
    StopGame();
}
BENCHMARK(BM_Course)->Arg(12)->Arg(13)->Arg(24)->Arg(25)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratorRun(benchmark::State& state)
{
    const double level = double(state.range(0));
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    EnterRoom(level);
    CInstance* logic = Command_InstanceCreate(obj::o_GameLogic, 0, 0);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    game::Set(logic, gv::dY, 0);
    const int script = game::Get(spawner, gv::mPlatformUpdateFunc).Int();
    game_bench::WallTally tally;
    int runs = 0;
    for (auto _ : state) {
        game::Set(spawner, gv::mDistElapsed, 55.11);
        game::Set(spawner, gv::mSpawnState, level < 0 ? 7 : 1);
        tally.Time([&] { game::CallScript(script, spawner, spawner); });
        ++runs;
        // The world moves on by one row; rows past the top leave.
        state.PauseTiming();
        Run_Frame();
        state.ResumeTiming();
    }
    state.counters["run_us_mean"] = double(tally.total) / std::max(runs, 1);
    state.counters["run_us_max"] = double(tally.longest);
    state.counters["share_of_1ms"] = double(tally.total) / std::max(runs, 1) / 1000.0;
    StopGame();
}
BENCHMARK(BM_GeneratorRun)->Arg(12)->Arg(24)->Arg(-1)->Iterations(2000);

}  // namespace
