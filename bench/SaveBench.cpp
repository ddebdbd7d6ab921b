// Save-write latency: the game's `save_data` (user event 0 of o_SaveData)
// in the running game built from content/ (data.win beside the runner),
// from the first field read to the renamed save.sav on disk, with a full
// save (two character lists, every key). The save area is a temporary
// folder ($XDG_DATA_HOME) under $TMPDIR (default /tmp); the write is
// flushed to the disk (file and folder) before it counts as done.
//
// Save-load time: the save data made (its create event reads save.sav) from
// a save whose unlocked list holds 20,000 to 120,000 names, the growth of
// that time with the list's length.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GameBench.h"
#include "game/foundation/SaveData.h"
#include "runner/core/Base64.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/core/RefArray.h"
#include "runner/object/InstanceList.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

namespace {

constexpr double kSaveData = 138;

RValue Number(double x)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = x;
    return v;
}

double CallBuiltin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    if (!Function_Find(name, &index))
        return -1;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    const double answer = Value_Kind(&result) == VALUE_NUMBER ? result.val : -1;
    Value_Release(&result);
    for (RValue& arg : args)
        Value_Release(&arg);
    return answer;
}

// Every character unlocked and five bosses beaten: the longest lists a
// player's save holds.
void FillLists(CInstance* save)
{
    const char* const names[] = {"Biker", "CaptainGinger", "Mummy", "Silhouette", "MisterCottons", "Snappy",
                                 "Kong", "SallyNox", "Potatoman", "Unicorn", "Blobert", "Motoko"};
    RValue unlocked, beaten;
    Variable_GetInstanceValue(save, Variable_FindOrAddName("unlockedCharacters"), ARRAY_INDEX_NONE, &unlocked);
    Variable_GetInstanceValue(save, Variable_FindOrAddName("beatenBossCharacters"), ARRAY_INDEX_NONE, &beaten);
    for (size_t i = 0; i < std::size(names); ++i) {
        RValue name;
        name.flags = 0;
        name.kind = VALUE_UNDEFINED;
        Value_SetString(&name, names[i]);
        CallBuiltin("ds_list_add", {unlocked, name});
        if (i < 5)
            CallBuiltin("ds_list_add", {beaten, name});
        Value_Release(&name);
    }
}

void SaveWrite(benchmark::State& state)
{
    // $TMPDIR picks the disk the save goes to (its fsync is most of the time).
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/bench-save-XXXXXX";
    char* folder = pattern.data();
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    Main_ResetPaths();
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
        std::filesystem::remove_all(folder);
        return;
    }
    CInstance* save = Instance_FindById(int32_t(CallBuiltin("instance_create_depth", {Number(0), Number(0), Number(0), Number(kSaveData)})));
    if (save == nullptr) {
        state.SkipWithError("no save data in the game");
    } else {
        FillLists(save);
        for (auto _ : state) {
            RValue result;
            result.kind = VALUE_UNDEFINED;
            kwl_Script_save_data(save, save, result, 0, nullptr);
            Value_Release(&result);
        }
    }
    game_bench::StopGame();
    std::filesystem::remove_all(folder);
}
BENCHMARK(SaveWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save whose unlocked list holds `names` names ("Player", then "Kong").
std::string LongListSave(int64_t names)
{
    std::string list = "Player";
    for (int64_t i = 1; i < names; ++i)
        list += ",Kong";
    std::string encoded((list.size() + 2) / 3 * 4 + 1, '\0');
    Base64_Encode(list.data(), list.size(), encoded.data());
    encoded.resize(encoded.size() - 1);
    return "[data]\r\ndata01=\"" + encoded + "\"\r\n";
}

void SaveLoadLongList(benchmark::State& state)
{
    const std::string folder = game_bench::UseOwnSaveArea(state, "bench-save-load");
    if (folder.empty())
        return;
    if (const char* failure = game_bench::LoadGame()) {
        state.SkipWithError(failure);
        std::filesystem::remove_all(folder);
        return;
    }
    // The game's save area, named after the game.
    std::filesystem::create_directories(folder + "/platformer");
    std::ofstream(folder + "/platformer/save.sav", std::ios::binary) << LongListSave(state.range(0));
    for (auto _ : state) {
        const double id = CallBuiltin("instance_create_depth", {Number(0), Number(0), Number(0), Number(kSaveData)});
        state.PauseTiming();
        if (Instance_FindById(int32_t(id)) == nullptr)
            state.SkipWithError("no save data in the game");
        CallBuiltin("instance_destroy", {Number(id)});
        state.ResumeTiming();
    }
    game_bench::StopGame();
    std::filesystem::remove_all(folder);
}
BENCHMARK(SaveLoadLongList)->Arg(20000)->Arg(60000)->Arg(120000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
