// A pyramid of 500 dynamic boxes on a static ground, each box an
// instance's body, stepped through the room world's update (sub-steps,
// preparation, instance sync, contact records and their collision-event
// dispatch) against the same bodies stepped by a plain library loop.
// Counters: the allocations per step after warm-up (every malloc, calloc
// and realloc of the main thread while the steps run, the library's own
// included).
#include <benchmark/benchmark.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cstddef>
#include <vector>

#include "runner/object/Instance.h"
#include "runner/physics/PhysicsContacts.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorldClass.h"

#include "AllocationCount.h"

namespace {

constexpr int kRows = 31;  // 31 rows of 31 down to 1 boxes: 496, and 4 on top
constexpr int kBodies = 500;

// The pyramid's bodies in `world`; `userData` (the instance) per box.
void BuildPyramid(b2World* world, const std::vector<CInstance*>& instances)
{
    b2BodyDef groundDef;
    b2Body* ground = world->CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(60.0f, 0.5f, b2Vec2(0.0f, 0.5f), 0.0f);
    b2FixtureDef groundFixture;
    groundFixture.shape = &groundShape;
    groundFixture.userData.pointer = PhysicsFixture_PackCategoryWords(1, 1);
    ground->CreateFixture(&groundFixture);
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    int made = 0;
    for (int row = 0; made < kBodies; ++row) {
        const int count = row < kRows ? kRows - row : 1;
        for (int i = 0; i < count && made < kBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(-float(count) * 0.26f + float(i) * 0.52f, -0.25f - float(row) * 0.5f);
            def.userData.pointer = instances.empty() ? 0 : reinterpret_cast<uintptr_t>(instances[size_t(made)]);
            b2Body* body = world->CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0f;
            fixture.userData.pointer = PhysicsFixture_PackCategoryWords(1, 1);
            body->CreateFixture(&fixture);
            if (!instances.empty())
                instances[size_t(made)]->physicsObject = new CPhysicsObject(nullptr, body, 0, 0.0f, 0.0f);
            ++made;
        }
    }
}

void BM_PlainLibraryLoop(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    PhysicsContactFilter filter;
    world.SetContactFilter(&filter);
    BuildPyramid(&world, {});
    for (int i = 0; i < 60; ++i)
        world.Step(1.0f / 60.0f, 10, 10);
    AllocationCount_Seen = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        AllocationCount_On = true;
        world.Step(1.0f / 60.0f, 10, 10);
        world.ClearForces();
        AllocationCount_On = false;
        ++steps;
    }
    // The library's own: its step stack spills to the heap past 100 kB.
    state.counters["allocs_per_step"] = double(AllocationCount_Seen) / double(steps > 0 ? steps : 1);
    state.counters["bodies"] = world.GetBodyCount();
}
// Both step the same trajectory: the same warm-up and the same number of
// steps.
BENCHMARK(BM_PlainLibraryLoop)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_RoomWorldUpdate(benchmark::State& state)
{
    auto* world = new CPhysicsWorld(0.1f, 60);
    std::vector<CInstance*> instances;
    for (int i = 0; i < kBodies; ++i)
        instances.push_back(new CInstance(0.0f, 0.0f, 100001 + i, -1, false));
    BuildPyramid(world->World(), instances);
    for (CInstance* instance : instances)
        instance->physicsObject->world = world;
    for (int i = 0; i < 60; ++i)
        world->Update(60, false);
    AllocationCount_Seen = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        AllocationCount_On = true;
        world->Update(60, false);
        AllocationCount_On = false;
        ++steps;
    }
    state.counters["allocs_per_step"] = double(AllocationCount_Seen) / double(steps > 0 ? steps : 1);
    state.counters["bodies"] = world->World()->GetBodyCount();
    delete world;
    for (CInstance* instance : instances)
        delete instance;
}
BENCHMARK(BM_RoomWorldUpdate)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

