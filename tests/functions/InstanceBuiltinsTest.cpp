// The instance, event and alarm built-ins in an event-log fixture room:
// every handler of the fixture's objects writes a line, so each test reads
// which events ran, in which order and how often.

#include <gtest/gtest.h>

#include "functions/GameRoomSupport.h"
#include "runner/core/RefArray.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/GameGroup.h"
#include "runner/functions/InstanceBuiltins.h"

namespace {

using game_room::LogEvent;
using game_room::Num;

// Objects: 0 o_A (creation, destruction and user events), 1 o_B (child of
// o_A, no events), 2 o_C (child of o_B, its own user event 1), 3 o_Plain
// (a 16 x 16 box, no events), 4 o_Bare (no sprite, no events).
enum : int32_t { O_A, O_B, O_C, O_PLAIN, O_BARE };

// Each handler below logs its label followed by the instance's id, so tests compare lines such as
// "A precreate 100001".
void A_PreCreate(CInstance* self, CInstance*) { LogEvent("A precreate", self); }
void A_Create(CInstance* self, CInstance*)
{
    // The label tells whether INSTANCE_CREATED was already set when the create event ran.
    // instance_create_depth logs the plain form, so it sets the flag only after create.
    // instance_copy with events logs "(marked)", so it sets the flag first.
    LogEvent((self->flags & INSTANCE_CREATED) != 0 ? "A create (marked)" : "A create", self);
}
// Set by the test of a second destroy from inside the destroy event.
bool g_destroyAgain = false;

// With g_destroyAgain set, the handler destroys its own instance again from inside its destroy
// event. The test expects a single "A destroy" line, so the built-in must not re-run the events of
// an instance that is already being destroyed.
void A_Destroy(CInstance* self, CInstance* other)
{
    LogEvent("A destroy", self);
    if (g_destroyAgain) {
        // With no arguments, instance_destroy acts on the calling instance, which here is the one
        // being destroyed.
        RValue r = game_room::CallBuiltin("instance_destroy", self, other);
        Value_Release(&r);
    }
}
void A_CleanUp(CInstance* self, CInstance*) { LogEvent("A cleanup", self); }
void A_User0(CInstance* self, CInstance*) { LogEvent("A user0", self); }
void A_User1(CInstance* self, CInstance*) { LogEvent("A user1", self); }
void A_User15(CInstance* self, CInstance*) { LogEvent("A user15", self); }
// o_C's user event 1 hands on to event_inherited. o_B defines no user event 1, so the climb must
// skip it and run o_A's handler once.
void C_User1(CInstance* self, CInstance* other)
{
    LogEvent("C user1", self);
    RValue r = game_room::CallBuiltin("event_inherited", self, other);
    Value_Release(&r);
}

// Each handler is registered under the name the fixture's event table refers to. The position in
// this array is the third number of each event triple in FixtureGame, so reordering entries
// rewires the events.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_A_PreCreate_0", A_PreCreate}, {"kwl_Object_o_A_Create_0", A_Create},
    {"kwl_Object_o_A_Destroy_0", A_Destroy},     {"kwl_Object_o_A_CleanUp_0", A_CleanUp},
    {"kwl_Object_o_A_Other_10", A_User0},        {"kwl_Object_o_A_Other_11", A_User1},
    {"kwl_Object_o_A_Other_25", A_User15},       {"kwl_Object_o_C_Other_11", C_User1},
};

// Builds the data file description that Open loads. The sprite is a single 16 x 16 box, and the
// region tests work out instance bounds from it.
datafile::DataFileDesc FixtureGame()
{
    datafile::DataFileDesc desc;
    desc.sprites = {game_room::BoxSprite("spr_box", 16, 16)};
    datafile::ObjectDesc a{.name = "o_A", .sprite = 0};
    // Each triple is an event number, a subnumber and a position in kPairs: 14 is pre-create, 0
    // create, 1 destroy and 12 clean-up. Number 7 with 10, 11 and 25 holds user events 0, 1 and
    // 15, so user event n is subnumber 10 + n.
    a.events = {{14, 0, 0}, {0, 0, 1}, {1, 0, 2}, {12, 0, 3}, {7, 10, 4}, {7, 11, 5}, {7, 25, 6}};
    // o_B has no events of its own, so every event of an o_B or o_C instance that o_C does not
    // define falls through to o_A.
    datafile::ObjectDesc b{.name = "o_B", .sprite = 0, .parent = O_A};
    datafile::ObjectDesc c{.name = "o_C", .sprite = 0, .parent = O_B};
    c.events = {{7, 11, 7}};
    datafile::ObjectDesc plain{.name = "o_Plain", .sprite = 0};
    // o_Bare has no sprite, so region tests judge it by its x and y alone.
    datafile::ObjectDesc bare{.name = "o_Bare"};
    desc.objects = {a, b, c, plain, bare};
    return desc;
}

