// The array built-ins as scripts call them: lengths, reads and writes
// through functions, comparison, creation and copying.
#include "functions/BuiltinCalls.h"
#include "runner/functions/ArrayBuiltins.h"
#include "runner/functions/MathBuiltins.h"

#include <string>
#include <vector>

namespace {

// MathEpsilon is a global shared by every test; SetUp and TearDown pin it to 1e-05, so the 0.5 set
// in the equality test does not reach later tests.
class ArrayBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override { MathEpsilon = 1e-05; }
    void TearDown() override { MathEpsilon = 1e-05; }

    // Calls a built-in that answers nothing of interest.
    void Run(const char* name, ArgList args)
    {
        // The result is released at once so no reference the call returned outlives the case; the
        // call's reports are read afterwards from calls.
        RValue result = calls.Call(name, std::move(args));
        Value_Release(&result);
    }

    BuiltinCalls calls{ArrayBuiltins_Register};
};

using Rows = std::vector<std::vector<double>>;

// An array of numbers in rows of their own lengths.
RValue Grid(const Rows& rows)
{
    // Writes each element at its flat index r * ARRAY_ROW_STRIDE + c into an array that starts
    // empty, so row r gets exactly rows[r].size() elements. Grid({{1, 2, 3}, {4, 5}}) writes flat
    // indexes 0, 1 and 2, then ARRAY_ROW_STRIDE and ARRAY_ROW_STRIDE + 1.
    RValue v = NumberArray({});
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            RValue e = Real(rows[r][c]);
            Value_ArraySetElement(&v, &e, int32_t(r * ARRAY_ROW_STRIDE + c));
        }
    }
    return v;
}

// Reads every row's numbers in order; a value without storage gives no rows.
Rows AllRows(const RValue& array)
{
    Rows out;
    for (int32_t r = 0; array.pArray != nullptr && r < array.pArray->rowCount; ++r)
        out.push_back(RowNumbers(array, r));
    return out;
}

// An array value without storage.
RValue EmptyHolder() { return Raw(VALUE_ARRAY, 0); }

// Another value holding the same array.
RValue Same(const RValue& array)
{
    // A plain copy of the value that points at the same pArray as array.
    RValue v = array;
    return v;
}

// Row 0 has three elements and row 1 has two. array_length_1d answers the length of row 0.
// array_height_2d answers the row count, but 0 when a second argument is passed. array_length_2d
// answers the given row's length, and 0 past the last row or below 0. Non-arrays and holders
// without storage answer 0 without a report.
TEST_F(ArrayBuiltinsTest, LengthsAndHeights)
{
    RValue grid = Grid({{1, 2, 3}, {4, 5}});
    RValue marked = NumberArray({1, 2});
    // With bit 30 set in kind, array_length_1d answers 0 for this value.
    marked.kind |= 1u << 30;
    struct Case {
        const char* name;
        ArgList args;
        double expected;
    } cases[] = {
        {"array_length_1d", Args(Same(grid)), 3},
        {"array_length_1d", Args(Real(4)), 0},
        {"array_length_1d", Args(EmptyHolder()), 0},
        {"array_length_1d", Args(Same(marked)), 0},
        {"array_height_2d", Args(Same(grid)), 2},
        {"array_height_2d", Args(Same(grid), Real(0)), 0},
        {"array_height_2d", Args(Text("x")), 0},
        {"array_height_2d", Args(EmptyHolder()), 0},
        {"array_length_2d", Args(Same(grid), Real(1)), 2},
        {"array_length_2d", Args(Same(grid), Real(2)), 0},
        {"array_length_2d", Args(Same(grid), Real(-1)), 0},
        {"array_length_2d", Args(Real(3), Real(0)), 0},
        {"array_length_2d", Args(EmptyHolder(), Real(0)), 0},
    };
    for (Case& c : cases)
        EXPECT_EQ(calls.Number(c.name, std::move(c.args)), c.expected) << c.name;
    EXPECT_TRUE(calls.reports.empty());
    Value_Release(&grid);
    // The kind is put back to plain VALUE_ARRAY before the release.
    marked.kind = VALUE_ARRAY;
    Value_Release(&marked);
}

// A call expected to fail, with the message it must report.
struct ErrorCase {
    const char* name;
    ArgList args;
    const char* message;
};

