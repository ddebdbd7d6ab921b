// Lists: growth, positions, set beyond the end, marks, sort, find, shuffle,
// copies, the engine entry points and the reports for missing lists.

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Random.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "support/DsScriptTest.h"

namespace {

// A fixture whose list 0 exists; `Items` reads it back through the built-ins.
class List : public DsScriptTest {
public:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        // Creates list 0, the one `Items` reads by default.
        Call("ds_list_create");
    }

    std::vector<std::string> Items(double list = 0)
    {
        std::vector<std::string> items;
        double size = CallReal("ds_list_size", {Real(list)});
        for (int i = 0; i < int(size); ++i)
            items.push_back(CallShow("ds_list_find_value", {Real(list), Real(i)}));
        return items;
    }

    using Strings = std::vector<std::string>;
};

TEST_F(List, AppendingGrowsBySixteenThenByAnEighth)
{
    CDS_List* list = DsList_GetChecked(0);
    std::vector<std::pair<int, int>> growth;  // (size before the append, capacity after)
    // The capacity is recorded each time an append changes it.
    int capacity = list->Capacity();
    for (int i = 0; i < 200; ++i) {
        Call("ds_list_add", {Real(0), Real(i)});
        if (list->Capacity() != capacity) {
            capacity = list->Capacity();
            growth.push_back({i, capacity});
        }
    }
    // Growth adds 16 up to 144, then an eighth of the capacity rounded down: 144 + 18 = 162, 162 +
    // 20 = 182, 182 + 22 = 204.
    std::vector<std::pair<int, int>> expected = {{0, 16}, {16, 32}, {32, 48}, {48, 64}, {64, 80}, {80, 96},
                                                 {96, 112}, {112, 128}, {128, 144}, {144, 162}, {162, 182}, {182, 204}};
    EXPECT_EQ(growth, expected);
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(0), Real(199)}), "199");
}

TEST_F(List, AddInsertReplaceDelete)
{
    // One call adds each value after the list id in turn.
    Call("ds_list_add", {Real(0), Str("a"), Str("c")});
    Call("ds_list_insert", {Real(0), Real(1), Str("b")});
    Call("ds_list_insert", {Real(0), Real(3), Str("end")});     // at the size: appends
    Call("ds_list_insert", {Real(0), Real(5), Str("beyond")});  // past it: nothing
    // A negative position inserts nothing.
    Call("ds_list_insert", {Real(0), Real(-1), Str("neg")});
    EXPECT_EQ(Items(), (Strings{"\"a\"", "\"b\"", "\"c\"", "\"end\""}));
    // Position 3 is replaced. Position 4 equals the size, so nothing happens.
    Call("ds_list_replace", {Real(0), Real(3), Real(4)});
    Call("ds_list_replace", {Real(0), Real(4), Real(5)});
    Call("ds_list_delete", {Real(0), Real(0)});
    // After the first delete the size is 3, so position 3 is out of range and nothing is removed.
    Call("ds_list_delete", {Real(0), Real(3)});
    EXPECT_EQ(Items(), (Strings{"\"b\"", "\"c\"", "4"}));
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(0), Real(3)}), "undefined");
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(0), Real(-1)}), "undefined");
    EXPECT_EQ(CallReal("ds_list_empty", {Real(0)}), 0.0);
    Call("ds_list_clear", {Real(0)});
    EXPECT_EQ(CallReal("ds_list_empty", {Real(0)}), 1.0);
}

TEST_F(List, SetBeyondTheEndLengthensWithZeros)
{
    // Setting position 5 of an empty list adds zeros at 0..4.
    Call("ds_list_set", {Real(0), Real(5), Str("five")});
    EXPECT_EQ(Items(), (Strings{"0", "0", "0", "0", "0", "\"five\""}));

    // Storage that held items before (after deletes and a clear) reads as 0
    // too, and never hands out a value it no longer owns.
    Call("ds_list_clear", {Real(0)});
    Call("ds_list_add", {Real(0), Str("x"), Str("y"), Str("z")});
    Call("ds_list_delete", {Real(0), Real(0)});
    Call("ds_list_delete", {Real(0), Real(0)});
    // The size is 1 after the deletes. Position 3 reports an old value of 0, not the stale "z" or
    // "y" still in storage, and positions 1 and 2 become 0.
    EXPECT_EQ(CallShow("ds_list_set_post", {Real(0), Real(3), Str("w")}), "0");
    EXPECT_EQ(Items(), (Strings{"\"z\"", "0", "0", "\"w\""}));
    EXPECT_EQ(CallShow("ds_list_set_pre", {Real(0), Real(0), Str("pre")}), "\"pre\"");
    EXPECT_EQ(CallShow("ds_list_set_post", {Real(0), Real(0), Real(1)}), "\"pre\"");
}

