// The Array methods that work on the element store: iteration with holes
// and callbacks, the searches, sort (its order, its errors, and a
// comparator that resizes the array under it) and unshift; all of them
// refuse a this value that is not an array.
#include "tests/script/ArrayTestSupport.h"

#include "runner/script/ArrayMethods.h"

namespace {

using ArrayMethodsTest = ArrayFixture;

// Visit appends one "value@index " entry per call; the forEach test clears it first and then
// compares the whole trail, so one string shows both which elements were visited and in what
// order.
std::string g_visits;

// Releases whatever the result held before making it a number, so the callbacks can write into a
// result slot that already has a value.
void SetNumber(RValue* result, double x)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = x;
}

// Callbacks, called as script functions are: (element, index, array) or
// (accumulator, element, index, array).
void Positive(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    // Only a number above zero answers true: a text or undefined element answers false, not an
    // error.
    Value_SetBool(result, Value_Kind(&args[0]) == VALUE_NUMBER && args[0].val > 0);
}

void Doubled(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    // Reads the element as a number without checking its kind, so it is used only on arrays of
    // numbers and holes.
    SetNumber(result, args[0].val * 2);
}

void Visit(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    char entry[48];
    // An explicit undefined prints as "u" so it can be told apart from a hole, which leaves no
    // entry at all; 10 at index 0 gives "10@0 ".
    if (Value_Kind(&args[0]) == VALUE_UNDEFINED)
        std::snprintf(entry, sizeof entry, "u@%g ", args[1].val);
    else
        std::snprintf(entry, sizeof entry, "%g@%g ", args[0].val, args[1].val);
    g_visits += entry;
    Value_SetBool(result, true);
}

void Sum(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    // Accumulator plus element: reduce over 1, hole, 2, 3 gives 1+2=3, then 3+3=6.
    SetNumber(result, args[0].val + args[1].val);
}

void Ascending(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    // Negative when the first is smaller: 9 against 10 answers -1, so 9 goes first.
    SetNumber(result, args[0].val - args[1].val);
}

// Answers ±0.5: truncated toward zero, every pair counts as equal.
void Halves(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    SetNumber(result, args[0].val < args[1].val ? -0.5 : 0.5);
}

// Wraps a native body as a script function object that CallMethod can pass as a callback argument.
RValue Function(ScriptRefNativeFn body) { return ArrayFixture::Object(JS_NewBuiltinFunction(body, 1)); }

TEST_F(ArrayMethodsTest, IterationSkipsHolesAndAnswersPerMethod)
{
    struct Case {
        const char* what;
        std::vector<RValue> array;
        const char* method;
        ScriptRefNativeFn callback;
        const char* answer;  // a bool as "true"/"false", a number, or the new array's Describe()
    };
    // On an empty array the callback is never called: every answers true and some answers false.
    // For map, the holes and the length carry over to the new array, while filter packs the kept
    // elements from index 0.
    const Case cases[] = {
        {"every on an empty array", {}, "every", Positive, "true"},
        {"some on an empty array", {}, "some", Positive, "false"},
        {"every all positive", {Number(1), Hole(), Number(2)}, "every", Positive, "true"},
        {"every stops at the first false", {Number(1), Number(-1), Number(2)}, "every", Positive, "false"},
        {"some finds one", {Number(-1), Hole(), Number(2)}, "some", Positive, "true"},
        {"map keeps holes where they were", {Number(1), Hole(), Number(3)}, "map", Doubled, "2,_,6"},
        {"map of trailing holes keeps the length", {Number(1), Hole(), Hole()}, "map", Doubled, "2,_,_"},
        {"filter renumbers from 0", {Number(-1), Number(4), Hole(), Number(5)}, "filter", Positive, "4,5"},
    };
    for (const Case& c : cases) {
        VXObjectBase* array = ArrayOf(c.array);
        RValue result = CallMethod(array, c.method, {Function(c.callback)});
        std::string answer;
        // Any other kind leaves the answer empty, which fails against every expected string.
        if (Value_Kind(&result) == VALUE_BOOL)
            answer = result.val != 0.0 ? "true" : "false";
        else if (Value_Kind(&result) == VALUE_OBJECT)
            answer = Describe(result.pObject);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(Thrown(), "") << c.what;
    }
}

