// Microseconds per collision stage of a step over a room of moving
// instances of two objects that have collision events with each other, in
// tree mode (the collision tree: moved instances refresh their entries and
// search it) and in list mode (every instance of one object of the pair
// tested against every instance of the other). The movement itself runs
// outside the timed region.
//
// Every pair test asks the sprite table whether each of its two instances
// shows a skeleton sprite (an instance whose mask is its sprite then
// collides by its skeleton). Builds from before instances reached the sprite
// table asked a stand-in that answered "no frames" instead, so their figures
// are of a pair test with that question answered without the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/StackTrace.h"
#include "runner/object/Collision.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "tests/object/SpriteTableSupport.h"

namespace {

int64_t g_events = 0;

void kwl_Object_o_A_Collision_o_B(CInstance*, CInstance*) { ++g_events; }
void kwl_Object_o_B_Collision_o_A(CInstance*, CInstance*) { ++g_events; }

const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_A_Collision_o_B", kwl_Object_o_A_Collision_o_B},
    {"kwl_Object_o_B_Collision_o_A", kwl_Object_o_B_Collision_o_A},
};

// Every instance shows one 16x16 sprite with a plain box mask, origin in
// its middle, from the real sprite table.
TestSpriteTable g_sprites;

struct Room {
    CompiledCodeLink link{};
    std::vector<CEvent*> events;
    std::vector<CInstance*> instances;
    float side;

    Room(int32_t count, bool tree)
    {
        link.codeCount = 2;
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;
        Collision_SetOptions(tree, tree);
        g_sprites.AddBox(16, 16, 8, 8);
        const int32_t a = Object_Add();
        const int32_t b = Object_Add();
        AddHandler(a, b, 0);
        AddHandler(b, a, 1);
        Object_LinkAll();
        ObjectLists_Rebuild();
        Collision_ResetTree();

        // One instance per 48x48 cell on average: a few touch at any time.
        side = 48.0f * std::sqrt(static_cast<float>(count));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(0.0f, side);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance = new CInstance(pos(rng), pos(rng), 100000 + i, i % 2 == 0 ? a : b, true);
            instance->sprite_index = 0;
            instance->mask_index = -1;
            instance->hspeed = speed(rng);
            instance->vspeed = speed(rng);
            instance->flags |= INSTANCE_BBOX_DIRTY;
            Collision_AddInstance(instance);
            instances.push_back(instance);
        }
    }

    ~Room()
    {
        for (CInstance* instance : instances)
            delete instance;
        Collision_ResetTree();
        ObjectLists_Free();
        Object_FreeAll();
        for (CEvent* event : events)
            delete event;
        CodeLink_Current = nullptr;
        g_sprites.Clear();
    }

    void AddHandler(int32_t object, int32_t other, int32_t codeIndex)
    {
        CEvent* event = new CEvent();
        event->object = object;
        event->LoadFromData(codeIndex, true);
        Object_FindByIndex(object)->events.Insert(Event_Key(EVENT_COLLISION, other), event);
        events.push_back(event);
    }

    // The motion stage: every instance moves by its speed, wrapping at the
    // room's edges.
    void Move()
    {
        for (CInstance* instance : instances) {
            instance->xprevious = instance->x;
            instance->yprevious = instance->y;
            float x = instance->x + instance->hspeed;
            float y = instance->y + instance->vspeed;
            x = x < 0.0f ? x + side : (x >= side ? x - side : x);
            y = y < 0.0f ? y + side : (y >= side ? y - side : y);
            instance->SetPosition(x, y);
        }
    }
};

void RunStage(benchmark::State& state, bool tree)
{
    Room room(static_cast<int32_t>(state.range(0)), tree);
    g_events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        room.Move();
        state.ResumeTiming();
        HandleCollision();
    }
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(g_events) / static_cast<double>(state.iterations()));
    if (tree)
        state.counters["candidates/step"] = benchmark::Counter(Collision_PassStats().candidates);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CollisionStageTree(benchmark::State& state) { RunStage(state, true); }
void BM_CollisionStageList(benchmark::State& state) { RunStage(state, false); }

BENCHMARK(BM_CollisionStageTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollisionStageList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
