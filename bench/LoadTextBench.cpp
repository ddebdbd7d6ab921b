// load_text of the game's largest language file, through the real
// start-up on the built data.win: the text manager's table emptied and
// refilled line by line with the file built-ins, the map and the debug
// console, as a language switch does. The aim is under 5 ms a load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/foundation/Text.h"
#include "runner/room/CommandInstance.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_size)

namespace {

// The code of the largest language file beside the data file.
std::string LargestLocale()
{
    namespace fs = std::filesystem;
    std::string best = "en";
    uintmax_t bestSize = 0;
    for (const char* code : {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"}) {
        const fs::path path = fs::path(GAME_DATA_FILE).parent_path() / (std::string(code) + ".txt");
        std::error_code error;
        const uintmax_t size = fs::file_size(path, error);
        if (!error && size > bestSize) {
            best = code;
            bestSize = size;
        }
    }
    return best;
}

void BM_LoadText(benchmark::State& state)
{
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
        return;
    }
    CInstance* manager = Command_InstanceCreate(obj::o_TextManager, 0, 0);
    game::Set(manager, bv::mTexts, game::Call(bi::ds_map_create, manager, manager));
    const std::string code = LargestLocale();
    // Each entry is echoed to the consoles, as in the game (run with
    // standard output sent to /dev/null).
    for (auto _ : state)
        game::Run(kwl_Script_load_text, nullptr, nullptr, {code.c_str()});
    state.counters["entries"] =
        game::Call(bi::ds_map_size, manager, manager, {game::Get(manager, bv::mTexts)}).Real();
    state.SetLabel(code + ".txt");
    game_bench::StopGame();
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

}  // namespace
