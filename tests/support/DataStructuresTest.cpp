// The rules all kinds share: registration, id reservation, ds_exists, the
// precision, nested ownership through marks (cycles included), the
// collector's walk and the shut-down release.

#include <algorithm>
#include <string>
#include <vector>

#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "support/DsScriptTest.h"

namespace {

using DataStructures = DsScriptTest;

// Pairs a built-in's name with the argument count it is registered with. -1 marks the variadic
// stack push, queue enqueue and list add.
struct Registration {
    const char* name;
    int32_t argc;
};

// The group's 130 registrations, in order: common, stack, queue, list, map,
// priority, grid.
const Registration kRegistrations[] = {
    {"ds_set_precision", 1}, {"ds_exists", 2},

    {"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1},
    {"ds_stack_copy", 2}, {"ds_stack_size", 1}, {"ds_stack_empty", 1},
    {"ds_stack_push", -1}, {"ds_stack_pop", 1}, {"ds_stack_top", 1},
    {"ds_stack_write", 1}, {"ds_stack_read", 2},

    {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1},
    {"ds_queue_copy", 2}, {"ds_queue_size", 1}, {"ds_queue_empty", 1},
    {"ds_queue_enqueue", -1}, {"ds_queue_dequeue", 1}, {"ds_queue_head", 1},
    {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2},

    {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1},
    {"ds_list_copy", 2}, {"ds_list_size", 1}, {"ds_list_empty", 1},
    {"ds_list_add", -1}, {"ds_list_insert", 3}, {"ds_list_replace", 3},
    {"ds_list_delete", 2}, {"ds_list_find_index", 2}, {"ds_list_find_value", 2},
    {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2}, {"ds_list_sort", 2},
    {"ds_list_shuffle", 1}, {"ds_list_write", 1}, {"ds_list_read", 2},
    {"ds_list_set", 3}, {"ds_list_set_post", 3}, {"ds_list_set_pre", 3},

    {"ds_map_create", 0}, {"ds_map_destroy", 1}, {"ds_map_clear", 1},
    {"ds_map_copy", 2}, {"ds_map_size", 1}, {"ds_map_empty", 1},
    {"ds_map_add", 3}, {"ds_map_set", 3}, {"ds_map_set_pre", 3},
    {"ds_map_set_post", 3}, {"ds_map_add_list", 3}, {"ds_map_add_map", 3},
    {"ds_map_replace", 3}, {"ds_map_replace_list", 3}, {"ds_map_replace_map", 3},
    {"ds_map_delete", 2}, {"ds_map_exists", 2}, {"ds_map_find_value", 2},
    {"ds_map_find_previous", 2}, {"ds_map_find_next", 2}, {"ds_map_find_first", 1},
    {"ds_map_find_last", 1}, {"ds_map_write", 1}, {"ds_map_read", 2},
    {"ds_map_secure_save", 2}, {"ds_map_secure_load", 1}, {"ds_map_secure_load_buffer", 1},
    {"ds_map_secure_save_buffer", 2},

    {"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1},
    {"ds_priority_copy", 2}, {"ds_priority_size", 1}, {"ds_priority_empty", 1},
    {"ds_priority_add", 3}, {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2},
    {"ds_priority_delete_value", 2}, {"ds_priority_delete_min", 1}, {"ds_priority_find_min", 1},
    {"ds_priority_delete_max", 1}, {"ds_priority_find_max", 1}, {"ds_priority_write", 1},
    {"ds_priority_read", 2},

    {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2},
    {"ds_grid_resize", 3}, {"ds_grid_width", 1}, {"ds_grid_height", 1},
    {"ds_grid_clear", 2}, {"ds_grid_set", 4}, {"ds_grid_set_pre", 4},
    {"ds_grid_set_post", 4}, {"ds_grid_add", 4}, {"ds_grid_multiply", 4},
    {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6}, {"ds_grid_multiply_region", 6},
    {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5}, {"ds_grid_multiply_disk", 5},
    {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8}, {"ds_grid_multiply_grid_region", 8},
    {"ds_grid_get", 3}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5},
    {"ds_grid_get_min", 5}, {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4},
    {"ds_grid_get_disk_max", 4}, {"ds_grid_get_disk_min", 4}, {"ds_grid_get_disk_mean", 4},
    {"ds_grid_value_exists", 6}, {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6},
    {"ds_grid_value_disk_exists", 5}, {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5},
    {"ds_grid_shuffle", 1}, {"ds_grid_write", 1}, {"ds_grid_read", 2},
    {"ds_grid_sort", 3},
};

TEST_F(DataStructures, RegistersEveryBuiltinInGroupOrderWithItsCount)
{
    // ASSERT stops the test when the counts differ, so the loop below never indexes past
    // kRegistrations.
    ASSERT_EQ(Function_Count, int32_t(std::size(kRegistrations)));
    for (int32_t i = 0; i < Function_Count; ++i) {
        // The index streamed on failure shows where the order first departs from the expected
        // table.
        EXPECT_STREQ(Function_Table[i].name, kRegistrations[i].name) << i;
        EXPECT_EQ(Function_Table[i].argc, kRegistrations[i].argc) << kRegistrations[i].name;
    }
}

// New ids take the lowest free slot in that kind's table. After destroying map 3 of maps 0 to 4,
// the next create answers 3 and the one after it answers 5.
TEST_F(DataStructures, IdsReuseTheLowestEmptySlot)
{
    EXPECT_EQ(CallReal("ds_map_create"), 0.0);
    Call("ds_map_destroy", {Real(0)});
    EXPECT_EQ(CallReal("ds_map_create"), 0.0);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(CallReal("ds_map_create"), double(i));
    Call("ds_map_destroy", {Real(3)});
    EXPECT_EQ(CallReal("ds_map_create"), 3.0);
    EXPECT_EQ(CallReal("ds_map_create"), 5.0);
    // Kinds count their ids apart.
    EXPECT_EQ(CallReal("ds_list_create"), 0.0);
}

// By half again, at least 16 slots: many structures made in a row (a
// decoded document's) copy the table a logarithmic number of times.
TEST_F(DataStructures, TableGrowsByHalfWhenFull)
{
    // Earlier tests may have grown the table; fill it to its capacity first.
    while (DsListTable.count < DsListTable.capacity || DsListTable.capacity == 0)
        Call("ds_list_create");
    // The table is now full, so the next create gets id capacity and forces the growth.
    int32_t capacity = DsListTable.capacity;
    EXPECT_EQ(CallReal("ds_list_create"), double(capacity));
    // Growth adds the larger of 16 and half the capacity, so 16 becomes 32 and 40 becomes 60.
    EXPECT_EQ(DsListTable.capacity, capacity + std::max(16, capacity / 2));
    // Every slot from the high-water count up to the new capacity must start empty.
    for (int32_t id = DsListTable.count; id < DsListTable.capacity; ++id)
        EXPECT_EQ(DsListTable.slots[id], nullptr);
}

// Map 0 and list 0 are live, and list 1 was destroyed. Types 1 and 2 answer 1 for id 0 because
// both kinds hold it. Every other type number answers 0 for id 0, as do the destroyed id 1, the
// never-made id 99 and id -1.
TEST_F(DataStructures, ExistsAnswersOnlyForTheRightKindAndALiveId)
{
    Call("ds_map_create");
    Call("ds_list_create");
    Call("ds_list_create");
    Call("ds_list_destroy", {Real(1)});
    struct Case {
        double id, type, expected;
    } cases[] = {
        {0, 1, 1}, {0, 2, 1}, {1, 1, 0}, {1, 2, 0}, {0, 7, 0}, {0, 0, 0},
        {-1, 1, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}, {99, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal("ds_exists", {Real(c.id), Real(c.type)}), c.expected) << c.id << " " << c.type;
}

// Precision stores the magnitude of its argument. 10.4 lies within 0.5 of the stored 10 and is
// found at index 0, while 10.6 is 0.6 away and answers -1.
TEST_F(DataStructures, PrecisionIsTheMagnitudeGiven)
{
    Call("ds_set_precision", {Real(-0.5)});
    EXPECT_EQ(DsPrecision, 0.5);
    Call("ds_list_create");
    Call("ds_list_add", {Real(0), Real(10)});
    EXPECT_EQ(CallReal("ds_list_find_index", {Real(0), Real(10.4)}), 0.0);
    EXPECT_EQ(CallReal("ds_list_find_index", {Real(0), Real(10.6)}), -1.0);
}

// A list whose item 0 owns map 5.
class NestedOwnership : public DsScriptTest {
protected:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        // Six maps make ids 0 to 5 live, so the list's item 5 names a map that exists, and map 4
        // is one the list does not own.
        for (int i = 0; i < 6; ++i)
            Call("ds_map_create");
        list = CallReal("ds_list_create");
        Call("ds_list_add", {Real(list), Real(5)});
        // Marking item 0 makes the list own map 5, so tearing the list down takes the map with it.
        Call("ds_list_mark_as_map", {Real(list), Real(0)});
    }
    // True only when ds_exists answers exactly 1 for this id as a map.
    bool MapExists(double id) { return CallReal("ds_exists", {Real(id), Real(DS_TYPE_MAP)}) == 1.0; }

    // The owning list's id, set by SetUp and -1 until then.
    double list = -1;
};

TEST_F(NestedOwnership, DestroyingTheOwnerDestroysTheNestedMap)
{
    // Destroying the list removes the map named by its marked item and leaves the unmarked map 4.
    Call("ds_list_destroy", {Real(list)});
    EXPECT_FALSE(MapExists(5));
    EXPECT_TRUE(MapExists(4));
}

TEST_F(NestedOwnership, DeletingTheItemLeavesTheNestedMapAlive)
{
    // Deleting the item drops its mark along with it, so the later destroy of the list leaves map
    // 5 alive.
    Call("ds_list_delete", {Real(list), Real(0)});
    Call("ds_list_destroy", {Real(list)});
    EXPECT_TRUE(MapExists(5));
}

TEST_F(NestedOwnership, ACopyOwnsTheSameMapAndEitherDestroysIt)
{
    double copy = CallReal("ds_list_create");
    // The copy keeps item 0's mark, so both lists own map 5, and whichever is destroyed first
    // destroys it.
    Call("ds_list_copy", {Real(copy), Real(list)});
    Call("ds_list_destroy", {Real(copy)});
    EXPECT_FALSE(MapExists(5));
    // The other holder's mark now names nothing and is passed over.
    Call("ds_list_destroy", {Real(list)});
    // The second destroy neither removes map 4 nor reports anything, since TearDown expects no
    // reports.
    EXPECT_TRUE(MapExists(4));
}

TEST_F(DataStructures, StructuresHoldingThemselvesAreTornDownOnce)
{
    // Map 0 owns itself; map 1 and list 0 own each other.
    Call("ds_map_create");
    Call("ds_map_create");
    Call("ds_list_create");
    // ds_map_add_map answers 1 when the pair is added, and here it makes map 0 own itself.
    EXPECT_EQ(CallReal("ds_map_add_map", {Real(0), Str("self"), Real(0)}), 1.0);
    EXPECT_EQ(CallReal("ds_map_add_list", {Real(1), Str("list"), Real(0)}), 1.0);
    // List 0 holds 1 and 0. The two marks make item 0 own map 1 and item 1 own list 0 itself.
    Call("ds_list_add", {Real(0), Real(1), Real(0)});
    Call("ds_list_mark_as_map", {Real(0), Real(0)});
    Call("ds_list_mark_as_list", {Real(0), Real(1)});  // the list also owns itself

    // Clearing a map that owns itself empties it but leaves the map alive.
    Call("ds_map_clear", {Real(0)});
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(DS_TYPE_MAP)}), 1.0);
    EXPECT_EQ(CallReal("ds_map_size", {Real(0)}), 0.0);

    Call("ds_map_add_map", {Real(0), Str("self"), Real(0)});
    // With the self-entry put back, destroying map 0 removes it once, without looping through its
    // own entry.
    Call("ds_map_destroy", {Real(0)});
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(DS_TYPE_MAP)}), 0.0);

    Call("ds_list_clear", {Real(0)});  // destroys map 1, which leads back here
    // Map 1 is gone, while list 0, reached again through map 1's entry, survives the clear and is
    // left empty.
    EXPECT_EQ(CallReal("ds_exists", {Real(1), Real(DS_TYPE_MAP)}), 0.0);
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(DS_TYPE_LIST)}), 1.0);
    EXPECT_EQ(CallReal("ds_list_size", {Real(0)}), 0.0);

    // A cycle left at shut-down goes with the rest.
    Call("ds_map_create");
    Call("ds_map_add_list", {Real(0), Str("list"), Real(0)});
    Call("ds_list_add", {Real(0), Real(0)});
    Call("ds_list_mark_as_map", {Real(0), Real(0)});
    // Ds_FreeAll releases the cycle as well, leaving both slots null.
    Ds_FreeAll();
    EXPECT_EQ(DsMapTable.slots[0], nullptr);
    EXPECT_EQ(DsListTable.slots[0], nullptr);
}