// Open calls this to register the built-ins. The older-model test calls it again after clearing
// the table, so that registration sees the changed header.
void RegisterGroups()
{
    Function_Game_Register();
    Function_Misc_Register();
}

class InstanceBuiltins : public game_room::GameRoom {
protected:
    void SetUp() override
    {
        // The flag must be set before Open registers the built-ins. Registration reads it to
        // decide whether instance_create exists at all.
        GameHeader.newObjectModel = true;
        // Open receives the handler table and its entry count.
        Open(RegisterGroups, FixtureGame(), kPairs, int32_t(std::size(kPairs)));
        // The layer's id is kept so that instance_create_layer can be tested with a number as well
        // as a name.
        layer = Layer_Create(&room, 0, "Instances")->id;
    }
    void TearDown() override
    {
        // These globals outlive the fixture, so they are reset here. Otherwise a test that sets
        // one would change the next test's results.
        g_destroyAgain = false;
        GameHeader.scriptObjects = false;
        GameHeader.newObjectModel = false;
        GameRoom::TearDown();
    }

    // Swapping hands back every line logged so far and leaves the shared log empty. Tests call
    // this to drop creation lines before the part they check.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(game_room::EventLog());
        return log;
    }

    int32_t layer = -1;
};

using Log = std::vector<std::string>;

TEST_F(InstanceBuiltins, CreationRunsPreCreateThenCreateAndMarksTheInstance)
{
    // Instance ids in this fixture start at 100001. The depth 10.7 is stored as 10.
    const double id = Number("instance_create_depth", nullptr, {Num(5), Num(6), Num(10.7), Num(O_A)});
    EXPECT_EQ(id, 100001);
    EXPECT_EQ(TakeLog(), (Log{"A precreate 100001", "A create 100001"}));
    CInstance* made = Instance_FindById(100001);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->depth, 10.0f);  // truncated
    EXPECT_NE(made->flags & INSTANCE_CREATED, 0u);
    // Object 99 does not exist, so the call returns -1 and records the error text checked below.
    EXPECT_EQ(Number("instance_create_depth", nullptr, {Num(0), Num(0), Num(0), Num(99)}), -1);
    EXPECT_NE(LastError().find("Creating instance for non-existing object: 99"), std::string::npos);
    // By layer: a string is a name, a number an id.
    RValue name;
    Value_InitString(&name, "Instances");
    // Ids keep counting from the first test call, so this is 100002 and the numeric-layer call is
    // 100003.
    EXPECT_EQ(Number("instance_create_layer", nullptr, {Num(1), Num(2), name, Num(O_PLAIN)}), 100002);
    EXPECT_EQ(Number("instance_create_layer", nullptr, {Num(1), Num(2), Num(layer), Num(O_PLAIN)}), 100003);
    // The older object model's name is left to the game's own script.
    int32_t index = -1;
    EXPECT_FALSE(Function_Find("instance_create", &index));
}

TEST_F(InstanceBuiltins, TheOlderObjectModelHasInstanceCreate)
{
    // Clearing and re-registering with the flag off is what makes instance_create available in
    // this test.
    GameHeader.newObjectModel = false;
    Function_ClearTable();
    RegisterGroups();
    EXPECT_EQ(Number("instance_create", nullptr, {Num(3), Num(4), Num(O_A)}), 100001);
    EXPECT_EQ(TakeLog(), (Log{"A precreate 100001", "A create 100001"}));
    // A missing object index gives -1 here too.
    EXPECT_EQ(Number("instance_create", nullptr, {Num(3), Num(4), Num(42)}), -1);
}

