// Calls per second through the built-in dispatcher, as compiled game code
// makes them: a resolved position, argument pointers, a result value.
#include <benchmark/benchmark.h>

#include <string>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"

namespace {

// A typical cheap built-in: reads its numbers, writes a number.
void SumArguments(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    double sum = 0.0;
    for (int i = 0; i < argc; ++i)
        sum += args[i].val;
    result.kind = VALUE_NUMBER;
    result.val = sum;
}

// A table the size of the game's, so the entry is reached as in a real run.
int32_t FillTable()
{
    Function_ClearTable();
    for (int i = 0; i < 2800; ++i)
        Function_Register(("builtin_" + std::to_string(i)).c_str(), SumArguments, -1);
    int32_t index = -1;
    Function_Find("builtin_1400", &index);
    return index;
}

void BM_CallBuiltin(benchmark::State& state)
{
    const int32_t index = FillTable();
    const int argc = int(state.range(0));
    RValue values[8];
    RValue* args[8];
    for (int i = 0; i < 8; ++i) {
        values[i].kind = VALUE_NUMBER;
        values[i].val = i;
        args[i] = &values[i];
    }
    RValue result;
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, result, argc, index, args);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    Function_ClearTable();
}
BENCHMARK(BM_CallBuiltin)->Arg(0)->Arg(2)->Arg(5);

}  // namespace