TEST_F(ArrayBuiltinsTest, ReadsCopyTheElement)
{
    RValue grid = Grid({{1, 2, 3}, {4, 5, 6}});
    // Flat index 32001 reads row 1, column 1 (the 5), the same element array_get_2D reaches with
    // (1, 1); index 2 stays in row 0.
    EXPECT_EQ(calls.Number("array_get", Args(Same(grid), Real(2))), 3);
    EXPECT_EQ(calls.Number("array_get", Args(Same(grid), Real(32001))), 5);
    EXPECT_EQ(calls.Number("array_get_2D", Args(Same(grid), Real(1), Real(2))), 6);

    RValue words = ArrayOf(Args(Text("a"), Text("b")));
    RValue b = calls.Call("array_get", Args(Same(words), Real(1)));
    EXPECT_STREQ(Value_GetCString(&b), "b");
    EXPECT_EQ(b.pString, words.pArray->rows[0].items[1].pString) << "the string is shared, not copied";
    // After the result is released, the string's count and the array's count are both back to 1.
    Value_Release(&b);
    EXPECT_EQ(words.pArray->rows[0].items[1].pString->Count(), 1);
    EXPECT_EQ(words.pArray->Count(), 1) << "the call's references were all given back";
    EXPECT_TRUE(calls.reports.empty());

    // Index messages show [row,column] and out of range [row count, row length], with -1 as the
    // length of a row that does not exist. Flat 64000 is row 2, column 0 of a two-row array. Flat
    // -1 stays in row 0. A holder without storage draws the argument-count message. Range messages
    // spell the name array_get_2d, while the other messages spell it array_get_2D.
    ErrorCase cases[] = {
        {"array_get", Args(Same(grid), Real(5)), "array_get :: Index [0,5] out of range [2,3]"},
        {"array_get", Args(Same(grid), Real(-1)), "array_get :: Index [0,-1] out of range [2,3]"},
        {"array_get", Args(Same(grid), Real(64000)), "array_get :: Index [2,0] out of range [2,-1]"},
        {"array_get", Args(Real(1), Real(0)), "array_get :: argument 0 is not an array"},
        {"array_get", Args(EmptyHolder(), Real(0)), "array_get :: takes 2 arguments"},
        {"array_get", Args(Same(grid)), "array_get :: takes 2 arguments"},
        {"array_get_2D", Args(Same(grid), Real(1), Real(7)),
         "array_get_2d :: variable Index [1,7] out of range [2,3]"},
        {"array_get_2D", Args(Same(grid), Real(1)), "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", Args(EmptyHolder(), Real(0), Real(0)), "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", Args(Text("a"), Real(0), Real(0)), "array_get_2D :: argument 0 is not an array"},
        // A row whose flat index no 32-bit index holds is out of range, not
        // wrapped around onto some other element.
        {"array_get_2D", Args(Same(grid), Real(100000), Real(1)),
         "array_get_2d :: variable Index [100000,1] out of range [2,-1]"},
    };
    // Each call is checked on its own before the next one runs.
    for (ErrorCase& c : cases) {
        Run(c.name, std::move(c.args));
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }
    Value_Release(&grid);
    Value_Release(&words);
}