TEST_F(List, NegativePositionsAreLoggedBySetAndRaisedByItsOtherForms)
{
    Call("ds_list_add", {Real(0), Real(1)});
    TErrStreamConsole log;
    tagIConsole* saved = OutputConsole;
    OutputConsole = &log;
    // With a negative position, `ds_list_set` only prints to the console and leaves the list
    // unchanged.
    Call("ds_list_set", {Real(0), Real(-1), Real(9)});
    OutputConsole = saved;
    EXPECT_STREQ(log.Text(), "LIST 0 index is negative (-1)\n");
    EXPECT_EQ(Items(), (Strings{"1"}));

    // The post and pre forms raise an error report for the same position instead.
    Call("ds_list_set_post", {Real(0), Real(-1), Real(9)});
    EXPECT_TRUE(OnlyReport("DS_LIST index is negative (-1)", true));
    Call("ds_list_set_pre", {Real(0), Real(-2), Real(9)});
    EXPECT_TRUE(OnlyReport("DS_LIST index is negative (-2)", true));
    EXPECT_EQ(Items(), (Strings{"1"}));
}

TEST_F(List, MarksStayInTheListAndTravelOnlyWithSetPost)
{
    Call("ds_list_create");
    Call("ds_list_add", {Real(0), Real(1), Real(2)});
    // Marking returns the item's value, or -1 for a missing position. `find_value` shows no mark,
    // while `set_post` returns the old value with its marks.
    EXPECT_EQ(CallShow("ds_list_mark_as_list", {Real(0), Real(0)}), "1");
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(0), Real(0)}), "1");
    EXPECT_EQ(CallShow("ds_list_mark_as_map", {Real(0), Real(5)}), "-1");
    EXPECT_EQ(CallShow("ds_list_set_post", {Real(0), Real(0), Real(7)}), "1 marks:list");
    // Overwriting the marked item released it without destroying list 1.
    EXPECT_EQ(CallReal("ds_exists", {Real(1), Real(DS_TYPE_LIST)}), 1.0);
    // Both marks can sit on one item at the same time.
    EXPECT_EQ(CallShow("ds_list_mark_as_map", {Real(0), Real(1)}), "2");
    EXPECT_EQ(CallShow("ds_list_mark_as_list", {Real(0), Real(1)}), "2");
    EXPECT_EQ(CallShow("ds_list_set_post", {Real(0), Real(1), Real(2)}), "2 marks:list marks:map");
}

TEST_F(List, SortOrders)
{
    struct Case {
        std::vector<double> numbers;  // used when `texts` is empty
        std::vector<const char*> texts;
        bool ascending;
        Strings expected;
    } cases[] = {
        {{3, 1, 2}, {}, true, {"1", "2", "3"}},
        {{3, 1, 2}, {}, false, {"3", "2", "1"}},
        {{}, {"b", "a", "B"}, true, {"\"B\"", "\"a\"", "\"b\""}},
        {{1, 1.000000001}, {}, false, {"1.0000000010000001", "1"}},  // equal: reversed
        {{1, 1.000000001, 0}, {}, true, {"0", "1", "1.0000000010000001"}},  // equal: kept
        {{}, {}, true, {}},
    };
    for (const Case& c : cases) {
        Call("ds_list_clear", {Real(0)});
        for (double n : c.numbers)
            Call("ds_list_add", {Real(0), Real(n)});
        for (const char* t : c.texts)
            Call("ds_list_add", {Real(0), Str(t)});
        Call("ds_list_sort", {Real(0), Real(c.ascending ? 1 : 0)});
        EXPECT_EQ(Items(), c.expected);
    }
}

TEST_F(List, FindIndexComparesAtThePrecision)
{
    // The third value is 0.1 + 0.2, which matches 0.3 only within the precision.
    Call("ds_list_add", {Real(0), Real(5), Str("five"), Real(0.1 + 0.2)});
    struct Case {
        RValue value;
        double index;
    } cases[] = {
        {Str("5"), 0}, {Int32(5), 0}, {Str("five"), 1}, {Real(0.3), 2}, {Real(6), -1}, {Str("six"), -1},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CallReal("ds_list_find_index", {Real(0), c.value}), c.index) << Show(c.value);
        // Each probe value is released after use.
        Value_Release(&c.value);
    }
}

