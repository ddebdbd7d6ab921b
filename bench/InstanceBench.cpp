// Instance churn: 10,000 instances made and destroyed per iteration, bare,
// and as a room does it (into its depth-ordered active list and the
// instance-id map, then out again), with lookups by id in between.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"

namespace {

constexpr int kInstances = 10000;

void BM_Instance_CreateDestroy(benchmark::State& state)
{
    std::vector<CInstance*> instances(kInstances);
    for (auto _ : state) {
        for (int i = 0; i < kInstances; ++i)
            instances[i] = new CInstance(float(i), float(i), 100000 + i, -1, false);
        for (CInstance* instance : instances)
            delete instance;
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_Instance_CreateDestroy)->Unit(benchmark::kMillisecond);

// Eight depths. Argument 0: made depth by depth, as a room's instances
// mostly are, so each insertion stops at the deep end of the list.
// Argument 1: the depths interleaved, the worst case of the walk from the
// deep end (each insertion passes most of the list).
void BM_Instance_RoomChurn(benchmark::State& state)
{
    const bool interleaved = state.range(0) != 0;
    constexpr int layers = 8;
    std::vector<CInstance*> instances(kInstances);
    for (auto _ : state) {
        CInstanceList active;
        for (int i = 0; i < kInstances; ++i) {
            CInstance* instance = new CInstance(0.0f, 0.0f, 100000 + i, -1, false);
            instance->depth = interleaved ? float((i * 7) % layers) : float(i * layers / kInstances);
            active.Insert(instance);
            InstanceIdHash.Insert(instance->id, instance);
            instances[i] = instance;
        }
        int found = 0;
        for (int i = 0; i < kInstances; ++i)
            found += Instance_FindById(100000 + i) != nullptr;
        benchmark::DoNotOptimize(found);
        for (CInstance* instance : instances) {
            InstanceIdHash.Delete(instance->id);
            active.Remove(instance);
            delete instance;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_Instance_RoomChurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