TEST_F(ArrayBuiltinsTest, WritesReachEveryHolderAndGrow)
{
    // a and b are plain copies with the same pArray, so every write through a is read back through
    // b.
    RValue a = NumberArray({1, 2, 3});
    RValue b = a;  // shares the storage

    RValue result = calls.Call("array_set", Args(Same(a), Real(1), Real(9)));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    EXPECT_EQ(RowNumbers(b), (std::vector<double>{1, 9, 3}));

    // array_set_pre answers the new value 7 and grows the row to five elements, filling the
    // skipped index 3 with 0; array_set_post then answers the old value, 1.
    EXPECT_EQ(calls.Number("array_set_pre", Args(Same(a), Real(4), Real(7))), 7);
    EXPECT_EQ(RowNumbers(b), (std::vector<double>{1, 9, 3, 0, 7}));

    EXPECT_EQ(calls.Number("array_set_post", Args(Same(a), Real(0), Real(5))), 1);
    EXPECT_EQ(RowNumbers(b), (std::vector<double>{5, 9, 3, 0, 7}));

    // A flat index past 32000 goes on in the next row.
    Run("array_set", Args(Same(a), Real(40000), Real(8)));
    // 40000 - 32000 = 8000, so the element lands at row 1, index 8000. Row 1 becomes 8001 long,
    // with zeros before that element.
    ASSERT_EQ(a.pArray->rowCount, 2);
    ASSERT_EQ(a.pArray->rows[1].length, 8001);
    EXPECT_EQ(a.pArray->rows[1].items[8000].val, 8);
    EXPECT_EQ(a.pArray->rows[1].items[7999].val, 0);

    // The 2D forms follow the same pattern: array_set_2D answers undefined, array_set_2D_post
    // answers the old string, which the caller must release, and array_set_2D_pre on row 2 adds a
    // third row.
    result = calls.Call("array_set_2D", Args(Same(a), Real(1), Real(2), Text("s")));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    EXPECT_STREQ(Value_GetCString(&a.pArray->rows[1].items[2]), "s");
    RValue old = calls.Call("array_set_2D_post", Args(Same(a), Real(1), Real(2), Real(6)));
    EXPECT_STREQ(Value_GetCString(&old), "s");
    Value_Release(&old);
    EXPECT_EQ(calls.Number("array_set_2D_pre", Args(Same(a), Real(2), Real(0), Real(4))), 4);
    EXPECT_EQ(AllRows(a).size(), 3u);
    EXPECT_EQ(a.pArray->rows[1].items[2].val, 6);
    EXPECT_TRUE(calls.reports.empty());
    Value_Release(&a);
    Value_Release(&b);
}

// The old-value forms read before they write: an index beyond the end
// stops them before anything changes, where the plain forms grow.
TEST_F(ArrayBuiltinsTest, OldValueFormsDoNotGrow)
{
    // Index 5 and row 1 both lie beyond the array, so both old-value calls report and change
    // nothing. array_set to the same index then grows row 0 to six elements, with zeros at 3 and
    // 4.
    RValue a = NumberArray({1, 2, 3});
    Run("array_set_post", Args(Same(a), Real(5), Real(1)));
    EXPECT_TRUE(calls.OnlyReport("array_set_post :: variable Index [0,5] out of range [1,3]", true));
    Run("array_set_2D_post", Args(Same(a), Real(1), Real(0), Real(1)));
    EXPECT_TRUE(calls.OnlyReport("array_set_2d_post :: variable Index [1,0] out of range [1,-1]", true));
    EXPECT_EQ(AllRows(a), (Rows{{1, 2, 3}}));

    Run("array_set", Args(Same(a), Real(5), Real(1)));
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(RowNumbers(a), (std::vector<double>{1, 2, 3, 0, 0, 1}));
    Value_Release(&a);
}

TEST_F(ArrayBuiltinsTest, WriteErrors)
{
    RValue a = NumberArray({1, 2, 3});
    // -32001 splits into row -1, column -1, so array_set_pre reports [-1,-1]. array_set_pre on
    // undefined reports under the name array_set, and array_set_post on a number gives a message
    // of its own. A holder without storage reaches the range check of array_set_post, with range
    // [0,-1], instead of the argument-count message.
    ErrorCase cases[] = {
        {"array_set", Args(Same(a), Real(-1), Real(0)), "array_set :: variable Index [0,-1] out of range [1,3]"},
        {"array_set", Args(Same(a), Real(0)), "array_set :: takes 3 arguments"},
        {"array_set", Args(EmptyHolder(), Real(0), Real(0)), "array_set :: takes 3 arguments"},
        {"array_set", Args(Real(2), Real(0), Real(0)), "array_set :: argument 0 is not an array"},
        {"array_set_pre", Args(Same(a), Real(-32001), Real(0)),
         "array_set_pre :: variable Index [-1,-1] out of range [1,-1]"},
        {"array_set_pre", Args(Undefined(), Real(0), Real(0)), "array_set :: argument 0 is not an array"},
        {"array_set_post", Args(Real(2), Real(0), Real(0)), "trying to index a variable which is not an array"},
        // Reading a third argument that was not passed would read past the
        // argument array.
        {"array_set_post", Args(Same(a), Real(0)), "array_set_post :: takes 3 arguments"},
        {"array_set_post", Args(EmptyHolder(), Real(0), Real(0)),
         "array_set_post :: variable Index [0,0] out of range [0,-1]"},
        {"array_set_2D", Args(Same(a), Real(0), Real(1)), "array_set_2d :: takes 4 arguments"},
        {"array_set_2D", Args(Text("x"), Real(0), Real(1), Real(0)), "array_set_2d :: argument 0 is not an array"},
        {"array_set_2D", Args(Same(a), Real(0), Real(-1), Real(0)),
         "array_set_2d :: variable Index [0,-1] out of range [1,3]"},
        {"array_set_2D", Args(Same(a), Real(100000), Real(0), Real(0)),
         "array_set_2d :: variable Index [100000,0] out of range [1,-1]"},
        {"array_set_2D_pre", Args(Same(a), Real(-1), Real(0), Real(0)),
         "array_set_2d_pre :: variable Index [-1,0] out of range [1,-1]"},
        {"array_set_2D_post", Args(Same(a), Real(0), Real(0)), "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_post", Args(Real(1), Real(0), Real(0), Real(0)), "array_set_2d :: argument 0 is not an array"},
    };
    for (ErrorCase& c : cases) {
        Run(c.name, std::move(c.args));
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }
    // None of the failed writes changed the array.
    EXPECT_EQ(AllRows(a), (Rows{{1, 2, 3}}));
    Value_Release(&a);
}

