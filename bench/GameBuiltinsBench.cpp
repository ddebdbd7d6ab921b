// Per-call cost of built-ins of the game group and of the dates, called
// through the dispatcher as compiled code calls them: instance_place and
// collision_rectangle_list among 1,000 and 10,000 instances with the
// collision tree on, instance_nearest over 10,000, create and destroy
// through the built-ins against the command layer called directly, and
// date_get_hour against glibc's gmtime_r alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/functions/DateTime.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/GameGroup.h"
#include "runner/object/Collision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"
#include "runner/support/DSList.h"
#include "runner/support/DataStructures.h"
#include "tests/object/SpriteTableSupport.h"

namespace {

// Shared by every Room: the 16 x 16 box is added only while the table is not loaded, so each
// Room's object can use sprite 0 across all the benchmarks.
TestSpriteTable g_sprites;

// Builds a plain number value with its flags cleared, the form in which BuiltinCall passes its
// arguments.
RValue Num(double x)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    v.val = x;
    return v;
}

// A call of one registered built-in with fixed arguments.
class BuiltinCall {
public:
    // The name is looked up once, here; m_index stays -1 if Function_Find does not set it. The
    // pointer list is built only after every value is pushed, because pushing can reallocate
    // m_values and move the values.
    BuiltinCall(const char* name, std::vector<double> args)
    {
        Function_Find(name, &m_index);
        for (double a : args)
            m_values.push_back(Num(a));
        for (RValue& v : m_values)
            m_pointers.push_back(&v);
    }
    // Passes self as both self and other, reads the numeric slot of the result and then releases
    // the result, so that anything the result holds is freed on every call.
    double operator()(CInstance* self)
    {
        RValue result;
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_UNDEFINED;
        VM_CallBuiltin(self, self, result, int(m_values.size()), m_index, m_pointers.data());
        const double x = result.val;
        Value_Release(&result);
        return x;
    }
    // Changes argument i in place; m_pointers still points at it, so the next call sees the new
    // value without being rebuilt. There is no bounds check, so i must be below the argument
    // count.
    void Set(size_t i, double x) { m_values[i].val = x; }

private:
    int32_t m_index = -1;
    std::vector<RValue> m_values;
    std::vector<RValue*> m_pointers;
};

// A room of `count` 16 x 16 instances of one object scattered so that a
// few touch, with the collision tree on, and the built-in table filled.
struct Room {
    CRoom room;
    int32_t object = -1;
    float side = 0;

    explicit Room(int32_t count)
    {
        Collision_SetOptions(true, false);
        if (g_sprites.Loaded() == false)
            g_sprites.AddBox(16, 16);
        object = Object_Add();
        Object_FindByIndex(object)->sprite = 0;
        // Object set-up (linking, the rebuilt lists, an emptied tree) is finished before any
        // instance is created, so the new instances go into fresh lists and a fresh tree.
        Object_LinkAll();
        ObjectLists_Rebuild();
        Collision_ResetTree();
        Room_SetLastInstanceId(100000);
        // The side grows with the square root of the count, which keeps the density fixed: 1,000
        // gives 48 x 31.6 = 1517, and 10,000 gives 4800. Each instance gets about 48 x 48 = 2304
        // px² of room for its 256 px² box, so only a few overlap.
        room.width = room.height = int32_t(48.0f * std::sqrt(float(count)));
        side = float(room.width);
        Room_SetCurrent(&room);
        // A fixed seed places the same instances on every run.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(0.0f, side);
        for (int32_t i = 0; i < count; ++i)
            room.CreateInstance(pos(rng), pos(rng), object);
        // The table is refilled with the game and misc groups, and BuiltinCall resolves names when
        // it is constructed, so a BuiltinCall must be made after its Room.
        Function_ClearTable();
        Function_Game_Register();
        Function_Misc_Register();
    }
    // Tears down in reverse: the table is emptied and the room stops being current before its
    // instances are reset and the tree, objects and data structures are freed.
    ~Room()
    {
        Function_ClearTable();
        Room_SetCurrent(nullptr);
        room.Reset();
        Collision_ResetTree();
        ObjectLists_Free();
        Object_FreeAll();
        Ds_FreeAll();
    }
    // The head of the active list; it is null for a room of zero instances.
    CInstance* First() const { return room.active.first; }
};

