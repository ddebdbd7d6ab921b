// The generic Array methods, on arrays and on plain objects with a
// "length": join's hole rule, concat turning non-arrays into strings,
// push/pop/shift, reverse, slice and splice (also with fewer than two
// arguments), cyclic joins and lengths beyond the cap.
#include "tests/script/ArrayTestSupport.h"

namespace {

using GenericArrayMethodsTest = ArrayFixture;

TEST_F(GenericArrayMethodsTest, JoinLeavesOutTheSeparatorAfterAHole)
{
    // Each case holds a label for failures, the elements (Hole() marks a missing index), the join
    // arguments and the expected text.
    struct Case {
        const char* what;
        std::vector<RValue> array;
        std::vector<RValue> args;
        const char* text;
    };
    // A hole drops the separator that follows it, so [1, hole, 3] joined with "-" gives "1-3",
    // while null or undefined keep both separators ("1--3"). A leading hole gives "2", not ",2".
    // An undefined separator is written as the text "undefined".
    const Case cases[] = {
        {"a hole drops one separator", {Number(1), Hole(), Number(3)}, {Text("-")}, "1-3"},
        {"null keeps both", {Number(1), Null(), Number(3)}, {Text("-")}, "1--3"},
        {"undefined keeps both", {Number(1), Undefined(), Number(3)}, {}, "1,,3"},
        {"a leading hole", {Hole(), Number(2)}, {}, "2"},
        {"an empty array", {}, {}, ""},
        {"undefined as separator is its text", {Number(1), Number(2)}, {Undefined()}, "1undefined2"},
        {"texts and numbers", {Text("a"), Number(0.1), Bool(true)}, {Text(", ")}, "a, 0.1, true"},
    };
    for (const Case& c : cases) {
        // ArrayOf builds a fresh array for each case, and the joined text is released each round.
        RValue text = CallMethod(ArrayOf(c.array), "join", c.args);
        EXPECT_EQ(TextOf(text), c.text) << c.what;
        Value_Release(&text);
    }
}

TEST_F(GenericArrayMethodsTest, JoinOfAnArrayHoldingItselfEnds)
{
    VXObjectBase* array = Array({Number(1)});
    RValue self = Object(array);
    // The array now holds itself at index 1. join must notice the repeat and write the inner
    // occurrence as empty text, giving "1,", instead of recursing without end.
    JS_ArrayPush(array, &self);
    RValue text = CallMethod(array, "join");
    EXPECT_EQ(TextOf(text), "1,") << "the inner occurrence joins as the empty text";
    // toString takes the same path and gives the same "1,".
    text = CallMethod(array, "toString");
    EXPECT_EQ(TextOf(text), "1,");
    Value_Release(&text);
}

TEST_F(GenericArrayMethodsTest, ConcatDropsHolesAndMakesNonArraysStrings)
{
    VXObjectBase* array = Array({Number(1), Hole(), Number(2)});
    RValue result = CallMethod(array, "concat",
                               {Object(Array({Number(3), Hole(), Number(4)})), Number(5), Bool(false), Null()});
    ASSERT_EQ(Value_Kind(&result), VALUE_OBJECT);
    // In Describe's notation, '_' is a hole, 'u' an undefined element and quotes mark strings. The
    // holes of both the receiver and the array argument are dropped, and 5, false and null arrive
    // as strings.
    EXPECT_EQ(Describe(result.pObject), "1,2,3,4,'5','false','null'");
    EXPECT_EQ(Describe(array), "1,_,2") << "the array itself is unchanged";
}

TEST_F(GenericArrayMethodsTest, PushPopAndShiftOnArrays)
{
    VXObjectBase* array = Array({Number(1), Number(2)});
    // push returns the new length: 2 + 1 = 3, then 3 + 2 = 5. push with no arguments adds nothing
    // and still returns 5.
    EXPECT_EQ(CallMethod(array, "push", {Number(7)}).val, 3.0);
    EXPECT_EQ(CallMethod(array, "push", {Number(8), Number(9)}).val, 5.0);
    EXPECT_EQ(CallMethod(array, "push").val, 5.0);
    EXPECT_EQ(Describe(array), "1,2,7,8,9");
    EXPECT_EQ(CallMethod(array, "pop").val, 9.0);
    EXPECT_EQ(CallMethod(array, "shift").val, 1.0);
    EXPECT_EQ(Describe(array), "2,7,8");

    // A hole that shift moves reads as undefined, as a deleted element.
    VXObjectBase* holey = Array({Number(1), Hole(), Number(3)});
    EXPECT_EQ(CallMethod(holey, "shift").val, 1.0);
    EXPECT_EQ(Describe(holey), "u,3");

    VXObjectBase* empty = Array({});
    // On an empty array, pop and shift both return undefined and leave the length at 0.
    for (const char* method : {"pop", "shift"}) {
        RValue result = CallMethod(empty, method);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << method;
        EXPECT_EQ(LengthOf(empty), 0.0) << method;
    }
}

TEST_F(GenericArrayMethodsTest, TheGenericPathsWorkOnAnyObjectWithALength)
{
    VXObjectBase* object = JS_NewPlainObject();
    RValue length = Number(2);
    RValue a = Text("a");
    RValue b = Text("b");
    // length is 2 and the properties "0" and "1" hold "a" and "b", which makes the plain object
    // array-like for the generic methods.
    JS_PutProperty(object, &length, "length", false);
    JS_PutProperty(object, &a, "0", false);
    JS_PutProperty(object, &b, "1", false);

    // CallArrayMethod applies the Array method to a non-array. push writes index 2 and raises
    // length to 3.
    EXPECT_EQ(CallArrayMethod(object, "push", {Text("c")}).val, 3.0);
    EXPECT_EQ(LengthOf(object), 3.0);
    RValue text = CallArrayMethod(object, "join", {Text("+")});
    EXPECT_EQ(TextOf(text), "a+b+c");
    // reverse turns a, b, c into c, b, a in place. shift then returns c (leaving b, a), and pop
    // returns a, so length ends at 1 with "b".
    CallArrayMethod(object, "reverse");
    text = CallArrayMethod(object, "join");
    EXPECT_EQ(TextOf(text), "c,b,a");
    text = CallArrayMethod(object, "shift");
    EXPECT_EQ(TextOf(text), "c");
    text = CallArrayMethod(object, "pop");
    EXPECT_EQ(TextOf(text), "a");
    EXPECT_EQ(LengthOf(object), 1.0);
    RValue join;
    JS_GetPropertyValue(JS_Prototypes.array, &join, "join");
    // The Array prototype's join is copied onto the object as a hidden property, so toString finds
    // it and joins the one remaining element, giving "b".
    JS_AddProperty(object, "join", &join, PROPERTY_HIDDEN);
    text = CallArrayMethod(object, "toString");
    EXPECT_EQ(TextOf(text), "b") << "toString calls the object's own join";
    text = CallArrayMethod(JS_NewPlainObject(), "toString");
    EXPECT_EQ(TextOf(text), "[object Object]") << "without a join: the Object prototype's text";

    // No length at all reads as 0, and pop writes it.
    VXObjectBase* bare = JS_NewPlainObject();
    RValue result = CallArrayMethod(bare, "pop");
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
    EXPECT_EQ(LengthOf(bare), 0.0);
    Value_Release(&text);
    Value_Release(&a);
    Value_Release(&b);
}

TEST_F(GenericArrayMethodsTest, ReverseKeepsHolesInTheirMirroredPlace)
{
    VXObjectBase* array = Array({Number(1), Hole(), Number(3), Number(4)});
    RValue result = CallMethod(array, "reverse");
    EXPECT_EQ(result.pObject, array);
    // Index 0 swaps with 3, giving 4 … 1. Index 1 (a hole) swaps with 2: the 3 moves to index 1,
    // and index 2 is deleted and reads as undefined.
    EXPECT_EQ(Describe(array), "4,3,u,1") << "the element moved off the hole's mirror is deleted: undefined";
    VXObjectBase* odd = Array({Number(1), Hole(), Number(3)});
    CallMethod(odd, "reverse");
    // With an odd length, the hole sits in the middle, is its own mirror, and stays a hole.
    EXPECT_EQ(Describe(odd), "3,_,1");
}

TEST_F(GenericArrayMethodsTest, SliceAndSpliceCountFromEitherEnd)
{
    // answer is the Describe text of the returned array; after is the receiver's text afterwards,
    // which slice must leave unchanged.
    struct Case {
        const char* what;
        std::vector<RValue> array;
        const char* method;
        std::vector<RValue> args;
        const char* answer;  // the result array
        const char* after;   // the array afterwards
    };
    // A negative start counts from the length. slice(-2) on length 3 starts at 1, giving "2,3",
    // and slice(1, -1) ends at 2, giving "2". splice(-1, 9) starts at 2, and its count is clamped
    // to the single element left. A hole inside a slice comes out as undefined, and a trailing
    // hole leaves the result as "1".
    const Case cases[] = {
        {"slice(-2)", {Number(1), Number(2), Number(3)}, "slice", {Number(-2)}, "2,3", "1,2,3"},
        {"slice(1, -1)", {Number(1), Number(2), Number(3)}, "slice", {Number(1), Number(-1)}, "2", "1,2,3"},
        {"slice(5)", {Number(1), Number(2), Number(3)}, "slice", {Number(5)}, "", "1,2,3"},
        {"slice()", {Number(1), Number(2)}, "slice", {}, "1,2", "1,2"},
        {"slice over a hole", {Number(1), Hole(), Number(3)}, "slice", {}, "1,u,3", "1,_,3"},
        {"slice to a trailing hole", {Number(1), Hole()}, "slice", {}, "1", "1,_"},
        {"splice(1, 1, a, b)",
         {Number(1), Number(2), Number(3)},
         "splice",
         {Number(1), Number(1), Text("a"), Text("b")},
         "2",
         "1,'a','b',3"},
        {"splice(0, 2)", {Number(1), Number(2), Number(3)}, "splice", {Number(0), Number(2)}, "1,2", "3"},
        {"splice(-1, 9)", {Number(1), Number(2), Number(3)}, "splice", {Number(-1), Number(9)}, "3", "1,2"},
        // Fewer than two arguments: the missing delete count is 0.
        {"splice(1)", {Number(1), Number(2), Number(3)}, "splice", {Number(1)}, "", "1,2,3"},
        {"splice()", {Number(1), Number(2)}, "splice", {}, "", "1,2"},
    };
    for (const Case& c : cases) {
        VXObjectBase* array = ArrayOf(c.array);
        RValue result = CallMethod(array, c.method, c.args);
        // ASSERT stops the whole test at the first case whose result is not an object, since
        // Describe needs one.
        ASSERT_EQ(Value_Kind(&result), VALUE_OBJECT) << c.what;
        EXPECT_EQ(Describe(result.pObject), c.answer) << c.what;
        EXPECT_EQ(Describe(array), c.after) << c.what;
    }
}

TEST_F(GenericArrayMethodsTest, LengthsBeyondTheCapThrowARangeError)
{
    VXObjectBase* object = JS_NewPlainObject();
    RValue huge = Number(4e9);
    // The length 4e9 is above the cap, and each listed method is expected to refuse it with the
    // same RangeError before doing any work.
    JS_PutProperty(object, &huge, "length", false);
    for (const char* method : {"join", "push", "pop", "reverse", "slice", "splice"}) {
        // The exception is cleared before each call, so Thrown reports only that method's error.
        JS_ClearException();
        CallArrayMethod(object, method, {Number(1)});
        EXPECT_EQ(Thrown(), "RangeError: Array length exceeds the limit of 134217728 elements") << method;
    }
    // A length exactly at JS_ARRAY_MAX_LENGTH is set. One more element from push goes past the cap
    // and must throw.
    RValue atCap = Number(double(JS_ARRAY_MAX_LENGTH));
    JS_PutProperty(object, &atCap, "length", false);
    JS_ClearException();
    CallArrayMethod(object, "push", {Number(1)});
    EXPECT_EQ(Thrown(), "RangeError: Array length exceeds the limit of 134217728 elements") << "push past the cap";
}

}  // namespace

