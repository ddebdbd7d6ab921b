// The ending's credits with a 674-line "credits.txt" in the game built from
// content/ (data.win beside the program), frame by frame through
// `Run_Frame` (step and draw, drawn off screen) with the clock in fixed
// steps: the white out makes the credits, which draw every line in every
// frame wherever it stands. The bench times 600 frames from the bottom of
// the play area, then moves the credits to 60 pixels before their end and
// times the frames to the hand-over. Reports the frames, the mean, 95th
// percentile and longest frame against the 16.7 ms of a frame at 60 Hz. The
// save area is a folder of the bench's own, where the file is read first.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/Frame.h"
#include "runner/startup/FrameLoop.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kLines = 674;
constexpr int kOpeningFrames = 600;
constexpr int kFrameLimit = 2000;
constexpr double kBeforeTheEnd = 60;

bool Has(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

CInstance* FirstOf(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

// A save area of the bench's own holding the credits file.
std::string OwnSaveArea()
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "credits-bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    Main_ResetPaths();
    return root.string();
}

void WriteCredits()
{
    const std::string folder = GetSavePrePend();
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "credits.txt", std::ios::binary);
    file << "THE CREDITS\n";
    for (int i = 1; i < kLines; ++i)
        file << (i % 9 == 0 ? std::string() : "Somebody who helped, line " + std::to_string(i)) << "\n";
}

// The ending room with only the white out running: the credits come in
// the next frame.
void StartCredits()
{
    game::Call(bi::room_goto, nullptr, nullptr, {rm::ending});
    Run_Frame();
    for (const int object : {obj::o_WhiteScreenIn, obj::o_FallingCoinSpawner})
        game::Call(bi::instance_destroy, nullptr, nullptr, {object});
    CInstance* white = Command_InstanceCreate(obj::o_WhiteScreenOut, 0, 0);
    game::Set(white, bv::image_alpha, 1);
    Run_Frame();
}

void BM_Credits(benchmark::State& state)
{
    game_bench::KeepVideoUp();
    const std::string saveArea = OwnSaveArea();
    for (auto _ : state) {
        if (const char* failure = game_bench::EnterFirstRoom(true)) {
            state.SkipWithError(failure);
            break;
        }
        WriteCredits();
        StartCredits();
        CInstance* credits = FirstOf(obj::o_Credits);
        if (credits == nullptr) {
            state.SkipWithError("no credits were made");
            break;
        }
        const double lines = game::Call(bi::array_length_1d, credits, credits, {game::Get(credits, gv::mStrings)}).Real();

        game_bench::FrameTimes frames;
        for (int frame = 0; frame < kOpeningFrames && Has(obj::o_Credits); ++frame)
            frames.Frame();
        // The last line 60 pixels short of its mark above the play area.
        const double top = game::CallScript(scr::get_gamespace_top, nullptr, nullptr).Real();
        const double lastBelowFirst = 32 + 16 * (lines - 2);
        if (Has(obj::o_Credits))
            game::Set(credits, bv::y, top - 32 - lastBelowFirst + kBeforeTheEnd);
        for (int frame = 0; frame < kFrameLimit && Has(obj::o_Credits); ++frame)
            frames.Frame();

        state.PauseTiming();
        frames.Report(state, "");
        state.counters["lines"] = lines;
        state.counters["ended"] = Has(obj::o_Credits) ? 0 : 1;
        game_bench::StopGame();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(saveArea);
}

BENCHMARK(BM_Credits)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