TEST_F(InstanceBuiltins, AMissingLayerIdLogsAndAMissingNameIsFatal)
{
    testing::internal::CaptureStdout();
    // A numeric layer id that matches nothing returns -4 and only prints a line; no fatal error is
    // raised.
    EXPECT_EQ(Number("instance_create_layer", nullptr, {Num(0), Num(0), Num(777), Num(O_PLAIN)}), -4);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Specified layer does not exist"), std::string::npos);
    EXPECT_FALSE(Error_FatalShown);
    RValue name;
    Value_InitString(&name, "Nowhere");
    testing::internal::CaptureStdout();
    // A layer name that matches nothing raises a fatal error instead. Neither failed call leaves
    // an instance in the room.
    RValue r = Call("instance_create_layer", nullptr, {Num(0), Num(0), name, Num(O_PLAIN)});
    // The captured output is read only to end the capture.
    testing::internal::GetCapturedStdout();
    Value_Release(&r);
    EXPECT_TRUE(Error_FatalShown);
    EXPECT_NE(LastError().find("instance_create_layer :: specified layer \"Nowhere\" does not exist"),
              std::string::npos);
    EXPECT_EQ(room.active.count, 0);
}

TEST_F(InstanceBuiltins, DestroyRunsItsEventsOnceAndFalseOnlyCleansUp)
{
    CInstance* first = Make(O_A, 0, 0);
    CInstance* second = Make(O_A, 0, 0);
    TakeLog();
    // No arguments: the caller, with destroy and clean-up, once, though
    // the destroy event destroys it again and the call is repeated.
    g_destroyAgain = true;
    // Both calls and the nested destroy in A_Destroy hit the same instance, yet destroy and
    // clean-up each log once.
    RValue r = Call("instance_destroy", first);
    Value_Release(&r);
    r = Call("instance_destroy", first);
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"A destroy 100001", "A cleanup 100001"}));
    EXPECT_NE(first->flags & INSTANCE_DESTROYED, 0u);
    g_destroyAgain = false;
    // A second argument of 0 skips the destroy event. Only clean-up runs, and
    // INSTANCE_DESTROY_DONE stays clear.
    r = Call("instance_destroy", nullptr, {Num(second->id), Num(0)});
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"A cleanup 100002"}));
    EXPECT_EQ(second->flags & INSTANCE_DESTROY_DONE, 0u);
    // Both destroyed instances wait on the destroyed list until they are removed.
    EXPECT_EQ(Instance_Destroyed.count, 2);
    // The direct form reads its arguments the same way.
    CInstance* third = Make(O_A, 0, 0);
    TakeLog();
    RValue args[2] = {Num(O_A), Num(1)};
    // Object index O_A with 1: the first two instances of O_A are already destroyed, so only the
    // third logs its events.
    Instance_DestroyFromArgs(nullptr, nullptr, 2, args);
    EXPECT_EQ(TakeLog(), (Log{"A destroy 100003", "A cleanup 100003"}));
    EXPECT_NE(third->flags & INSTANCE_DESTROYED, 0u);
}

