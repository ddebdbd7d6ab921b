// A frame of the character select screen in the game built from content/
// (data.win beside the runner), through the real start-up and `Run_Frame`
// (step and draw, no display, fixed steps): the carousel with its 13
// sprites, caption, description box, medal, coin label and the room's
// buttons, English texts loaded. The same room with the screen's objects
// deactivated gives the engine's own frame; the difference is what the
// select screen's game code costs, with the built-ins and drawing it asks
// for. The first game a process starts draws several times slower on the
// software renderer, whatever it draws: one unmeasured session runs first.
// Counters: wall time (mean, 95th percentile) and the CPU time per frame
// of the main thread and of the whole process. Anchor:
// FrameBench (the idle frame).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/foundation/CharacterData.h"
#include "runner/core/Console.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(instance_activate_all)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN_VARIABLE(locales)
GAME_BUILTIN_VARIABLE(localeIndex)

namespace {

constexpr int kFrames = 600;

game::Value Make(double x, double y, int object)
{
    return game::Run(kwl_Script_instance_create, nullptr, nullptr, {x, y, object});
}

int32_t FirstId(int object) { return game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int(); }

void Managers()
{
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (!game::Call(bi::instance_exists, nullptr, nullptr, {manager}).Bool())
            Make(0, 0, manager);
    if (!game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_TextManager}).Bool()) {
        static const char* const kLocales[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};
        const int32_t texts = Make(0, 0, obj::o_TextManager).Int();
        game::SetOf(texts, bv::mTexts, game::Call(bi::ds_map_create, nullptr, nullptr));
        for (int i = 0; i < 12; ++i)
            game::SetOf(texts, bv::locales, kLocales[i], i);
        game::SetOf(texts, bv::localeIndex, 0);
        game::Run(kwl_Script_load_text, nullptr, nullptr, {"en"});
        game::Run(kwl_Script_load_character_description, nullptr, nullptr);
    }
    // Some characters unlocked, coins for some of the rest.
    const int32_t save = FirstId(obj::o_SaveData);
    game::SetOf(save, gv::coins, 700);
    for (const char* name : {"Biker", "Mummy", "Kong"})
        game::Call(bi::ds_list_add, nullptr, nullptr, {game::GetOf(save, gv::unlockedCharacters), name});
    game::Call(bi::ds_list_add, nullptr, nullptr, {game::GetOf(save, gv::beatenBossCharacters), "Player"});
}

// The screen the room's code builds, where it has not.
void SelectScreen()
{
    if (game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_CharacterDisplay}).Bool())
        return;
    const double centre = game::CallScript(scr::get_screencenter_x, nullptr, nullptr).Real();
    const double rowY = 0.4 * 320;
    Make(0, 0, obj::o_CoinLabel);
    Make(centre, rowY + 14, obj::o_CharacterName);
    Make(0, rowY, obj::o_CharacterDisplay);
    const int32_t box = Make(centre, rowY + 80, obj::o_CharacterDescription).Int();
    game::SetOf(box, gv::mCaption, "Longer speed boosts\nMore spikes");
    Make(centre + 30, rowY - 60, obj::o_MedalDisplay);
}

bool StartSelectScreen(benchmark::State& state)
{
    game_bench::KeepVideoUp();
    if (const char* failure = game_bench::LoadGame(true)) {
        state.SkipWithError(failure);
        return false;
    }
    Run_Frame();
    Managers();
    game::Call(bi::room_goto, nullptr, nullptr, {rm::charselect});
    Run_Frame();
    SelectScreen();
    // Past the carousel's start-up and the first tweens.
    for (int i = 0; i < 60; ++i)
        Run_Frame();
    return true;
}

using game_bench::StopGame;
using game_bench::ThreadCpuMicros;

bool WarmUp(benchmark::State& state)
{
    static bool warm = false;
    if (warm)
        return true;
    if (!StartSelectScreen(state))
        return false;
    for (int i = 0; i < kFrames; ++i)
        Run_Frame();
    StopGame();
    warm = true;
    return true;
}

// Argument 1: the screen runs; 0: its objects are deactivated.
void BM_CharSelectFrame(benchmark::State& state)
{
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    if (!WarmUp(state) || !StartSelectScreen(state)) {
        MainConsole = savedMain;
        return;
    }
    if (state.range(0) == 0)
        for (const int object : {obj::o_CoinLabel, obj::o_CharacterName, obj::o_CharacterDisplay, obj::o_CharSprite,
                                 obj::o_CharacterDescription, obj::o_MedalDisplay, obj::o_LeftButton,
                                 obj::o_RightButton, obj::o_GoButton, obj::o_UnlockButton})
            game::Call(bi::instance_deactivate_object, nullptr, nullptr, {object});
    game_bench::FrameTimes times;
    const double cpu = ThreadCpuMicros();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int i = 0; i < kFrames && Run_Running == 1; ++i)
            times.Frame();
    const auto spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
    const double frames = double(times.ms.size());
    state.counters["us_per_frame"] = frames > 0 ? spent.count() / frames : 0.0;
    state.counters["main_cpu_us_per_frame"] = frames > 0 ? (ThreadCpuMicros() - cpu) / frames : 0.0;
    times.Report(state, "");
    game::Call(bi::instance_activate_all, nullptr, nullptr);
    StopGame();
    MainConsole = savedMain;
}
BENCHMARK(BM_CharSelectFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