// Maps are visited before lists. Each map gives its key before its value, in bucket order, and
// each list gives its items in order.
TEST_F(DataStructures, CollectorWalkVisitsMapsInIterationOrderThenLists)
{
    Call("ds_map_create");
    Call("ds_map_add", {Real(0), Str("a"), Real(1)});
    Call("ds_map_add", {Real(0), Str("b"), Real(2)});
    Call("ds_list_create");
    Call("ds_list_add", {Real(0), Str("x"), Real(3)});
    std::vector<std::string> seen;
    // The callback receives each value plus the context pointer passed second, here the vector
    // that collects the Show text.
    Ds_VisitAll([](const RValue* value, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(Show(*value)); },
                &seen);
    // "b" lands in bucket 6, "a" in bucket 188.
    std::vector<std::string> expected = {"\"b\"", "2", "\"a\"", "1", "\"x\"", "3"};
    EXPECT_EQ(seen, expected);
}

TEST_F(DataStructures, FreeAllEmptiesEverySlotKeepsTheTablesAndForgetsHeldMaps)
{
    Call("ds_map_create");
    Call("ds_list_create");
    Call("ds_list_add", {Real(0), Str("kept until shut-down")});
    int32_t count = DsListTable.count;
    AsyncLoadMap.asyncLoad = 0;  // the map being delivered
    Ds_FreeAll();
    // Ds_FreeAll forgets the map held for delivery by setting its id to -1.
    EXPECT_EQ(AsyncLoadMap.asyncLoad, -1);
    // The table keeps its count, and only the slots are emptied.
    EXPECT_EQ(DsListTable.count, count);
    EXPECT_EQ(DsMapTable.slots[0], nullptr);
    EXPECT_EQ(DsListTable.slots[0], nullptr);
    // The freed ids are handed out again.
    EXPECT_EQ(CallReal("ds_map_create"), 0.0);
}

// ds_map_add is registered with 3 arguments but is given only 1, so the missing key and value read
// as undefined.
TEST_F(DataStructures, ACallShortOfArgumentsReadsUndefinedNotPastItsArray)
{
    Call("ds_map_create");
    // The key and value read as undefined: the pair is stored as such.
    EXPECT_EQ(CallReal("ds_map_add", {Real(0)}), 1.0);
    // The stored key is itself undefined, so looking up undefined finds it.
    EXPECT_EQ(CallReal("ds_map_exists", {Real(0), Undefined()}), 1.0);
}

}  // namespace