TEST_F(ArrayBuiltinsTest, EqualityWalksRowsLengthsAndElements)
{
    // Pairs are compared row by row and element by element. An empty holder equals an empty array.
    // 1 and 1.000001 differ by less than 1e-05 and count as equal, while 1 and 1.1 do not.
    // Different lengths, row counts or kinds (string against number, undefined against 0) are
    // unequal. The answer is always a bool.
    struct Case {
        RValue left;
        RValue right;
        bool equal;
    } cases[] = {
        {NumberArray({}), NumberArray({}), true},
        {EmptyHolder(), NumberArray({}), true},
        {NumberArray({1, 2}), NumberArray({1.000001, 2}), true},
        {NumberArray({1, 2}), NumberArray({1.1, 2}), false},
        {NumberArray({1, 2}), NumberArray({1, 2, 3}), false},
        {Grid({{1}, {2}}), Grid({{1}}), false},
        {Grid({{1}, {2, 3}}), Grid({{1}, {2, 3}}), true},
        {ArrayOf(Args(Text("a"), Real(1))), ArrayOf(Args(Text("a"), Real(1))), true},
        {ArrayOf(Args(Text("a"))), NumberArray({1}), false},
        {ArrayOf(Args(Undefined())), NumberArray({0}), false},
    };
    for (Case& c : cases) {
        RValue result = calls.Call("array_equals", Args(Same(c.left), Same(c.right)));
        EXPECT_EQ(result.kind, VALUE_BOOL);
        // &c - cases gives the case's position for the failure message.
        EXPECT_EQ(result.val, c.equal ? 1.0 : 0.0) << "case " << (&c - cases);
        Value_Release(&c.left);
        Value_Release(&c.right);
    }
    EXPECT_TRUE(calls.reports.empty());

    // The tolerance is the math epsilon.
    MathEpsilon = 0.5;
    // With the tolerance at 0.5, 1 and 1.4 compare equal.
    EXPECT_EQ(calls.Call("array_equals", Args(NumberArray({1}), NumberArray({1.4}))).val, 1.0);

    // Marks in the top byte do not matter here.
    RValue marked = NumberArray({1});
    marked.kind |= 1u << 31;
    EXPECT_EQ(calls.Call("array_equals", Args(Same(marked), NumberArray({1}))).val, 1.0);
    // The kind is restored to plain VALUE_ARRAY before the release.
    marked.kind = VALUE_ARRAY;
    Value_Release(&marked);
    EXPECT_TRUE(calls.reports.empty());

    ErrorCase errors[] = {
        {"array_equals", Args(NumberArray({1})), "array_equals :: takes 2 arguments"},
        {"array_equals", Args(Real(1), NumberArray({1})), "array_equals :: argument 0 is not an array"},
        {"array_equals", Args(NumberArray({1}), Real(1)), "array_equals :: argument 1 is not an array"},
    };
    for (ErrorCase& c : errors) {
        Run(c.name, std::move(c.args));
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }
}