TEST_F(InstanceBuiltins, DestroyedAndDeactivatedInstancesAreInvisibleButKeepTheirEntry)
{
    CInstance* gone = Make(O_PLAIN, 0, 0);
    CInstance* asleep = Make(O_PLAIN, 1, 0);
    CInstance* awake = Make(O_PLAIN, 50, 0);
    // gone is destroyed directly and asleep is deactivated, so only awake stays live; all three
    // stay in the room's list.
    Command_InstanceDestroy(gone);
    RValue r = Call("instance_deactivate_object", nullptr, {Num(asleep->id)});
    Value_Release(&r);
    for (CInstance* hidden : {gone, asleep}) {
        EXPECT_EQ(Number("instance_exists", nullptr, {Num(hidden->id)}), 0);
        EXPECT_EQ(Number("instance_number", nullptr, {Num(hidden->id)}), 0);
        // -1 means the calling instance, and a hidden caller counts as none.
        EXPECT_EQ(Number("instance_number", hidden, {Num(-1)}), 0);
    }
    EXPECT_EQ(Number("instance_number", nullptr, {Num(O_PLAIN)}), 1);
    // -3 counts every live instance, which here is awake alone.
    EXPECT_EQ(Number("instance_number", nullptr, {Num(-3)}), 1);
    EXPECT_EQ(Number("instance_find", nullptr, {Num(O_PLAIN), Num(0)}), awake->id);
    // With one live instance, n = 1 is already out of range and gives -4, as does a negative n.
    EXPECT_EQ(Number("instance_find", nullptr, {Num(O_PLAIN), Num(1)}), -4);  // n = the live count
    EXPECT_EQ(Number("instance_find", nullptr, {Num(O_PLAIN), Num(-1)}), -4);
    EXPECT_EQ(Number("instance_nearest", nullptr, {Num(0), Num(0), Num(O_PLAIN)}), awake->id);
    EXPECT_EQ(Number("instance_furthest", nullptr, {Num(0), Num(0), Num(-3)}), awake->id);
    // The room's list still holds all three until the removal pass.
    EXPECT_EQ(Number("instance_id_get", nullptr, {Num(0)}), gone->id);
    EXPECT_EQ(Number("instance_id_get", nullptr, {Num(2)}), awake->id);
    EXPECT_EQ(Number("instance_id_get", nullptr, {Num(3)}), -4);
    EXPECT_EQ(Number("instance_id_get", nullptr, {Num(-1)}), -4);
    // The direct forms answer alike.
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, asleep->id));
    EXPECT_EQ(Instance_Number(nullptr, nullptr, O_PLAIN), 1);
}

TEST_F(InstanceBuiltins, NearestAndFurthestTakeTheFirstOnATieAndNoIds)
{
    // Both instances are 10 from the origin. The first one made wins for both nearest and
    // furthest.
    CInstance* left = Make(O_PLAIN, -10, 0);
    Make(O_PLAIN, 10, 0);
    EXPECT_EQ(Number("instance_nearest", nullptr, {Num(0), Num(0), Num(O_PLAIN)}), left->id);
    EXPECT_EQ(Number("instance_furthest", nullptr, {Num(0), Num(0), Num(O_PLAIN)}), left->id);
    // An instance id or -1 (self) is not accepted as the object argument; either gives -4.
    EXPECT_EQ(Number("instance_nearest", nullptr, {Num(0), Num(0), Num(left->id)}), -4);
    EXPECT_EQ(Number("instance_nearest", left, {Num(0), Num(0), Num(-1)}), -4);
}

TEST_F(InstanceBuiltins, ScriptObjectGamesReceiveInstancesNotIds)
{
    // With script objects on, instance_find returns an object value in place of a number. The "not
    // found" case is an object value with a null pointer.
    GameHeader.scriptObjects = true;
    CInstance* one = Make(O_PLAIN, 0, 0);
    RValue found = Call("instance_find", nullptr, {Num(O_PLAIN), Num(0)});
    EXPECT_EQ(Value_Kind(&found), VALUE_OBJECT);
    EXPECT_EQ(found.pObject, one);
    Value_Release(&found);
    RValue none = Call("instance_find", nullptr, {Num(O_PLAIN), Num(5)});
    EXPECT_EQ(Value_Kind(&none), VALUE_OBJECT);
    EXPECT_EQ(none.pObject, nullptr);
    Value_Release(&none);
}

TEST_F(InstanceBuiltins, CopyAndChange)
{
    CInstance* original = Make(O_A, 7, 8);
    // The alarm is set so that the copy can be checked for it.
    original->SetAlarm(3, 9);
    TakeLog();
    // The argument 1 asks for the copy's pre-create and create events. A_Create then sees
    // INSTANCE_CREATED already set and logs "(marked)".
    const double copyId = Number("instance_copy", original, {Num(1)});
    EXPECT_EQ(copyId, 100002);
    CInstance* copy = Instance_FindById(100002);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->x, 7.0f);
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_EQ(copy->object_index, O_A);
    EXPECT_NE(copy->flags & INSTANCE_CREATED, 0u);
    EXPECT_EQ(TakeLog(), (Log{"A precreate 100002", "A create (marked) 100002"}));
    // With 0, no events run for the copy.
    EXPECT_EQ(Number("instance_copy", original, {Num(0)}), 100003);
    EXPECT_TRUE(TakeLog().empty());
    // Changing runs the old object's destruction and the new one's creation.
    RValue r = Call("instance_change", original, {Num(O_PLAIN), Num(1)});
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"A destroy 100001", "A cleanup 100001"}));
    EXPECT_EQ(original->object_index, O_PLAIN);
}

