// Name-table lookups and inserts: the engine's Robin-Hood `Hash` against
// std::unordered_map over the same keys. Both keep the caller's texts
// (string_view keys for the map), so neither pays for copying names.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runner/core/Hash.h"

namespace {

// Identifier-like names of 4 to 20 characters, all distinct.
const std::vector<std::string>& Names(size_t count)
{
    // One name set per count, kept for the whole process, so every benchmark of one size shares
    // the same names and the generation stays outside the timing.
    static std::unordered_map<size_t, std::vector<std::string>> cache;
    std::vector<std::string>& names = cache[count];
    if (names.empty()) {
        // Seeding with the count makes each set the same on every run.
        std::mt19937 rng(static_cast<uint32_t>(count));
        std::uniform_int_distribution<int> length(4, 20);
        // 0 to 36 gives 37 indices, one per character of the alphabet (26 letters, '_' and 10
        // digits); index 37 would be the string's terminating null.
        std::uniform_int_distribution<int> letter(0, 36);
        const char alphabet[] = "abcdefghijklmnopqrstuvwxyz_0123456789";
        // Duplicates are dropped, so the loop ends only once count distinct names exist.
        std::unordered_map<std::string, bool> seen;
        while (names.size() < count) {
            std::string name;
            for (int n = length(rng); n > 0; --n)
                name.push_back(alphabet[letter(rng)]);
            if (seen.emplace(name, true).second)
                names.push_back(name);
        }
    }
    return names;
}

void BM_Hash_Find(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    // A copy, so each probe is a different buffer with the same text, and a match must compare
    // characters rather than addresses.
    const std::vector<std::string> probes = names;  // other texts, as callers have
    // Starting at 128 slots means the 1,000 and 100,000 sets grow the table while they are being
    // inserted.
    Hash table(128);
    for (size_t i = 0; i < names.size(); ++i)
        table.Insert(names[i].c_str(), static_cast<intptr_t>(i));
    for (auto _ : state) {
        intptr_t sum = 0;
        for (const std::string& probe : probes)
            sum += table.At(table.FindSlotByName(probe.c_str())).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

void BM_UnorderedMap_Find(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    const std::vector<std::string> probes = names;  // other texts, as callers have
    // The string_view keys point into the cached names, which outlive the map.
    std::unordered_map<std::string_view, intptr_t> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i], static_cast<intptr_t>(i));
    for (auto _ : state) {
        intptr_t sum = 0;
        for (const std::string& probe : probes)
            sum += map.find(std::string_view(probe.c_str()))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

void BM_Hash_FindMissing(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    std::vector<std::string> missing;
    // '#' is not in the alphabet, so no probe can equal any name and found stays 0.
    for (const std::string& name : names)
        missing.push_back(name + "#");
    Hash table(128);
    for (size_t i = 0; i < names.size(); ++i)
        table.Insert(names[i].c_str(), static_cast<intptr_t>(i));
    for (auto _ : state) {
        int found = 0;
        for (const std::string& probe : missing)
            found += table.FindSlotByName(probe.c_str()) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(missing.size()));
}

void BM_UnorderedMap_FindMissing(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    std::vector<std::string> missing;
    for (const std::string& name : names)
        missing.push_back(name + "#");
    std::unordered_map<std::string_view, intptr_t> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i], static_cast<intptr_t>(i));
    for (auto _ : state) {
        int found = 0;
        for (const std::string& probe : missing)
            found += map.find(std::string_view(probe.c_str())) != map.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(missing.size()));
}

// Filling a table from the engine's usual starting size of 128 slots.
void BM_Hash_Insert(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Both the construction and the destruction of the table fall inside the timed loop.
        Hash table(128);
        for (size_t i = 0; i < names.size(); ++i)
            table.Insert(names[i].c_str(), static_cast<intptr_t>(i));
        // Reading Count keeps the inserts from being optimised away.
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_UnorderedMap_Insert(benchmark::State& state)
{
    const auto& names = Names(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::string_view, intptr_t> map;
        for (size_t i = 0; i < names.size(); ++i)
            map.emplace(names[i], static_cast<intptr_t>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

}  // namespace

BENCHMARK(BM_Hash_Find)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Find)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Hash_FindMissing)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_FindMissing)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Hash_Insert)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Insert)->Arg(100)->Arg(1000)->Arg(100000);