void BM_InstancePlace(benchmark::State& state)
{
    Room r(int32_t(state.range(0)));
    CInstance* self = r.First();
    // The arguments are x, y and the object; x and y are overwritten before each call.
    BuiltinCall place("instance_place", {0, 0, double(r.object)});
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, r.side);
    for (auto _ : state) {
        place.Set(0, pos(rng));
        place.Set(1, pos(rng));
        benchmark::DoNotOptimize(place(self));
    }
}
BENCHMARK(BM_InstancePlace)->Arg(1000)->Arg(10000);

void BM_CollisionRectangleList(benchmark::State& state)
{
    Room r(int32_t(state.range(0)));
    const int32_t list = DsList_Create();
    // The first four arguments are the rectangle's corners, rewritten on every iteration; the
    // eighth is the list that receives the hits.
    BuiltinCall query("collision_rectangle_list", {0, 0, 0, 0, -3, 0, 0, double(list), 1});
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, r.side);
    for (auto _ : state) {
        const float x = pos(rng), y = pos(rng);
        query.Set(0, x);
        query.Set(1, y);
        // The query is a 64 x 64 square. At the room's fixed density, about 80 x 80 / 2304 ≈ 2.8
        // boxes touch it for either count, so the two runs differ mainly in the size of the room.
        query.Set(2, x + 64);
        query.Set(3, y + 64);
        benchmark::DoNotOptimize(query(nullptr));
        // Emptied inside the timed loop so that hits do not pile up and every call appends to an
        // empty list.
        DsList_Clear(list);
    }
}
BENCHMARK(BM_CollisionRectangleList)->Arg(1000)->Arg(10000);

void BM_InstanceNearest(benchmark::State& state)
{
    Room r(10000);
    // The same fixed point on every call, with no self instance.
    BuiltinCall nearest("instance_nearest", {100, 100, double(r.object)});
    for (auto _ : state)
        benchmark::DoNotOptimize(nearest(nullptr));
}
BENCHMARK(BM_InstanceNearest);

// Creations and destructions in batches of 256, the room's removal pass
// once per batch, in a room of 100 other instances; per pair.
constexpr int kBatch = 256;

void BM_CreateDestroyBuiltins(benchmark::State& state)
{
    Room r(100);
    BuiltinCall create("instance_create_depth", {10, 10, 0, double(r.object)});
    BuiltinCall destroy("instance_destroy", {0});
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The id that create returns becomes destroy's only argument.
            destroy.Set(0, create(nullptr));
            destroy(nullptr);
        }
        // The removal pass runs once per batch, inside the timing, so its cost is spread over the
        // 256 pairs.
        r.room.RemoveDestroyedInstances();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CreateDestroyBuiltins);

// The same loop without the dispatcher or value conversion; the gap to BM_CreateDestroyBuiltins is
// the per-call overhead of the built-ins.
void BM_CreateDestroyCommands(benchmark::State& state)
{
    Room r(100);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            Command_InstanceDestroy(Command_InstanceCreateDepth(r.object, 10, 10, 0));
        r.room.RemoveDestroyedInstances();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CreateDestroyCommands);

void BM_DateGetHour(benchmark::State& state)
{
    // No Room here: only the misc group is registered, and the table is emptied again at the end.
    Function_ClearTable();
    Function_Misc_Register();
    // UTC makes the hour independent of the machine's time zone; local time is restored
    // afterwards.
    Date_SetUtc(true);
    BuiltinCall hour("date_get_hour", {44000.25});
    double value = 44000.25;
    for (auto _ : state) {
        // A new date on every call keeps the work from repeating one input.
        value += 0.001;
        hour.Set(0, value);
        benchmark::DoNotOptimize(hour(nullptr));
    }
    Date_SetUtc(false);
    Function_ClearTable();
}
BENCHMARK(BM_DateGetHour);

void BM_GmtimeAlone(benchmark::State& state)
{
    time_t t = 1640000000;
    struct tm parts = {};
    for (auto _ : state) {
        // Each conversion gets a new time; gmtime_r fills parts and returns its pointer, which
        // DoNotOptimize keeps alive.
        t += 86;
        benchmark::DoNotOptimize(gmtime_r(&t, &parts));
    }
}
BENCHMARK(BM_GmtimeAlone);

}  // namespace