TEST_F(InstanceBuiltins, ActivationGoesThroughThePendingListAndTheRoomLists)
{
    CInstance* me = Make(O_PLAIN, 0, 0);
    CInstance* near = Make(O_A, 20, 20);
    CInstance* far = Make(O_C, 200, 200);
    // notme = 1 spares the caller. The others stop being live at once but stay in the active list
    // until UpdateActiveLists moves them.
    RValue r = Call("instance_deactivate_all", me, {Num(1)});
    Value_Release(&r);
    EXPECT_TRUE(me->IsLive());
    EXPECT_FALSE(near->IsLive());
    EXPECT_FALSE(far->IsLive());
    UpdateActiveLists();
    EXPECT_EQ(room.active.count, 1);
    EXPECT_EQ(room.inactive.count, 2);
    // An object index reaches its descendants.
    r = Call("instance_activate_object", me, {Num(O_B)});
    Value_Release(&r);
    EXPECT_TRUE(far->IsLive());
    EXPECT_FALSE(near->IsLive());
    // Without notme the caller goes too.
    r = Call("instance_deactivate_all", me, {Num(0)});
    Value_Release(&r);
    EXPECT_FALSE(me->IsLive());
    // Before the lists are sorted out, activation finds the instances in
    // either list.
    r = Call("instance_activate_region", nullptr, {Num(0), Num(0), Num(50), Num(50), Num(1)});
    Value_Release(&r);
    EXPECT_TRUE(me->IsLive());
    EXPECT_TRUE(near->IsLive());
    EXPECT_FALSE(far->IsLive());
    r = Call("instance_activate_all", nullptr);
    Value_Release(&r);
    EXPECT_TRUE(far->IsLive());
    UpdateActiveLists();
    EXPECT_EQ(room.active.count, 3);
    // -1 appends the caller even when it is active.
    r = Call("instance_activate_object", me, {Num(-1)});
    Value_Release(&r);
    int32_t pending = 0;
    EXPECT_EQ(Step_ActivatedInstances(&pending)[0], me);
    EXPECT_EQ(pending, 1);
    UpdateActiveLists();
}

TEST_F(InstanceBuiltins, RegionsTestBoxesAndThePositionOfInstancesWithoutSprites)
{
    CInstance* inside = Make(O_PLAIN, 10, 10);     // box 10..25
    CInstance* edge = Make(O_PLAIN, 100, 10);      // box 100..115: touches x2 = 100
    CInstance* outside = Make(O_PLAIN, 150, 10);
    CInstance* bare = Make(O_BARE, 60, 60);        // no sprite: its position decides
    // The fifth argument 0 deactivates what lies outside the region. edge's box starts exactly at
    // x = 100 and counts as inside.
    RValue r = Call("instance_deactivate_region", nullptr, {Num(0), Num(0), Num(100), Num(100), Num(0), Num(0)});
    Value_Release(&r);
    EXPECT_TRUE(inside->IsLive());
    EXPECT_TRUE(edge->IsLive());
    EXPECT_FALSE(outside->IsLive());
    r = Call("instance_deactivate_all", nullptr, {Num(0)});
    Value_Release(&r);
    // Only bare's position (60,60) falls in the region 50..70. inside's box 10..25 does not reach
    // it.
    r = Call("instance_activate_region", nullptr, {Num(50), Num(50), Num(20), Num(20), Num(1)});
    Value_Release(&r);
    EXPECT_TRUE(bare->IsLive());
    EXPECT_FALSE(inside->IsLive());
}

