// The run's display in the game built from content/ (data.win beside the
// program), frame by frame through `Run_Frame` (step and draw, drawn off
// screen) with the clock in fixed steps: the play room's run with its
// distance counter, label and a coin popping up twice a second; then the
// same run under the open pause menu; then the game-over screen with the
// story meter filling, the distance number counting, the game-over menu
// coming in and the title letters bouncing. Reports the frames, the mean,
// 95th percentile and longest frame of each against the 16.7 ms of a frame
// at 60 Hz.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/UIElements.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kPlayFrames = 600;
constexpr int kPauseFrames = 300;
constexpr int kGameOverFrames = 360;

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }
CInstance* FirstOf(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}
CInstance* Make(int object, double px, double py) { return Command_InstanceCreate(object, float(px), float(py)); }
CInstance* FirstOrMake(int object) { return Has(object) ? FirstOf(object) : Make(object, 0, 0); }

using Phase = game_bench::FrameTimes;

// The pre-processing surface the menus and meters draw into. Until the
// colour pass keeps its own, the bench makes it (again after a display
// reset, which takes every surface).
void KeepSurface()
{
    if (!Has(obj::o_GfxPreprocessing))
        return;
    CInstance* pre = FirstOf(obj::o_GfxPreprocessing);
    const game::Value surface = game::Get(pre, gv::mSurface2);
    if (!surface.IsUndefined() && game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool())
        return;
    game::Set(pre, gv::mSurface2, game::Call(bi::surface_create, nullptr, nullptr, {569, 320}));
}

double TimedFrame()
{
    KeepSurface();
    return game_bench::TimedFrame();
}

void Play(Phase& play)
{
    CInstance* coins = FirstOrMake(obj::o_PlayerCoinCounter);
    for (int frame = 0; frame < kPlayFrames && Run_CurrentRoomIndex == rm::game; ++frame) {
        if (frame % 30 == 0 && Has(obj::o_PlayerCoinCounter))
            game::Call(bi::event_perform, coins, coins, {7, 10});
        play.Add(TimedFrame());
    }
}

void Pause(Phase& pause)
{
    CInstance* menu = Make(obj::o_UIPauseContainer, 284, 110);
    for (int frame = 0; frame < kPauseFrames && Run_CurrentRoomIndex == rm::game; ++frame)
        pause.Add(TimedFrame());
    game::Call(bi::instance_destroy, menu, menu);
}

// The game-over screen as the game-over sequence builds it, drawn into the
// pre-processing surface.
void GameOver(Phase& over)
{
    FirstOrMake(obj::o_GfxPreprocessing);
    KeepSurface();
    game::SetOf(obj::o_GlobalVars, gv::levelMaxDist, 400);
    game::SetOf(obj::o_GameLogic, gv::playerScore, 300);
    CInstance* number = Make(obj::o_DistanceCounterGUI, 0, 0);
    game::Set(number, gv::mPlayerMeters, 300);
    Make(obj::o_ProgressMeter, 0, 60);
    Make(obj::o_ToastedLabel, 0, 0);
    CInstance* menu = Make(obj::o_UIGameOverContainer, 284, 172);
    const game::Value me = game::Get(menu, bv::id);
    const int entries[] = {obj::o_GameOverRestartButton, obj::o_GameOverContinueButton, obj::o_GameOverHomeButton};
    for (int i = 0; i < 3; ++i)
        game::Run(kwl_Script_add_ui_element, menu, menu, {me, entries[i], 0, 24 + 35 * i});
    game::Run(kwl_Script_start_ui, menu, menu, {me, 2});
    for (int frame = 0; frame < kGameOverFrames && Run_CurrentRoomIndex == rm::game; ++frame)
        over.Add(TimedFrame());
}

void BM_HudFrames(benchmark::State& state)
{
    game_bench::KeepVideoUp();
    for (auto _ : state) {
        if (const char* failure = game_bench::EnterFirstRoom(true)) {
            state.SkipWithError(failure);
            break;
        }
        game::Call(bi::random_set_seed, nullptr, nullptr, {2026});
        game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, 3);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, 0);
        game::Call(bi::room_goto, nullptr, nullptr, {rm::game});
        Run_Frame();
        FirstOrMake(obj::o_GameLogic);
        FirstOrMake(obj::o_DistanceCounter);

        Phase play, pause, over;
        Play(play);
        Pause(pause);
        GameOver(over);
        state.PauseTiming();
        play.Report(state, "play_");
        pause.Report(state, "pause_");
        over.Report(state, "gameover_");
        state.counters["budget_ms"] = 1000.0 / 60.0;
        game_bench::StopGame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_HudFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
