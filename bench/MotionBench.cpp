// mp_grid_path on a 512 x 512 grid with 30% of its cells forbidden (a
// fixed pattern), corner to corner, straight and with diagonals, and a
// search that floods every reachable cell and finds no way: the time of
// one search through the built-in, the path's points, and the allocations
// a search makes after the first, which must be none.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/Path.h"
#include "runner/functions/MotionPlanningBuiltins.h"
#include "runner/motion/MotionGridTable.h"

#include "AllocationCount.h"

namespace {

constexpr int32_t kSide = 512;
constexpr int32_t kCell = 8;

RValue Number(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

// A grid with 30% of its cells forbidden, the corners' 2 x 2 cells free;
// with `walled`, the goal's corner closed off by a forbidden ring.
int32_t MakeGrid(bool walled)
{
    const int32_t grid = MPGrid_Create(0, 0, kSide, kSide, kCell, kCell);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int32_t i = 0; i < kSide; ++i)
        for (int32_t j = 0; j < kSide; ++j)
            if (percent(random) < 30)
                MPGrid_AddCell(grid, i, j);
    MPGrid_ClearRectangle(grid, 0, 0, 2 * kCell - 1, 2 * kCell - 1);
    MPGrid_ClearRectangle(grid, (kSide - 2) * kCell, (kSide - 2) * kCell, kSide * kCell - 1, kSide * kCell - 1);
    if (walled) {
        const int32_t near = (kSide - 3) * kCell;
        MPGrid_AddRectangle(grid, near, near, kSide * kCell - 1, near);
        MPGrid_AddRectangle(grid, near, near, near, kSide * kCell - 1);
    }
    return grid;
}

void GridPath(benchmark::State& state, bool diagonal, bool walled)
{
    Function_ClearTable();
    MotionPlanningBuiltins_Register();
    int32_t index = -1;
    Function_Find("mp_grid_path", &index);
    const BuiltinFunctionPtr call = Function_Table[index].function;
    const int32_t grid = MakeGrid(walled);
    const int32_t path = Path_Add();
    const double far = kSide * kCell - kCell / 2;
    RValue args[7] = {Number(grid), Number(path),    Number(kCell / 2),       Number(kCell / 2),
                      Number(far),  Number(far),     Number(diagonal ? 1 : 0)};
    RValue result;
    result.kind = VALUE_UNDEFINED;
    call(result, nullptr, nullptr, 7, args);  // the first search grows the queue
    const double found = result.val;
    long allocations = 0;
    for (auto _ : state) {
        AllocationCount_On = true;
        call(result, nullptr, nullptr, 7, args);
        AllocationCount_On = false;
        allocations += AllocationCount_Seen;
        AllocationCount_Seen = 0;
        benchmark::DoNotOptimize(result.val);
    }
    state.counters["found"] = found;
    state.counters["points"] = Path_Get(path)->GetCount();
    state.counters["allocations_per_search"] =
        double(allocations) / double(state.iterations() > 0 ? state.iterations() : 1);
    MPGrid_FreeAll();
    Path_Init();
    Function_ClearTable();
}

void BM_GridPathStraight(benchmark::State& state) { GridPath(state, false, false); }
void BM_GridPathDiagonal(benchmark::State& state) { GridPath(state, true, false); }
void BM_GridPathNoWay(benchmark::State& state) { GridPath(state, true, true); }

}  // namespace

BENCHMARK(BM_GridPathStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPathDiagonal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPathNoWay)->Unit(benchmark::kMillisecond);
