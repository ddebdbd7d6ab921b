// The platform spawner's Create in the game built from content/ (data.win
// beside the runner), through the real start-up, in room `game` with its
// run controller: the level set-up, the backdrop and the pre-scroll that
// runs the level's generator 102 times (126 on story level 0) and moves
// every scrolled instance each time. The argument is the number of
// scrolled instances already in the room (platforms and tiles a course
// holds); the figure is one Create, spawner destroyed between iterations.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "runner/core/Console.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/startup/FrameLoop.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

CInstance* Make(int object, double x = 0, double y = 0)
{
    const game::Value id = game::Run(kwl_Script_instance_create, nullptr, nullptr, {x, y, object});
    return Instance_FindById(id.Int());
}

void SpawnerCreate(benchmark::State& state, double level)
{
    const std::string folder = game_bench::UseOwnSaveArea(state, "bench-world");
    if (folder.empty())
        return;
    DummyConsole quiet;
    tagIConsole* const saved[] = {MainConsole, DebugConsole};
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
    } else {
        Run_Frame();
        for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
            if (!game::Call(bi::instance_exists, nullptr, nullptr, {manager}).Bool())
                Make(manager);
        CInstance* globals = Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_GlobalVars, 0}).Int());
        game::Set(globals, gv::selectedLevelIndex, level);
        game::Set(globals, gv::isEndless, 0);
        game::SetGlobal(gv::topOffset, 0);
        game::Call(bi::room_goto, nullptr, nullptr, {rm::game});
        Run_Frame();
        if (!game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_GameLogic}).Bool())
            Make(obj::o_GameLogic);
        for (int i = 0; i < state.range(0); ++i)
            Make(obj::o_Scrollables, 200 + (i % 18) * 10, 40 + i);
        MainConsole = &quiet;
        DebugConsole = &quiet;
        for (auto _ : state) {
            CInstance* spawner = Make(obj::o_PlatformSpawner);
            state.PauseTiming();
            game::Call(bi::instance_destroy, spawner, spawner);
            // The scrolled instances go back to where they started.
            for (int i = 0;; ++i) {
                const int32_t id = game::Call(bi::instance_find, nullptr, nullptr, {obj::o_Scrollables, i}).Int();
                if (id < 0)
                    break;
                game::SetOf(id, bv::y, 40 + i);
            }
            state.ResumeTiming();
        }
        MainConsole = saved[0];
        DebugConsole = saved[1];
        game_bench::StopGame();
    }
    std::filesystem::remove_all(folder);
}

void BM_SpawnerCreate(benchmark::State& state) { SpawnerCreate(state, 3); }
void BM_SpawnerCreateLevelZero(benchmark::State& state) { SpawnerCreate(state, 0); }

BENCHMARK(BM_SpawnerCreate)->Arg(0)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpawnerCreateLevelZero)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