TEST_F(InstanceBuiltins, RegionSpecialReadsOnlyTheArgumentsGiven)
{
    CInstance* me = Make(O_PLAIN, 200, 200);
    CInstance* kept = Make(O_C, 200, 200);
    CInstance* removed = Make(O_A, 10, 10);
    CInstance* other = Make(O_PLAIN, 300, 200);
    // Five arguments: the region rule alone, the caller not spared.
    RValue r = Call("instance_deactivate_region_special", me, {Num(0), Num(0), Num(100), Num(100), Num(0)});
    Value_Release(&r);
    EXPECT_FALSE(me->IsLive());
    EXPECT_FALSE(kept->IsLive());
    EXPECT_TRUE(removed->IsLive());
    r = Call("instance_activate_all", nullptr);
    Value_Release(&r);
    // Keep by an ancestor, remove by id, and anything that is no array is
    // no array.
    RValue keep = {};
    keep.flags = 0;
    keep.kind = VALUE_ARRAY;
    keep.pArray = RefArray_Create(nullptr);
    RValue ancestor = Num(O_B);
    Value_ArraySetElement(&keep, &ancestor, 0);
    RValue remove = {};
    remove.flags = 0;
    remove.kind = VALUE_ARRAY;
    remove.pArray = RefArray_Create(nullptr);
    RValue id = Num(removed->id);
    Value_ArraySetElement(&remove, &id, 0);
    // notme = 1 spares me. kept survives because o_C descends from o_B, and removed goes although
    // it is inside the region. other at (300,200) is outside and goes.
    r = Call("instance_deactivate_region_special", me,
             {Num(0), Num(0), Num(100), Num(100), Num(0), Num(1), keep, remove});
    Value_Release(&r);
    EXPECT_TRUE(me->IsLive());
    EXPECT_TRUE(kept->IsLive());
    EXPECT_FALSE(removed->IsLive());
    EXPECT_FALSE(other->IsLive());
    r = Call("instance_activate_all", nullptr);
    Value_Release(&r);
    // Plain numbers in the keep and remove slots are ignored. kept goes and removed stays, exactly
    // as the region rule alone decides.
    r = Call("instance_deactivate_region_special", me,
             {Num(0), Num(0), Num(100), Num(100), Num(0), Num(0), Num(O_C), Num(O_A)});
    Value_Release(&r);
    EXPECT_FALSE(kept->IsLive());
    EXPECT_TRUE(removed->IsLive());
    UpdateActiveLists();
}

// ---- events and alarms ----------------------------------------------------------

TEST_F(InstanceBuiltins, UserEventsAreOtherEventsFromTen)
{
    CInstance* a = Make(O_A, 0, 0);
    TakeLog();
    // 0 and 15 run user0 and user15. 16 and 2147483647 match no handler and log nothing.
    for (double n : {0.0, 15.0, 16.0, 2147483647.0}) {
        RValue r = Call("event_user", a, {Num(n)});
        Value_Release(&r);
    }
    RValue r = Call("event_perform", a, {Num(7), Num(11)});
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"A user0 100001", "A user15 100001", "A user1 100001"}));
    CInstance* plain = Make(O_PLAIN, 0, 0);
    // o_A's user event 0 runs with plain as self, so the log line carries plain's id 100002.
    r = Call("event_perform_object", plain, {Num(O_A), Num(7), Num(10)});
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"A user0 100002"}));
}

TEST_F(InstanceBuiltins, InheritedClimbsOneDefiningObjectAtATime)
{
    CInstance* c = Make(O_C, 0, 0);
    TakeLog();
    // o_C's handler calls event_inherited; o_B has none of its own, so
    // o_A's runs, once.
    RValue r = Call("event_user", c, {Num(1)});
    Value_Release(&r);
    EXPECT_EQ(TakeLog(), (Log{"C user1 100001", "A user1 100001"}));
    // Outside any event it does nothing.
    r = Call("event_inherited", c);
    Value_Release(&r);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(InstanceBuiltins, AlarmIndexesAreComparedUnsigned)
{
    CInstance* a = Make(O_PLAIN, 0, 0);
    // The time 2.9 is stored as 2.
    RValue r = Call("alarm_set", a, {Num(0), Num(2.9)});
    Value_Release(&r);
    EXPECT_EQ(Number("alarm_get", a, {Num(0)}), 2);
    for (double bad : {12.0, -1.0}) {
        // -1 read as unsigned becomes a huge index, so 12 and -1 both fail the range check.
        // alarm_get returns -1 for them.
        r = Call("alarm_set", a, {Num(bad), Num(5)});
        Value_Release(&r);
        EXPECT_EQ(Number("alarm_get", a, {Num(bad)}), -1);
    }
    // This checks that the bad indexes wrote to no other alarm.
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        EXPECT_EQ(a->GetAlarm(i), i == 0 ? 2 : -1);
}

}  // namespace