TEST_F(ArrayBuiltinsTest, CreateFillsEveryRow)
{
    // Size 3 gives three zeros, and a second argument fills the array with that value instead.
    // Size 0, a negative size and no arguments give an empty array that still has storage, as the
    // ASSERT_NE checks.
    struct Case {
        ArgList args;
        Rows expected;
    } cases[] = {
        {Args(Real(3)), {{0, 0, 0}}},
        {Args(Real(0)), {}},
        {Args(Real(-1), Real(5)), {}},
        {Args(Real(2), Real(7.5)), {{7.5, 7.5}}},
        {Args(), {}},
    };
    for (Case& c : cases) {
        RValue array = calls.Call("array_create", std::move(c.args));
        ASSERT_EQ(array.kind, VALUE_ARRAY);
        ASSERT_NE(array.pArray, nullptr);
        EXPECT_EQ(AllRows(array), c.expected);
        Value_Release(&array);
    }

    // Beyond 32000 elements every row is full but the last.
    RValue zeros = calls.Call("array_create", {40000});
    // 40000 = 32000 + 8000.
    ASSERT_EQ(zeros.pArray->rowCount, 2);
    EXPECT_EQ(zeros.pArray->rows[0].length, 32000);
    EXPECT_EQ(zeros.pArray->rows[1].length, 8000);
    Value_Release(&zeros);

    // 33000 elements make 32000 in row 0 and 1000 in row 1, all holding the same string.
    RValue words = calls.Call("array_create", Args(Real(33000), Text("w")));
    ASSERT_EQ(words.pArray->rowCount, 2);
    EXPECT_EQ(words.pArray->rows[0].length, 32000);
    EXPECT_EQ(words.pArray->rows[1].length, 1000);
    EXPECT_STREQ(Value_GetCString(&words.pArray->rows[0].items[0]), "w");
    EXPECT_STREQ(Value_GetCString(&words.pArray->rows[1].items[999]), "w");
    // A count equal to the element count shows the fill argument's own reference is not kept.
    EXPECT_EQ(words.pArray->rows[0].items[0].pString->Count(), 33000) << "one reference per element, no more";
    Value_Release(&words);
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(ArrayBuiltinsTest, CopyRanges)
{
    // Each case copies length elements from sourceIndex to destinationIndex and compares row 0. In
    // the first case, source elements 1 and 2 (the values 2 and 3) go to indexes 1 and 2 of {9},
    // giving {9, 2, 3}. A length of 0 or below copies nothing. With source index -2 and length 4,
    // positions -2 and -1 hold nothing, so destination 0 and 1 keep 9 and the values 1 and 2 land
    // at 2 and 3. Writing at index 3 of an empty destination fills indexes 0 to 2 with zeros.
    struct Case {
        std::vector<double> destination;
        int destinationIndex;
        std::vector<double> source;
        int sourceIndex;
        int length;
        std::vector<double> expected;
    } cases[] = {
        {{9}, 1, {1, 2, 3, 4}, 1, 2, {9, 2, 3}},
        {{9}, 0, {1, 2}, 0, 0, {9}},
        {{9}, 0, {1, 2}, 0, -3, {9}},
        // Missing source elements are skipped, not written.
        {{9, 9, 9, 9}, 0, {1, 2, 3}, 2, 5, {3, 9, 9, 9}},
        {{9, 9, 9, 9}, 0, {1, 2}, -2, 4, {9, 9, 1, 2}},
        {{}, 3, {1}, 0, 1, {0, 0, 0, 1}},
        // A length far beyond the source copies what is there.
        {{9}, 0, {1, 2}, 0, 2147483647, {1, 2}},
    };
    for (Case& c : cases) {
        // Both arrays are filled element by element, as Grid does, so each starts with exactly the
        // case's values.
        RValue destination = NumberArray({});
        for (size_t i = 0; i < c.destination.size(); ++i) {
            RValue e = Real(c.destination[i]);
            Value_ArraySetElement(&destination, &e, int32_t(i));
        }
        RValue source = NumberArray({});
        for (size_t i = 0; i < c.source.size(); ++i) {
            RValue e = Real(c.source[i]);
            Value_ArraySetElement(&source, &e, int32_t(i));
        }
        RValue result = calls.Call("array_copy", Args(Same(destination), Real(c.destinationIndex), Same(source),
                                                      Real(c.sourceIndex), Real(c.length)));
        // array_copy answers undefined; its effect is seen only in the destination.
        EXPECT_EQ(result.kind, VALUE_UNDEFINED);
        EXPECT_EQ(RowNumbers(destination), c.expected) << "case " << (&c - cases);
        Value_Release(&destination);
        Value_Release(&source);
    }
    EXPECT_TRUE(calls.reports.empty());
}

// A range moved within one array arrives intact in either direction.
TEST_F(ArrayBuiltinsTest, CopyWithinOneArray)
{
    RValue a = NumberArray({1, 2, 3, 4, 0, 0});
    // Copying 0..3 onto 2..5 front to back in place would give 1, 2, 1, 2, 1, 2. The expected 1,
    // 2, 1, 2, 3, 4 shows the source range is read as it was before the copy.
    Run("array_copy", Args(Same(a), Real(2), Same(a), Real(0), Real(4)));
    EXPECT_EQ(RowNumbers(a), (std::vector<double>{1, 2, 1, 2, 3, 4}));
    Value_Release(&a);

    a = NumberArray({0, 1, 2, 3});
    // Moving toward the start, indexes 1..3 onto 0..2 give 1, 2, 3 and leave the last 3 in place.
    Run("array_copy", Args(Same(a), Real(0), Same(a), Real(1), Real(3)));
    EXPECT_EQ(RowNumbers(a), (std::vector<double>{1, 2, 3, 3}));
    Value_Release(&a);
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(ArrayBuiltinsTest, CopyErrorsAndArraysWithoutStorage)
{
    // Four arguments draw the argument-count message; a non-array at position 0 or 2 is named by
    // its position.
    ErrorCase cases[] = {
        {"array_copy", Args(NumberArray({1}), Real(0), NumberArray({1}), Real(0)), "array_copy :: takes 5 arguments"},
        {"array_copy", Args(Real(1), Real(0), NumberArray({1}), Real(0), Real(1)),
         "array_copy :: argument 0 is not an array"},
        {"array_copy", Args(NumberArray({1}), Real(0), Text("s"), Real(0), Real(1)),
         "array_copy :: argument 2 is not an array"},
    };
    for (ErrorCase& c : cases) {
        Run(c.name, std::move(c.args));
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }
    RValue a = NumberArray({5});
    // A source without storage has nothing to copy, so the destination keeps its 5 and no report
    // is made.
    Run("array_copy", Args(Same(a), Real(0), EmptyHolder(), Real(0), Real(3)));
    EXPECT_EQ(RowNumbers(a), (std::vector<double>{5}));
    // Nothing reaches a destination without storage, and nothing breaks.
    Run("array_copy", Args(EmptyHolder(), Real(0), Same(a), Real(0), Real(1)));
    EXPECT_TRUE(calls.reports.empty());
    Value_Release(&a);
}

TEST_F(ArrayBuiltinsTest, DirectForms)
{
    RValue a = NumberArray({1, 2});
    RValue out = Real(3);
    // Array_Get writes its answer into out, here 2 from index 1.
    Array_Get(out, a, 1);
    EXPECT_EQ(out.val, 2);
    RValue number = Real(1);
    // A non-array turns out into undefined without a report, while an index past the end does
    // report.
    Array_Get(out, number, 0);
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
    EXPECT_TRUE(calls.reports.empty());
    Array_Get(out, a, 2);
    EXPECT_TRUE(calls.OnlyReport("array_get :: Index [0,2] out of range [1,2]", true));

    RValue s = Text("t");
    // Array_Set at index 3 grows the {1, 2} row to four elements, so -5 is then reported against
    // the new range [1,4].
    Array_Set(a, 3, s);
    EXPECT_STREQ(Value_GetCString(&a.pArray->rows[0].items[3]), "t");
    Array_Set(a, -5, s);
    EXPECT_TRUE(calls.OnlyReport("array_set :: variable Index [0,-5] out of range [1,4]", true));
    Array_Set(number, 0, s);
    EXPECT_TRUE(calls.OnlyReport("array_set :: argument 0 is not an array", true));
    Value_Release(&s);
    Value_Release(&a);
}

}  // namespace
