// Array holders: the owner rule, element reads and writes with growth and
// their error records, the deep copy; and the string helpers that make new
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ValueTestSupport.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"

namespace {

// Values released at the end of each test; ArrayReadError starts clear.
class RefArrayTest : public ::testing::Test {
protected:
    // Each test starts with the shared read-error record cleared, because failed reads and
    // negative-index writes fill it and the tests compare its fields.
    void SetUp() override { ArrayReadError = {}; }
    // Releasing all four slots drops whatever arrays and strings a test left in them; a and b are
    // references to slots 0 and 1, so they are covered too.
    void TearDown() override
    {
        for (RValue& value : values)
            Value_Release(&value);
    }

    // Asking for a writable slot may turn a non-array into an array, grow the rows, or copy a
    // shared array first; the slot's old content is released before the number is stored so no
    // payload leaks. ASSERT_NE in a void helper only returns from the helper.
    static void Write(RValue* value, int32_t index, double number)
    {
        RValue* slot = Value_ArraySlotForWrite(value, index);
        ASSERT_NE(slot, nullptr);
        Value_Release(slot);
        slot->kind = VALUE_NUMBER;
        slot->val = number;
    }
    // The fetched element goes into a temporary that is released after conversion, because a fetch
    // can add a reference. EXPECT rather than ASSERT lets a failed read still return, and a failed
    // read yields 0.
    static double Read(RValue* value, int32_t index)
    {
        RValue out;
        EXPECT_TRUE(Value_GetArrayElement(&out, value, index));
        double x = Value_ToReal(&out);
        Value_Release(&out);
        return x;
    }

