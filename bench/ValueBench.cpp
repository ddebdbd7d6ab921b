// Script values: copy and assignment of numbers, strings and arrays, and the
// allocator's pools against the process heap for the pooled sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"

namespace {

RValue NumberValue(double x)
{
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = x;
    return value;
}

// Two values of each kind to assign back and forth, so that every
// assignment releases what the target held.
struct ValuePair {
    RValue first;
    RValue second;

    explicit ValuePair(uint32_t kind)
    {
        if (kind == VALUE_NUMBER) {
            first = NumberValue(1.5);
            second = NumberValue(2.5);
        } else if (kind == VALUE_STRING) {
            Value_SetString(&first, "first text");
            Value_SetString(&second, "second text");
        } else {
            Value_ArraySlotForWrite(&first, 3)->val = 1;
            Value_ArraySlotForWrite(&second, 3)->val = 2;
        }
    }
    ~ValuePair()
    {
        Value_Release(&first);
        Value_Release(&second);
    }
};

void BM_ValueCopy(benchmark::State& state)
{
    ValuePair pair(uint32_t(state.range(0)));
    for (auto _ : state) {
        RValue copy(pair.first);
        benchmark::DoNotOptimize(copy);
        Value_Release(&copy);
    }
}
BENCHMARK(BM_ValueCopy)->Arg(VALUE_NUMBER)->Arg(VALUE_STRING)->Arg(VALUE_ARRAY)->ArgName("kind");

void BM_ValueAssign(benchmark::State& state)
{
    ValuePair pair(uint32_t(state.range(0)));
    RValue target;
    bool flip = false;
    for (auto _ : state) {
        target = flip ? pair.first : pair.second;
        flip = !flip;
        benchmark::DoNotOptimize(target);
    }
    Value_Release(&target);
}
BENCHMARK(BM_ValueAssign)->Arg(VALUE_NUMBER)->Arg(VALUE_STRING)->Arg(VALUE_ARRAY)->ArgName("kind");

constexpr int kBatch = 1024;

// A batch of blocks made and then freed, so that neither allocator serves
// the same block over and over.
void BM_PoolAllocBatch(benchmark::State& state)
{
    uint32_t size = uint32_t(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks)
            block = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            MemoryManager_Free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocBatch(benchmark::State& state)
{
    size_t size = size_t(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks)
            block = std::malloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void PooledSizes(benchmark::internal::Benchmark* bench)
{
    for (int size : {8, 16, 32, 64, 128, 256, 512, 16384})
        bench->Arg(size);
    bench->ArgName("bytes");
}
BENCHMARK(BM_PoolAllocBatch)->Apply(PooledSizes);
BENCHMARK(BM_MallocBatch)->Apply(PooledSizes);

}  // namespace