TEST_F(ArrayMethodsTest, ForEachVisitsPresentElementsWithTheirIndexes)
{
    // The hole at index 1 is skipped, but the explicit undefined at index 3 is still visited.
    VXObjectBase* array = Array({Number(10), Hole(), Number(30), Undefined()});
    g_visits.clear();
    RValue result = CallMethod(array, "forEach", {Function(Visit)});
    EXPECT_EQ(g_visits, "10@0 30@2 u@3 ");
    // forEach answers undefined, not the array.
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

TEST_F(ArrayMethodsTest, ReduceFromEitherEnd)
{
    VXObjectBase* array = Array({Number(1), Hole(), Number(2), Number(3)});
    RValue total = CallMethod(array, "reduce", {Function(Sum)});
    EXPECT_EQ(total.val, 6.0);
    // From the right, starting at 100: 100+3=103, +2=105, and the hole is skipped, so +1=106.
    total = CallMethod(array, "reduceRight", {Function(Sum), Number(100)});
    EXPECT_EQ(total.val, 106.0);
    // One element and no initial value: that element, no call.
    total = CallMethod(Array({Text("only")}), "reduce", {Function(Visit)});
    EXPECT_EQ(TextOf(total), "only");
    // Empty and no initial value: the unset value, no TypeError.
    total = CallMethod(Array({}), "reduceRight", {Function(Sum)});
    EXPECT_EQ(Value_Kind(&total), VALUE_UNSET);
    EXPECT_EQ(Thrown(), "");
    Value_Release(&total);
}

TEST_F(ArrayMethodsTest, SearchesUseStrictEqualityAndTheirStarts)
{
    struct Case {
        const char* method;
        std::vector<RValue> args;
        double index;
    };
    const Case cases[] = {
        {"indexOf", {Number(2)}, 1},
        {"indexOf", {Text("2")}, 3},
        {"indexOf", {Number(2), Number(2)}, 4},
        {"indexOf", {Number(2), Number(-1)}, -1},  // a negative start finds nothing
        {"indexOf", {Number(7)}, -1},
        {"indexOf", {}, 5},  // no argument looks for undefined
        {"lastIndexOf", {Number(2)}, 4},
        {"lastIndexOf", {Number(2), Number(3)}, 1},
        {"lastIndexOf", {Number(2), Number(99)}, 4},  // a start past the end searches from the last
        {"lastIndexOf", {Number(2), Number(-1)}, -1},
        // true === 1 in this runtime: numbers and bools are one group.
        {"indexOf", {Bool(true)}, 0},
    };
    // The text "2" at index 3 never matches the number 2, so indexOf(2, 2) skips it and finds
    // index 4. lastIndexOf(2, 3) searches back from index 3 past that text and finds index 1.
    VXObjectBase* array = Array({Number(1), Number(2), Number(3), Text("2"), Number(2), Undefined()});
    for (const Case& c : cases) {
        RValue result = CallMethod(array, c.method, c.args);
        // Several cases share a method, so the message also gives the argument count.
        EXPECT_EQ(result.val, c.index) << c.method << " " << c.args.size();
    }
}

TEST_F(ArrayMethodsTest, SortOrdersByTextOrByTheComparefn)
{
    struct Case {
        const char* what;
        std::vector<RValue> array;
        ScriptRefNativeFn comparefn;  // null: no argument
        const char* sorted;
    };
    // With no comparefn the elements compare as text, so "10" comes before "9", and undefined
    // values go after every text. The lead byte 0xC3 of the accented letter is above 'z' only when
    // bytes compare unsigned. With Halves every pair counts as equal, so 2,1 stays as it was.
    const Case cases[] = {
        {"texts by bytes: 10 before 9", {Number(9), Number(10), Number(1)}, nullptr, "1,10,9"},
        {"undefined last", {Undefined(), Text("b"), Undefined(), Text("a")}, nullptr, "'a','b',u,u"},
        {"UTF-8 bytes unsigned", {Text("\xc3\xa9"), Text("z"), Text("A")}, nullptr, "'A','z','\xc3\xa9'"},
        {"numeric comparefn", {Number(9), Number(10), Number(1), Number(-3)}, Ascending, "-3,1,9,10"},
        {"-0.5 counts as equal: nothing moves", {Number(2), Number(1)}, Halves, "2,1"},
        {"empty", {}, nullptr, ""},
    };
    for (const Case& c : cases) {
        VXObjectBase* array = ArrayOf(c.array);
        std::vector<RValue> args;
        // A case with no comparefn calls sort with no argument at all. Passing undefined is a
        // different case, and it throws in the next test.
        if (c.comparefn != nullptr)
            args.push_back(Function(c.comparefn));
        RValue result = CallMethod(array, "sort", args);
        EXPECT_EQ(Describe(array), c.sorted) << c.what;
        // sort answers the same array object it sorted in place.
        EXPECT_EQ(result.pObject, array) << c.what << ": sort answers the array";
        EXPECT_EQ(Thrown(), "") << c.what;
    }
}

TEST_F(ArrayMethodsTest, MethodsRefuseWhatTheyCannotCall)
{
    struct Case {
        const char* method;
        std::vector<RValue> args;
        const char* thrown;
    };
    const Case cases[] = {
        {"sort", {Undefined()}, "TypeError: Could not call comparison function from Array.prototype.sort"},
        {"sort", {Number(1)}, "TypeError: Could not call comparison function from Array.prototype.sort"},
        {"every", {}, "TypeError: Could not call comparison function from Array.prototype.every"},
        {"some", {Text("f")}, "TypeError: Could not call comparison function from Array.prototype.some"},
        {"forEach", {}, "TypeError: Could not call comparison function from Array.prototype.forEach"},
        {"map", {Null()}, "TypeError: Could not call comparison function from Array.prototype.map"},
        {"filter", {}, "TypeError: Could not call comparison function from Array.prototype.filter"},
        {"reduce", {}, "TypeError: Could not call comparison function from Array.prototype.reduce"},
        {"reduceRight", {}, "TypeError: Could not call comparison function from Array.prototype.reduceRight"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's error, so Thrown reports only this call.
        JS_ClearException();
        // Even an empty array requires a callable first argument.
        CallMethod(Array({}), c.method, c.args);
        EXPECT_EQ(Thrown(), c.thrown) << c.method;
    }
}

TEST_F(ArrayMethodsTest, MethodsOnAThisThatIsNoArrayThrowATypeError)
{
    // Borrowed onto a plain object, as Array.prototype.sort.call(o) does.
    VXObjectBase* plain = JS_NewPlainObject();
    // The plain object is given a length of 3 so that it looks array-like; the methods still
    // refuse it because it has no element store.
    RValue length = Number(3);
    JS_AddProperty(plain, "length", &length, PROPERTY_ALL);
    const char* const methods[] = {"every", "some", "forEach", "map", "filter", "reduce",
                                   "reduceRight", "indexOf", "lastIndexOf", "sort", "unshift"};
    for (const char* method : methods) {
        JS_ClearException();
        RValue function;
        // Each method is taken from the Array prototype and called with the plain object as its
        // this value.
        JS_GetPropertyValue(JS_Prototypes.array, &function, method);
        RValue result;
        // The callback is a valid one, so the refusal can come only from the this value.
        RValue arg = Function(Positive);
        JS_CallFunctionObject(plain, &result, JS_FunctionOf(&function), 1, &arg);
        EXPECT_EQ(Thrown(), "TypeError: Array.prototype." + std::string(method) +
                                " called on an object that is not an array")
            << method;
        // The Array prototype itself has no element store either.
        JS_ClearException();
        JS_CallFunctionObject(JS_Prototypes.array, &result, JS_FunctionOf(&function), 1, &arg);
        // Only checks that something was thrown; the message is not checked here.
        EXPECT_NE(Thrown(), "") << method << " on Array.prototype";
    }
}

// Resizing has no other way to reach the array being sorted or to count its own calls, so these
// globals are reset before each sort.
VXObjectBase* g_sorted = nullptr;
int g_comparisons = 0;

// Compares as numbers and, on its third call, does `g_resize` to the array
// being sorted.
enum class Resize { kEmpty, kGrow, kShrinkToOne };
Resize g_resize = Resize::kEmpty;

void Resizing(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue* args)
{
    // On the third comparison it either sets the length to 0 or 1, or pushes 1000 texts, which
    // takes the length from 5 to 1005.
    if (++g_comparisons == 3) {
        RValue length = ArrayFixture::Number(g_resize == Resize::kShrinkToOne ? 1 : 0);
        switch (g_resize) {
        case Resize::kGrow:
            for (int i = 0; i < 1000; ++i) {
                RValue item = ArrayFixture::Text("pushed");
                JS_ArrayPush(g_sorted, &item);
                Value_Release(&item);
            }
            break;
        default:
            JS_PutProperty(g_sorted, &length, "length", false);
        }
    }
    // The arguments come from the sort's snapshot, so they are still numbers after the array has
    // been emptied or grown.
    SetNumber(result, args[0].val - args[1].val);
}

TEST_F(ArrayMethodsTest, AComparatorThatResizesTheArraySortsASnapshot)
{
    struct Case {
        Resize resize;
        const char* after;
    };
    const Case cases[] = {
        {Resize::kEmpty, ""},
        {Resize::kShrinkToOne, "1"},
    };
    for (const Case& c : cases) {
        g_sorted = Array({Number(5), Number(3), Number(1), Number(4), Number(2)});
        g_comparisons = 0;
        g_resize = c.resize;
        CallMethod(g_sorted, "sort", {Function(Resizing)});
        // After kEmpty nothing is left, so the sorted values have nowhere to go. After
        // kShrinkToOne only the smallest value, 1, fits into the one remaining slot.
        EXPECT_EQ(Describe(g_sorted), c.after) << "the sorted values go back only where the array still has room";
        EXPECT_EQ(Thrown(), "");
    }
    // Growing moves the slot array: the sort writes its order into the
    // first positions of the new one and leaves the appended ones.
    g_sorted = Array({Number(5), Number(3), Number(1), Number(4), Number(2)});
    g_comparisons = 0;
    g_resize = Resize::kGrow;
    CallMethod(g_sorted, "sort", {Function(Resizing)});
    // The 5 sorted values plus the 1000 pushed ones make 1005.
    EXPECT_EQ(JS_ArrayLength(g_sorted), 1005u);
    // "1,2,3,4,5," is 10 characters and "'pushed'" is 8, so the first 18 characters cover the
    // sorted part and the first appended text.
    EXPECT_EQ(Describe(g_sorted).substr(0, 18), "1,2,3,4,5,'pushed'");
}

TEST_F(ArrayMethodsTest, SortingLongSortedOrEqualRunsStaysShallowAndFast)
{
    // Each of these once took the partition to one side at every level.
    constexpr int kCount = 100000;
    // Both inputs are tried: 100000 copies of 7, and 0 to 99999 already in ascending order.
    for (const bool equal : {true, false}) {
        VXObjectBase* array = JS_NewArrayObject(kCount);
        for (int i = 0; i < kCount; ++i) {
            RValue value = Number(equal ? 7 : i);
            JS_ArrayPush(array, &value);
        }
        CallMethod(array, "sort", {Function(Ascending)});
        // Only the first and last slots are read, directly from the element store, rather than
        // describing 100000 elements.
        const RValue* first = JS_ElementSlot(JS_ElementStore(array), 0);
        const RValue* last = JS_ElementSlot(JS_ElementStore(array), kCount - 1);
        EXPECT_EQ(first->val, equal ? 7.0 : 0.0);
        EXPECT_EQ(last->val, equal ? 7.0 : double(kCount - 1));
    }
}

TEST_F(ArrayMethodsTest, UnshiftMovesHolesAlongAndAnswersTheLength)
{
    VXObjectBase* array = Array({Number(3), Hole(), Text("s")});
    // Unshifting 1 and 2 onto 3, hole, 's' gives a length of 5 and moves the hole from index 1 to
    // index 3.
    RValue result = CallMethod(array, "unshift", {Number(1), Number(2)});
    EXPECT_EQ(result.val, 5.0);
    EXPECT_EQ(Describe(array), "1,2,3,_,'s'");
    // The slot capacity grows exactly to the new length, 5.
    EXPECT_EQ(JS_ElementStore(array)->m_slotCapacity, 5);
    // With no arguments nothing moves, and the length 5 is answered again.
    result = CallMethod(array, "unshift");
    EXPECT_EQ(result.val, 5.0);
    EXPECT_EQ(Describe(array), "1,2,3,_,'s'");
}

}  // namespace