    // Slots 2 and 3 serve as extra targets in some tests; slot 1 is reused through b as well as
    // under other names.
    RValue values[4];
    RValue& a = values[0];
    RValue& b = values[1];
};

// A flat index is row * ARRAY_ROW_STRIDE + column, so Index(2, 1) is two strides plus 1 and
// Index(0, -1) is just -1.
int32_t Index(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

TEST_F(RefArrayTest, WritingPastTheEndOfANumberMakesAZeroFilledRow)
{
    RValue& v = values[2];
    // Storing a string first makes the write below release that string as it turns the value into
    // an array.
    Value_SetString(&v, "released");  // the old payload goes
    // Index 5 on a non-array creates one row of length 6, with positions 0 to 4 filled with the
    // number zero.
    Write(&v, 5, 7);
    ASSERT_EQ(v.kind, VALUE_ARRAY);
    RefArray* array = v.pArray;
    // The value whose write created the array is recorded as its owner.
    EXPECT_EQ(array->owner, &v);
    ASSERT_EQ(array->rowCount, 1);
    ASSERT_EQ(array->rows[0].length, 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(array->rows[0].items[i].kind, VALUE_NUMBER);
        EXPECT_EQ(array->rows[0].items[i].val, 0.0);
    }
    EXPECT_EQ(array->rows[0].items[5].val, 7.0);
}

TEST_F(RefArrayTest, IndexSplitsIntoRowAndColumn)
{
    // Writing in row 2 creates rows 0 and 1 as well, both empty with null item pointers.
    Write(&a, Index(2, 1), 3);
    RefArray* array = a.pArray;
    ASSERT_EQ(array->rowCount, 3);
    EXPECT_EQ(array->rows[0].length, 0);
    EXPECT_EQ(array->rows[0].items, nullptr);
    EXPECT_EQ(array->rows[1].length, 0);
    EXPECT_EQ(array->rows[2].length, 2);
    EXPECT_EQ(Read(&a, Index(2, 1)), 3.0);

    // -1 is row 0, column -1: the row table grows, no slot is given.
    RValue& v = values[2];
    // A number written at -1 still becomes an array with one empty row, but the call returns no
    // slot.
    v = MakeNumber(3);
    EXPECT_EQ(Value_ArraySlotForWrite(&v, -1), nullptr);
    ASSERT_EQ(v.kind, VALUE_ARRAY);
    EXPECT_EQ(v.pArray->rowCount, 1);
    EXPECT_EQ(v.pArray->rows[0].length, 0);
    EXPECT_EQ(Value_ArraySlotForWrite(&v, Index(-1, 0)), nullptr);
}

TEST_F(RefArrayTest, WriteThroughTheOwnerIsSeenByEveryHolder)
{
    // Assigning one RValue to another adds a reference, which is why the count below is 2.
    Write(&a, 0, 1);
    b = a;
    EXPECT_EQ(a.pArray, b.pArray);
    // The write goes through the owner, so the shared array is changed in place and b sees the new
    // value.
    Write(&a, 0, 2);
    EXPECT_EQ(a.pArray, b.pArray);
    EXPECT_EQ(Read(&b, 0), 2.0);
    EXPECT_EQ(a.pArray->Count(), 2);
}

TEST_F(RefArrayTest, WriteThroughAnotherHolderCopiesFirst)
{
    Write(&a, 0, 1);
    // A string in slot 1 lets the test check that the copy made below shares nested strings
    // instead of duplicating them.
    Value_SetString(Value_ArraySlotForWrite(&a, 1), "shared text");
    b = a;
    // b is not the owner and the count is 2, so this write first gives b its own copy, which b
    // then owns. The count on each array falls to 1.
    Write(&b, 0, 5);
    ASSERT_NE(a.pArray, b.pArray);
    EXPECT_EQ(a.pArray->Count(), 1);
    EXPECT_EQ(b.pArray->Count(), 1);
    EXPECT_EQ(b.pArray->owner, &b);
    EXPECT_EQ(Read(&a, 0), 1.0);
    EXPECT_EQ(Read(&b, 0), 5.0);
    // Nested strings are shared by count, not copied.
    EXPECT_EQ(a.pArray->rows[0].items[1].pString, b.pArray->rows[0].items[1].pString);
    // The count of 2 is one reference from each array's element.
    EXPECT_EQ(a.pArray->rows[0].items[1].pString->Count(), 2);

    // A later write through b changes b's own copy in place.
    RefArray* own = b.pArray;
    Write(&b, 0, 6);
    EXPECT_EQ(b.pArray, own);
}

TEST_F(RefArrayTest, AnUnownedArrayIsWrittenInPlaceWhileItsCountIsOne)
{
    Write(&a, 0, 1);
    b = a;
    // Releasing the owner clears the owner field, but b's reference keeps the array alive.
    Value_Release(&a);  // a owned it: now nobody does
    ASSERT_EQ(b.pArray->owner, nullptr);
    RefArray* array = b.pArray;
    // With no owner and a count of 1, the write changes the array in place instead of copying it.
    Write(&b, 0, 9);
    EXPECT_EQ(b.pArray, array);
    EXPECT_EQ(array->owner, nullptr);  // a write does not take ownership
    EXPECT_EQ(Read(&b, 0), 9.0);
    EXPECT_EQ(array->owner, &b);  // a read does
}

TEST_F(RefArrayTest, FailedReadsFillTheRecordAndGiveZero)
{
    // Index 2 gives one row of length 3. Each expected record below is {set, row, column,
    // rowCount, rowLength}. rowLength is -1 when the requested row does not exist (row 1 or -2),
    // and 3 when only the column is out of range.
    Write(&a, 2, 1);  // one row of 3
    const struct {
        int32_t index;
        ArrayReadErrorRecord expected;
    } cases[] = {
        {Index(1, 0), {true, 1, 0, 1, -1}},
        {Index(0, 3), {true, 0, 3, 1, 3}},
        {Index(0, -1), {true, 0, -1, 1, 3}},
        {Index(-2, 0), {true, -2, 0, 1, -1}},
    };
    for (const auto& c : cases) {
        ArrayReadError = {};
        RValue out;
        // out already holds a string, so the failed read must release it before writing the number
        // zero.
        Value_SetString(&out, "let go");
        EXPECT_FALSE(Value_GetArrayElement(&out, &a, c.index));
        EXPECT_EQ(out.kind, VALUE_NUMBER);
        EXPECT_EQ(out.val, 0.0);
        EXPECT_TRUE(ArrayReadError.set);
        EXPECT_EQ(ArrayReadError.row, c.expected.row);
        EXPECT_EQ(ArrayReadError.column, c.expected.column);
        EXPECT_EQ(ArrayReadError.rowCount, c.expected.rowCount);
        EXPECT_EQ(ArrayReadError.rowLength, c.expected.rowLength);
    }
    // An array value without a holder has no rows.
    RValue empty = MakeKind(VALUE_ARRAY);
    RValue out;
    EXPECT_FALSE(Value_GetArrayElement(&out, &empty, 0));
    EXPECT_EQ(ArrayReadError.rowCount, 0);
    EXPECT_EQ(ArrayReadError.rowLength, -1);
}

TEST_F(RefArrayTest, ReadsOfWholeValuesAndOfNonArrays)
{
    // RaisedErrors collects the errors raised while it is in scope, so only errors from this test
    // are checked.
    RaisedErrors errors;
    Write(&a, 0, 4);
    RValue out;
    // ARRAY_INDEX_NONE returns the whole array and adds a reference, so out has to be released.
    EXPECT_TRUE(Value_GetArrayElement(&out, &a, ARRAY_INDEX_NONE));
    EXPECT_EQ(out.pArray, a.pArray);
    EXPECT_EQ(a.pArray->Count(), 2);
    Value_Release(&out);

    RValue number = MakeNumber(8);
    EXPECT_TRUE(Value_GetArrayElement(&out, &number, ARRAY_INDEX_NONE));
    EXPECT_EQ(out.val, 8.0);
    EXPECT_EQ(errors.Count(), 0u);
    // Indexing a number with 0 raises an error, but it still returns true and yields the number
    // itself.
    EXPECT_TRUE(Value_GetArrayElement(&out, &number, 0));
    EXPECT_EQ(out.val, 8.0);
    EXPECT_TRUE(errors.Only("trying to index a variable which is not an array"));
}

TEST_F(RefArrayTest, IndexOperatorRaisesAndGivesAHarmlessValue)
{
    Write(&a, 2, 5);  // one row of 3
    EXPECT_EQ(a[2]->val, 5.0);

    const struct {
        RValue* value;
        int index;
        const char* message;
    } cases[] = {
        {&a, Index(0, 7), "second index out of bounds request 0,7 maximum size is 3"},
        {&a, Index(0, -1), "second index out of bounds request 0,-1 maximum size is 3"},
        {&a, Index(1, 0), "first index out of bounds request 1 maximum size is 1"},
        {&b, 0, "trying to index variable that is not an array"},
    };
    for (const auto& c : cases) {
        RaisedErrors errors;
        // On any of these errors the operator returns a non-null pointer to an undefined scratch
        // value instead of null, so callers can dereference the result without checking.
        RValue* result = (*c.value)[c.index];
        ASSERT_NE(result, nullptr) << c.message;
        EXPECT_EQ(result->kind, VALUE_UNDEFINED);
        EXPECT_TRUE(errors.Only(c.message)) << c.message;
        // Compiled code may even write through it; the next error resets it.
        Value_SetString(result, "scribble");
    }
    RaisedErrors errors;
    // b was never written, so it is not an array and it also gets the undefined scratch value.
    EXPECT_EQ(b[0]->kind, VALUE_UNDEFINED);
}

TEST_F(RefArrayTest, ElementPointerNeitherGrowsNorCopies)
{
    Write(&a, 1, 2);
    b = a;
    // The element pointer reached through the non-owner b points straight into a's storage, with
    // no copy-on-write.
    RValue* element = Value_ArrayElementPtr(&b, 1);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element, &a.pArray->rows[0].items[1]);
    // Asking past the end returns null and does not grow the row, which stays at length 2.
    EXPECT_EQ(Value_ArrayElementPtr(&b, 2), nullptr);
    EXPECT_EQ(a.pArray->rows[0].length, 2);

    RValue number = MakeNumber(1);
    // A number gives null silently; only an unset value raises an error.
    EXPECT_EQ(Value_ArrayElementPtr(&number, 0), nullptr);
    RaisedErrors errors;
    RValue unset;
    EXPECT_EQ(Value_ArrayElementPtr(&unset, 0), nullptr);
    EXPECT_TRUE(errors.Only("ARRAY argument is unset"));
}

TEST_F(RefArrayTest, AssignIndexedTurnsTargetsIntoArraysAndTheSourceOwnsNewOnes)
{
    // HeldValue keeps one reference to "x". Storing it into the array adds a second reference,
    // giving the count of 2.
    HeldValue text("x");
    RValue& target = values[2];
    target = MakeNumber(3);
    Value_AssignIndexed(&target, &text.value, 1);
    ASSERT_EQ(target.kind, VALUE_ARRAY);
    EXPECT_EQ(target.pArray->owner, &target);
    EXPECT_STREQ(Value_GetCString(&target.pArray->rows[0].items[1]), "x");
    EXPECT_EQ(text.value.pString->Count(), 2);

    // The no-index replaces the whole target.
    Value_AssignIndexed(&target, &text.value, ARRAY_INDEX_NONE);
    // The count stays at 2 because releasing the old array drops its reference to the string,
    // while the target takes a new one.
    EXPECT_EQ(target.kind, VALUE_STRING);
    EXPECT_EQ(text.value.pString->Count(), 2);

    // An array target without a holder yet: the source becomes the owner.
    RValue& bare = values[3];
    // An array-kind target with an empty pointer gets a new array, owned by the target as the
    // check below shows.
    bare.kind = VALUE_ARRAY;
    bare.pArray = nullptr;
    Value_AssignIndexed(&bare, &text.value, 0);
    EXPECT_EQ(bare.pArray->owner, &bare);
    RValue& unowned = values[1];
    unowned.kind = VALUE_ARRAY;
    // An array that exists but has no owner ends up owned by the source value after the
    // assignment.
    unowned.pArray = RefArray_Create(nullptr);
    Value_AssignIndexed(&unowned, &text.value, 0);
    EXPECT_EQ(unowned.pArray->owner, &text.value);
}

TEST_F(RefArrayTest, StoringAnElementOfTheSameArrayWhileItGrows)
{
    Value_SetString(Value_ArraySlotForWrite(&a, 0), "first");
    // source points into the row's own storage, which moves when the row grows.
    RValue* source = &a.pArray->rows[0].items[0];
    // Growing to 101 items reallocates the row. The result shows the source value was taken in
    // time: the string is stored and shared, with a count of 2.
    Value_AssignIndexed(&a, source, 100);  // the row moves while growing
    EXPECT_STREQ(Value_GetCString(&a.pArray->rows[0].items[100]), "first");
    EXPECT_EQ(a.pArray->rows[0].items[0].pString->Count(), 2);

    // Overwriting an element with itself keeps it.
    source = &a.pArray->rows[0].items[0];
    // Assigning an element to itself must not release the string before it is referenced again;
    // the text survives.
    Value_AssignIndexed(&a, source, 0);
    EXPECT_STREQ(Value_GetCString(&a.pArray->rows[0].items[0]), "first");
}

TEST_F(RefArrayTest, SetElementWithANegativePartStoresNothing)
{
    Write(&a, 0, 1);
    HeldValue text("unused");
    // Index(0, -3) is just -3, a negative column. Nothing is stored, the error record is filled,
    // and the string keeps its single reference.
    Value_ArraySetElement(&a, &text.value, Index(0, -3));
    EXPECT_TRUE(ArrayReadError.set);
    EXPECT_EQ(ArrayReadError.row, 0);
    EXPECT_EQ(ArrayReadError.column, -3);
    EXPECT_EQ(ArrayReadError.rowCount, 1);
    EXPECT_EQ(ArrayReadError.rowLength, 1);
    EXPECT_EQ(text.value.pString->Count(), 1);
}

TEST_F(RefArrayTest, DeepCopySharesNestedValuesByCount)
{
    Write(&b, 0, 1);
    // Element 0 of a now references b's array, so that array has a count of 2.
    Value_AssignIndexed(&a, &b, 0);  // a = [b]
    // This writes row 1, column 2, which gives row 1 a length of 3.
    Write(&a, ARRAY_ROW_STRIDE + 2, 3);
    RValue& holder = values[2];
    holder = a;
    // The copy starts with a count of 1 and is owned by holder. Holder's reference moves off the
    // source, bringing a back to 1. The nested array gains one more reference: from b, from a's
    // element and from the copy's element, 3 in all.
    RefArray* copy = RefArray_Copy(a.pArray, &holder);
    EXPECT_EQ(copy->Count(), 1);
    EXPECT_EQ(copy->owner, &holder);
    EXPECT_EQ(a.pArray->Count(), 1);  // holder's reference moved to the copy
    ASSERT_EQ(copy->rowCount, 2);
    EXPECT_EQ(copy->rows[0].items[0].pArray, b.pArray);
    EXPECT_EQ(b.pArray->Count(), 3);
    EXPECT_EQ(copy->rows[1].length, 3);
    // Storing the copy in holder lets TearDown release it.
    holder.pArray = copy;
    EXPECT_EQ(RefArray_Copy(nullptr, &holder), nullptr);
}

TEST_F(RefArrayTest, CountsSurviveCopiesDroppedOnOtherThreads)
{
    // Each round copies a and b and then releases the copies, adding and dropping one reference
    // each. Counts back at 1 after all threads finish show that no update was lost between
    // threads.
    Write(&a, 0, 1);
    Value_SetString(&b, "shared");
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kRounds; ++i) {
                RValue arrayCopy(a);
                RValue stringCopy(b);
                Value_Release(&stringCopy);
                Value_Release(&arrayCopy);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(a.pArray->Count(), 1);
    EXPECT_EQ(b.pString->Count(), 1);
}

// ---- string helpers ---------------------------------------------------------

TEST(RefStringTest, HolderKeepsAnOwnCopyAndItsLength)
{
    char text[] = "mutable";
    // The holder copies the text, so changing the source afterwards leaves it as it was; the
    // length of 7 excludes the terminator.
    RefString* holder = RefString_New(text);
    text[0] = 'M';
    EXPECT_STREQ(holder->text, "mutable");
    EXPECT_EQ(holder->length, 7);
    EXPECT_EQ(holder->Count(), 1);
    // Dropping the last reference returns 0, and dropping null also returns 0.
    EXPECT_EQ(RefString_Drop(holder), 0);
    EXPECT_EQ(RefString_Drop(nullptr), 0);

    // A null text gives a holder with a null text and length 0, released with DecRef.
    RefString* none = RefString_New(nullptr);
    EXPECT_EQ(none->text, nullptr);
    EXPECT_EQ(none->length, 0);
    none->DecRef();
}

TEST(RefStringTest, ConcatenationMakesANewBlock)
{
    // Two nulls give null. A single null counts as empty text, and every other result is a new
    // block freed with MemoryManager_Free.
    EXPECT_EQ(VM_ConcatStrings(nullptr, nullptr), nullptr);
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "x", "x"}, {"y", nullptr, "y"}, {"", "", ""}};
    for (const auto& c : cases) {
        char* joined = VM_ConcatStrings(c.a, c.b);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.joined);
        EXPECT_NE(joined, c.a);
        EXPECT_NE(joined, c.b);
        MemoryManager_Free(joined);
    }
    // length starts at -1 to show that the call writes 0 into it for a null text.
    int32_t length = -1;
    EXPECT_EQ(VM_DuplicateString(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(RefStringTest, RepeatString)
{
    const struct {
        RValue times;
        const char* text;
        const char* result;
    } cases[] = {
        {MakeNumber(3), "ab", "ababab"}, {MakeNumber(0), "ab", ""},  {MakeNumber(-2), "ab", ""},
        {MakeNumber(2.9), "ab", "abab"}, {MakeInt32(2), "xyz", "xyzxyz"}, {MakeNumber(4), nullptr, ""},
    };
    // The number value is replaced in place by the repeated string. A count of 2.9 repeats twice,
    // zero or negative counts give empty text, an int32 count works, and a null text gives empty
    // text.
    for (const auto& c : cases) {
        HeldValue text(c.text);
        RValue number = c.times;
        Value_RepeatString(&number, &text.value);
        ASSERT_EQ(number.kind, VALUE_STRING);
        EXPECT_STREQ(Value_GetCString(&number), c.result);
        Value_Release(&number);
    }
    // A right side that is not a string repeats the empty text.
    RValue number = MakeNumber(5);
    RValue other = MakeNumber(1);
    Value_RepeatString(&number, &other);
    EXPECT_STREQ(Value_GetCString(&number), "");
    Value_Release(&number);
}

}  // namespace
