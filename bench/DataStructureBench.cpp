// Data structures on the paths the game leans on: the tween library's
// priority queue (`ds_priority_delete_min` over 1,000 entries), a
// 1,000 x 1,000 `ds_grid_add_region`, and JSON and CSV on the sizes the
// reference script (bench/ds_reference.py, run by bench/ds_compare.sh)
// measures with Python's json and csv modules; and plain map use (add,
// find, delete, walk) at sizes on both sides of where a map takes buckets.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runner/support/CsvLoader.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/DSPriority.h"
#include "runner/support/Json.h"

namespace {

RValue Number(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

// Fill 1,000 pairs, then take the minimum out one by one; a round is 1,000
// deletions, so the time per deletion is the round's time / 1,000.
void BM_PriorityDeleteMin1000(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> priority(0.0, 1000.0);
    for (auto _ : state) {
        state.PauseTiming();
        auto* queue = new CDS_Priority();
        for (int i = 0; i < 1000; ++i) {
            RValue value = Number(i), key = Number(priority(rng));
            queue->Add(&value, &key);
        }
        state.ResumeTiming();
        RValue out = Number(0);
        for (int i = 0; i < 1000; ++i)
            queue->DeleteMin(&out);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        delete queue;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PriorityDeleteMin1000)->Unit(benchmark::kMicrosecond);

void BM_GridAddRegion1000(benchmark::State& state)
{
    CDS_Grid grid(1000, 1000);
    RValue one = Number(1);
    for (auto _ : state)
        grid.OpRegion(DS_GRID_ADD, 0, 0, 999, 999, &one);
    benchmark::DoNotOptimize(grid.Cell(999, 999)->val);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_GridAddRegion1000)->Unit(benchmark::kMicrosecond);

// The map the reference script builds too: "key<i>" -> i * 0.5 for even i,
// "text <i>" for odd i.
int32_t JsonBenchMap()
{
    int32_t id = DsMap_Create();
    CDS_Map* map = DsMap_Get(id);
    char key[32], text[32];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(key, sizeof key, "key%d", i);
        std::snprintf(text, sizeof text, "text %d", i);
        map->AddEntry(key, i * 0.5, i % 2 == 0 ? nullptr : text);
    }
    return id;
}

void BM_JsonEncode10000(benchmark::State& state)
{
    const int32_t id = JsonBenchMap();
    char* text = nullptr;
    for (auto _ : state)
        DsMap_ToJsonString(id, &text);
    MemoryManager_Free(text);
    DsMap_Destroy(id);
}
BENCHMARK(BM_JsonEncode10000)->Unit(benchmark::kMicrosecond);

void BM_JsonDecode10000(benchmark::State& state)
{
    const int32_t id = JsonBenchMap();
    char* text = nullptr;
    DsMap_ToJsonString(id, &text);
    DsMap_Destroy(id);
    for (auto _ : state) {
        const int32_t made = Json_ParseToMap(text, -1);
        state.PauseTiming();
        DsMap_Destroy(made);
        state.ResumeTiming();
    }
    MemoryManager_Free(text);
}
BENCHMARK(BM_JsonDecode10000)->Unit(benchmark::kMicrosecond);

// Keys as games use them: whole numbers and short strings, in turn.
std::vector<RValue> MapKeys(int count)
{
    std::vector<RValue> keys;
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "key%d", i);
        keys.push_back(i % 2 == 0 ? Number(i) : Ds_TextValue(text));
    }
    return keys;
}

void ReleaseKeys(std::vector<RValue>& keys)
{
    for (RValue& key : keys)
        Value_Release(&key);
}

// A map made, filled, every key found, a quarter deleted and added again,
// then destroyed: the ds_map_add / ds_map_find_value / ds_map_delete path.
void BM_MapAddFindDelete(benchmark::State& state)
{
    std::vector<RValue> keys = MapKeys(int(state.range(0)));
    const RValue value = Number(1);
    for (auto _ : state) {
        auto* map = new CDS_Map();
        for (const RValue& key : keys)
            map->Add(&key, &value);
        for (const RValue& key : keys)
            benchmark::DoNotOptimize(map->Find(&key));
        for (size_t i = 0; i < keys.size(); i += 4)
            map->Delete(&keys[i]);
        for (size_t i = 0; i < keys.size(); i += 4)
            map->Add(&keys[i], &value);
        delete map;
    }
    ReleaseKeys(keys);
}
BENCHMARK(BM_MapAddFindDelete)->Arg(4)->Arg(16)->Arg(64)->Arg(1000);

// A built map walked the way scripts walk one: ds_map_find_first, then
// ds_map_find_next from each key.
void BM_MapWalk(benchmark::State& state)
{
    std::vector<RValue> keys = MapKeys(int(state.range(0)));
    const RValue value = Number(1);
    CDS_Map map;
    for (const RValue& key : keys)
        map.Add(&key, &value);
    for (auto _ : state) {
        int visited = 0;
        for (const DsMapEntry* entry = map.FindFirst(); entry != nullptr; entry = map.FindNext(&entry->key))
            ++visited;
        benchmark::DoNotOptimize(visited);
    }
    ReleaseKeys(keys);
}
BENCHMARK(BM_MapWalk)->Arg(4)->Arg(16)->Arg(64)->Arg(1000);

// About 10 MB of CSV with quoted fields; the reference script writes the
// same rows. Parsed and stored into a grid as `load_csv` does after the read.
const std::string& CsvText()
{
    static std::string text;
    if (text.empty()) {
        char row[128];
        for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) {
            std::snprintf(row, sizeof row, "%d,name %d,\"quoted, %d\",%d.25,plain\r\n", i, i, i, i);
            text += row;
        }
    }
    return text;
}

void BM_LoadCsv10MB(benchmark::State& state)
{
    const std::string& text = CsvText();
    for (auto _ : state) {
        std::string copy = text;
        CsvRows rows = CSV_ParseText(copy.data(), copy.size());
        const int32_t grid = DsGrid_Create(rows.width, int32_t(rows.cells.size()));
        for (size_t y = 0; y < rows.cells.size(); ++y)
            for (size_t x = 0; x < rows.cells[y].size(); ++x)
                DsGrid_SetCellText(grid, int(x), int(y), rows.cells[y][x].c_str());
        state.PauseTiming();
        delete DsGrid_Get(grid);
        DsGridTable.slots[grid] = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_LoadCsv10MB)->Unit(benchmark::kMillisecond);

}  // namespace