TEST_F(List, ShuffleDrawsTwoPositionsPerSwapEightTimesTheSize)
{
    for (int i = 0; i < 10; ++i)
        Call("ds_list_add", {Real(0), Real(i)});
    Random_Seed(1234);
    Call("ds_list_shuffle", {Real(0)});
    Strings shuffled = Items();

    // Reseeding replays the same draws. Each of 80 swaps (8 × 10) draws the first position, then
    // the second.
    Random_Seed(1234);
    std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int k = 0; k < 80; ++k) {
        uint32_t first = Random_Int(10);
        uint32_t second = Random_Int(10);
        std::swap(expected[first], expected[second]);
    }
    Strings expectedText;
    for (int n : expected)
        expectedText.push_back(std::to_string(n));
    EXPECT_EQ(shuffled, expectedText);
}

TEST_F(List, CopyReplacesTheDestinationAndCopyOntoItselfKeepsTheList)
{
    Call("ds_list_create");
    // List 1 starts with 40 items, so the copy must remove them, not overwrite in place.
    for (int i = 0; i < 40; ++i)
        Call("ds_list_add", {Real(1), Str("old")});
    Call("ds_list_add", {Real(0), Str("a"), Real(2)});
    Call("ds_list_mark_as_list", {Real(0), Real(1)});
    // The copy replaces all of list 1 with list 0's two items, and the list mark on item 1 goes
    // with it.
    Call("ds_list_copy", {Real(1), Real(0)});
    EXPECT_EQ(Items(1), (Strings{"\"a\"", "2"}));
    EXPECT_EQ(CallShow("ds_list_set_post", {Real(1), Real(1), Real(2)}), "2 marks:list");

    // Copying a list onto itself leaves its items unchanged.
    Call("ds_list_copy", {Real(0), Real(0)});
    EXPECT_EQ(Items(0), (Strings{"\"a\"", "2"}));

    // A missing source raises the missing report.
    Call("ds_list_copy", {Real(0), Real(7)});
    EXPECT_TRUE(OnlyMissingReport());
}

TEST_F(List, EveryBuiltinReportsAMissingListAndKeepsItsPresetResult)
{
    Call("ds_list_create");
    // Destroying list 1 leaves its id as a freed slot.
    Call("ds_list_destroy", {Real(1)});
    struct Case {
        const char* name;
        int argc;
        const char* result;
    } cases[] = {
        {"ds_list_clear", 1, "undefined"},        {"ds_list_size", 1, "0"},
        {"ds_list_empty", 1, "undefined"},        {"ds_list_add", 2, "undefined"},
        {"ds_list_insert", 3, "undefined"},       {"ds_list_replace", 3, "undefined"},
        {"ds_list_delete", 2, "undefined"},       {"ds_list_find_index", 2, "undefined"},
        {"ds_list_find_value", 2, "undefined"},   {"ds_list_mark_as_list", 2, "-1"},
        {"ds_list_mark_as_map", 2, "-1"},         {"ds_list_sort", 2, "undefined"},
        {"ds_list_shuffle", 1, "undefined"},      {"ds_list_set", 3, "undefined"},
        {"ds_list_set_post", 3, "undefined"},     {"ds_list_set_pre", 3, "undefined"},
        {"ds_list_destroy", 1, "undefined"},
    };
    for (const Case& c : cases) {
        // Three kinds of missing id are tried: negative, freed and never created. Each call must
        // keep its preset result and raise only the missing report.
        for (double id : {-1.0, 1.0, 1e6}) {
            if (id == 1.0 && std::strcmp(c.name, "ds_list_destroy") == 0)
                continue;  // an emptied slot is no error for destroy
            std::vector<RValue> args;
            Push(args, Real(id));
            for (int i = 1; i < c.argc; ++i)
                Push(args, Real(0));
            EXPECT_EQ(CallShow(c.name, std::move(args)), c.result) << c.name << " " << id;
            EXPECT_TRUE(OnlyMissingReport()) << c.name << " " << id;
        }
    }
    // A valid list without a value to add is refused the same way.
    Call("ds_list_add", {Real(0)});
    EXPECT_TRUE(OnlyMissingReport());
    EXPECT_EQ(CallReal("ds_list_size", {Real(0)}), 0.0);
}

TEST_F(List, EngineEntryPoints)
{
    int32_t map = DsMap_Create();
    // The 2^40 value keeps its int64 kind when shown.
    DsList_AddInt64(0, int64_t(1) << 40);
    DsList_AddMap(0, map);
    EXPECT_EQ(Items(), (Strings{"int64:1099511627776", std::to_string(map)}));
    // A missing list 9 raises the missing report for the engine add and for the checked lookup.
    Engine([] { DsList_AddInt64(9, 1); });
    EXPECT_TRUE(OnlyMissingReport());
    Engine([] { EXPECT_EQ(DsList_GetChecked(9), nullptr); });
    EXPECT_TRUE(OnlyMissingReport());

    // The list owns the map it was handed.
    DsList_Clear(0);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_EQ(CallReal("ds_list_size", {Real(0)}), 0.0);
}

}  // namespace
