// Microseconds per step of event dispatch over a room of instances: the
// step dispatcher (per-event object lists, each object's instances, one
// event-map probe per instance) and the draw event performed on every
// instance of the room's list, as the room's drawing does.
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/StackTrace.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"

namespace {

int64_t g_handled = 0;

// A handler that does next to nothing, so that the figure is dispatch.
void kwl_Object_o_Base_Step_0(CInstance*, CInstance*) { ++g_handled; }
void kwl_Object_o_Base_Draw_0(CInstance*, CInstance*) { ++g_handled; }

const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_Base_Step_0", kwl_Object_o_Base_Step_0},
    {"kwl_Object_o_Base_Draw_0", kwl_Object_o_Base_Draw_0},
};

// Sixteen objects: a base that defines step and draw, and fifteen children
// that inherit them, as a game's enemies and pickups do.
constexpr int32_t kObjectCount = 16;

struct Room {
    CompiledCodeLink link{};
    std::vector<CEvent*> events;
    std::vector<CInstance*> instances;
    CInstanceList list;

    explicit Room(int32_t instanceCount)
    {
        link.codeCount = 2;
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;
        for (int32_t i = 0; i < kObjectCount; ++i) {
            CObject* object = Object_FindByIndex(Object_Add());
            object->parentIndex = i == 0 ? -1 : 0;
        }
        AddHandler(EVENT_STEP, EVENT_STEP_NORMAL, 0);
        AddHandler(EVENT_DRAW, EVENT_DRAW_NORMAL, 1);
        Object_LinkAll();
        ObjectLists_Rebuild();
        for (int32_t i = 0; i < instanceCount; ++i) {
            CInstance* instance = new CInstance(0, 0, 100000 + i, i % kObjectCount, true);
            instance->depth = static_cast<float>(i % 7);
            list.Insert(instance);
            instances.push_back(instance);
        }
    }

    ~Room()
    {
        for (CInstance* instance : instances)
            delete instance;
        ObjectLists_Free();
        Object_FreeAll();
        for (CEvent* event : events)
            delete event;
        CodeLink_Current = nullptr;
    }

    void AddHandler(int32_t type, int32_t number, int32_t codeIndex)
    {
        CEvent* event = new CEvent();
        event->object = 0;
        event->LoadFromData(codeIndex, true);
        Object_FindByIndex(0)->events.Insert(Event_Key(type, number), event);
        events.push_back(event);
    }
};

void BM_StepDispatch(benchmark::State& state)
{
    Room room(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        HandleStep(EVENT_STEP_NORMAL);
    benchmark::DoNotOptimize(g_handled);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawDispatch(benchmark::State& state)
{
    Room room(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        for (CInstance* instance = room.list.first; instance != nullptr; instance = instance->next) {
            if (instance->IsLive())
                PerformEvent(instance, instance, instance->object_index, EVENT_DRAW, EVENT_DRAW_NORMAL);
        }
    }
    benchmark::DoNotOptimize(g_handled);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