namespace {

// [[[...[1]...]]] nested `depth` arrays deep.
VXObjectBase* Nested(int depth)
{
    // Starts from [1] and wraps it depth - 1 more times. Nested(3) is [[[1]]].
    VXObjectBase* inner = ArrayFixture::Array({ArrayFixture::Number(1)});
    for (int i = 1; i < depth; ++i)
        inner = ArrayFixture::Array({ArrayFixture::Object(inner)});
    return inner;
}

TEST_F(GenericArrayMethodsTest, DeeplyNestedJoinsEndWithARangeErrorNotTheMachineStack)
{
    // 500 levels join to "1" with no exception, while 5000 levels are expected to hit the join's
    // depth bound.
    RValue text = CallMethod(Nested(500), "join");
    EXPECT_EQ(TextOf(text), "1");
    EXPECT_EQ(Thrown(), "");
    CallMethod(Nested(5000), "join");
    EXPECT_EQ(Thrown(), "RangeError: Array.join : arrays nested too deep");
    Value_Release(&text);
}

}  // namespace

namespace {

// Ignores the receiver and the arguments and always returns "L", which marks the elements whose
// own toLocaleString ran.
void LocaleText(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*) { Value_SetString(result, "L"); }

TEST_F(GenericArrayMethodsTest, ToLocaleStringCallsEachElementsOwnMethodWithTheHoleRule)
{
    VXObjectBase* localised = JS_NewPlainObject();
    RValue method = ArrayFixture::Object(JS_NewBuiltinFunction(LocaleText, 0));
    JS_AddProperty(localised, "toLocaleString", &method, PROPERTY_HIDDEN);
    // An element whose toLocaleString is not callable contributes nothing.
    VXObjectBase* silent = JS_NewPlainObject();
    RValue notCallable = Number(0);
    JS_AddProperty(silent, "toLocaleString", &notCallable, PROPERTY_HIDDEN);
    struct Case {
        std::vector<RValue> array;
        const char* text;
    };
    // A hole drops the separator after it ("L,L"). Undefined and null each add empty text but keep
    // their separators ("L,,,L").
    const Case cases[] = {
        {{Object(localised), Hole(), Object(localised)}, "L,L"},
        {{Object(localised), Undefined(), Null(), Object(localised)}, "L,,,L"},
        {{Object(silent), Object(localised)}, ",L"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        RValue text = CallMethod(ArrayOf(c.array), "toLocaleString");
        EXPECT_EQ(TextOf(text), c.text);
        Value_Release(&text);
    }
}

}  // namespace
