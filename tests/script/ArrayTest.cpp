// Array objects and their element stores: the constructor, element reads
// and writes by number and by index name, holes, "length" in both
// directions, the size cap, literals, delete and for-in over elements.
#include "tests/script/ArrayTestSupport.h"

#include "runner/object/VariableNames.h"
#include "runner/vm/OperatorBuiltins.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ForInIteration.h"

namespace {

using ArrayTest = ArrayFixture;

// Runs the Array constructor natively on the given values, then releases those argument copies, so
// the caller only has to release the result; whether that result is an object shows whether an
// array was made.
RValue Construct(std::vector<RValue> args)
{
    RValue result;
    JS_Array_Construct(&result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& arg : args)
        Value_Release(&arg);
    return result;
}

TEST_F(ArrayTest, TheConstructorMakesHolesForOneNumberAndElementsOtherwise)
{
    // Each case gives the arguments, the expected slot description and, for a rejected size, the
    // expected exception text.
    struct Case {
        const char* what;
        std::vector<RValue> args;
        const char* slots;  // Describe(), or null when a RangeError is thrown
        const char* message;
    };
    // A single numeric argument, whether number or int32, is a length and makes that many holes.
    // Any other single value, such as the text "3", and any two or more arguments become elements.
    // A fractional or negative count gives a RangeError with no message. 4294967295 is a valid
    // length that is still refused, with the cap's own message.
    const Case cases[] = {
        {"new Array(3): three holes", {Number(3)}, "_,_,_", ""},
        {"new Array(0)", {Number(0)}, "", ""},
        {"an int32 count", {Int32(2)}, "_,_", ""},
        {"new Array(\"3\"): one string element", {Text("3")}, "'3'", ""},
        {"two arguments are elements", {Number(3), Number(4)}, "3,4", ""},
        {"no argument", {}, "", ""},
        {"new Array(1.5)", {Number(1.5)}, nullptr, "RangeError: NoMessage"},
        {"new Array(-1)", {Number(-1)}, nullptr, "RangeError: NoMessage"},
        {"a negative int32", {Int32(-1)}, nullptr, "RangeError: NoMessage"},
        {"new Array(4294967295): a valid length beyond the cap", {Number(4294967295.0)}, nullptr,
         "RangeError: Array length exceeds the limit of 134217728 elements"},
        {"one past the cap", {Number(double(JS_ARRAY_MAX_LENGTH) + 1)}, nullptr,
         "RangeError: Array length exceeds the limit of 134217728 elements"},
    };
    for (const Case& c : cases) {
        // The pending exception is cleared before every case, so Thrown() reports only what this
        // construction raised.
        JS_ClearException();
        RValue made = Construct(c.args);
        if (c.slots == nullptr) {
            EXPECT_EQ(Thrown(), c.message) << c.what;
            EXPECT_NE(Value_Kind(&made), VALUE_OBJECT) << c.what << ": no array is made from a rejected size";
            continue;
        }
        ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT) << c.what;
        EXPECT_EQ(Thrown(), "") << c.what;
        EXPECT_EQ(Describe(made.pObject), c.slots) << c.what;
        // The "length" property read through the property lookup must match the internal length,
        // e.g. 3 for new Array(3).
        EXPECT_EQ(LengthOf(made.pObject), double(JS_ArrayLength(made.pObject))) << c.what;
    }
}

TEST_F(ArrayTest, WritingPastTheEndFillsTheGapWithUndefinedNotHoles)
{
    // Writing index 5 into an empty array fills indices 0 to 4 with undefined ("u"), not holes,
    // and makes the length 6.
    VXObjectBase* array = Array({});
    const RValue container = Object(array);
    RValue five = Number(5);
    RValue value = Text("five");
    EXPECT_TRUE(JS_ArraySetElement(&container, &five, &value));
    EXPECT_EQ(Describe(array), "u,u,u,u,u,'five'");
    EXPECT_EQ(LengthOf(array), 6.0);

    // A named property of the array is no element.
    RValue foo = Text("foo");
    // A key that is not an index returns false and leaves the length at 6.
    EXPECT_FALSE(JS_ArraySetElement(&container, &foo, &value));
    EXPECT_EQ(LengthOf(array), 6.0);
    Value_Release(&value);
    Value_Release(&foo);
}

TEST_F(ArrayTest, ReadsPastTheLengthEndButHolesLookAlongThePrototypes)
{
    // "1" and "10" are put on Array.prototype. Index 1 is a hole, so the lookup goes on to the
    // prototype. Index 10 lies beyond the length of 3, so the array answers undefined itself and
    // the prototype's "10" is never reached.
    VXObjectBase* array = Array({Number(1), Hole(), Number(3)});
    RValue fromPrototype = Text("inherited");
    JS_AddProperty(JS_Prototypes.array, "1", &fromPrototype, PROPERTY_ALL);
    JS_AddProperty(JS_Prototypes.array, "10", &fromPrototype, PROPERTY_ALL);
    Value_Release(&fromPrototype);

    RValue out;
    JS_GetPropertyValue(array, &out, "1");
    EXPECT_EQ(TextOf(out), "inherited") << "a hole is no element: the lookup goes on";
    JS_GetPropertyValue(array, &out, "10");
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED) << "past the length the array answers itself";
    // The index names "01" and "1" name the same element; "" is a name.
    JS_GetPropertyValue(array, &out, "02");
    EXPECT_EQ(out.val, 3.0);
    RValue empty = Text("empty name");
    // Putting the empty name adds no element: the slots stay "1,_,3".
    JS_PutProperty(array, &empty, "", false);
    EXPECT_EQ(Describe(array), "1,_,3");
    Value_Release(&empty);
    Value_Release(&out);
}

TEST_F(ArrayTest, ElementReadsByValueKey)
{
    // The plain object holds "1" and "1.5", so number keys can be shown being turned into property
    // names on non-arrays.
    VXObjectBase* array = Array({Text("a"), Hole(), Text("c")});
    const RValue container = Object(array);
    VXObjectBase* plain = JS_NewPlainObject();
    RValue one = Text("one");
    JS_AddProperty(plain, "1", &one, PROPERTY_ALL);
    RValue half = Text("half");
    JS_AddProperty(plain, "1.5", &half, PROPERTY_ALL);
    Value_Release(&one);
    Value_Release(&half);
    const RValue object = Object(plain);

    struct Case {
        const char* what;
        const RValue* container;
        RValue key;
        bool found;
        const char* text;  // the element's text; null: undefined; "_": a hole
    };
    // On an array every key counts as found, even past the length or negative, where the answer is
    // undefined. On a plain object, an absent name reports false.
    Case cases[] = {
        {"a number on an array", &container, Number(2), true, "c"},
        {"an int32 on an array", &container, Int32(0), true, "a"},
        {"a hole", &container, Number(1), true, "_"},
        {"past the length", &container, Number(7), true, nullptr},
        {"a negative number", &container, Number(-1), true, nullptr},
        {"an index text on an array", &container, Text("2"), true, "c"},
        {"undefined on an array", &container, Undefined(), true, nullptr},
        // Any other object: the number's text names the property.
        {"the number 1 on an object", &object, Number(1), true, "one"},
        {"the number 1.5 on an object", &object, Number(1.5), true, "half"},
        {"the int32 1 on an object", &object, Int32(1), true, "one"},
        {"a missing name", &object, Number(2), false, nullptr},
    };
    for (const Case& c : cases) {
        // The output is preset to "untouched" so a failed lookup can be shown to leave it alone.
        RValue out = Text("untouched");
        const bool found = JS_ArrayGetElement(c.container, &c.key, &out);
        EXPECT_EQ(found, c.found) << c.what;
        if (!c.found)
            EXPECT_EQ(TextOf(out), "untouched") << c.what;
        else if (c.text == nullptr)
            EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED) << c.what;
        else if (std::string(c.text) == "_")
            EXPECT_EQ(Value_Kind(&out), VALUE_UNSET) << c.what;
        else
            EXPECT_EQ(TextOf(out), c.text) << c.what;
        Value_Release(&out);
    }
    // The keys live in the case array and are released only after every case has run.
    for (Case& c : cases)
        Value_Release(&c.key);
}

TEST_F(ArrayTest, ReadingAnUnknownKeyAddsNoName)
{
    // A miss, whether keyed by a text or by a number, must not intern the key as a slot name on
    // the object; a negative Variable_Slot_Find result means no such name exists.
    const RValue object = Object(JS_NewPlainObject());
    RValue key = Text("never_seen_anywhere");
    RValue out;
    EXPECT_FALSE(JS_ArrayGetElement(&object, &key, &out));
    EXPECT_LT(Variable_Slot_Find(object.pObject, "never_seen_anywhere"), 0);
    RValue number = Number(987654);
    EXPECT_FALSE(JS_ArrayGetElement(&object, &number, &out));
    EXPECT_LT(Variable_Slot_Find(object.pObject, "987654"), 0);
    Value_Release(&key);
}

TEST_F(ArrayTest, LengthCutsAndGrows)
{
    // Setting length 5 to 2 drops 'c' to 'e' and shrinks the store's capacity to exactly 2.
    // Growing to 10 then fills indices 2 to 9 with undefined.
    VXObjectBase* array = Array({Text("a"), Text("b"), Text("c"), Text("d"), Text("e")});
    RValue two = Number(2);
    JS_PutProperty(array, &two, "length", false);
    EXPECT_EQ(Describe(array), "'a','b'");
    EXPECT_EQ(JS_ElementStore(array)->m_slotCapacity, 2) << "cutting gives the memory back";
    RValue ten = Number(10);
    JS_PutProperty(array, &ten, "length", false);
    EXPECT_EQ(Describe(array), "'a','b',u,u,u,u,u,u,u,u");

    // Room that was allocated but never written stays holes.
    VXObjectBase* roomy = JS_NewArrayObject(8);
    JS_PutProperty(roomy, &two, "length", false);
    EXPECT_EQ(Describe(roomy), "_,_");
}

// The cap is 134217728 elements. Each rejected length, including -1 read as 4294967295, throws and
// leaves the elements "1,2" as they were.
TEST_F(ArrayTest, SizesBeyondTheCapThrowARangeErrorAndChangeNothing)
{
    VXObjectBase* array = Array({Number(1), Number(2)});
    const RValue container = Object(array);
    struct Case {
        const char* what;
        RValue length;
    };
    const Case lengths[] = {
        {"length = 4e9", Number(4e9)},
        {"length = -1 (4294967295 as unsigned)", Number(-1)},
        {"length one past the cap", Number(double(JS_ARRAY_MAX_LENGTH) + 1)},
    };
    for (const Case& c : lengths) {
        JS_ClearException();
        JS_PutProperty(array, &c.length, "length", false);
        EXPECT_EQ(Thrown(), "RangeError: Array length exceeds the limit of 134217728 elements") << c.what;
        EXPECT_EQ(Describe(array), "1,2") << c.what;
    }
    // Index JS_ARRAY_MAX_LENGTH itself is refused, since storing it needs a length one past the
    // cap. 4294967294 is the largest array index. Both are tried by value key and by property
    // name.
    for (const double index : {double(JS_ARRAY_MAX_LENGTH), 4294967294.0}) {
        JS_ClearException();
        RValue key = Number(index);
        RValue value = Number(9);
        EXPECT_FALSE(JS_ArraySetElement(&container, &key, &value)) << index;
        EXPECT_EQ(Thrown(), "RangeError: Array length exceeds the limit of 134217728 elements") << index;
        JS_ClearException();
        char name[32];
        // "%.0f" prints the index as plain integer text, e.g. "4294967294", so it reads as an
        // index name rather than in exponent form.
        std::snprintf(name, sizeof name, "%.0f", index);
        JS_PutProperty(array, &value, name, false);
        EXPECT_EQ(Thrown(), "RangeError: Array length exceeds the limit of 134217728 elements") << name;
        EXPECT_EQ(Describe(array), "1,2");
    }
}

TEST_F(ArrayTest, IsArrayAnswersOnlyForArrays)
{
    struct Case {
        const char* what;
        RValue value;
        bool answer;
    };
    // Only a real array answers true; Array.prototype is an ordinary object here, and a number is
    // not an object at all.
    const Case cases[] = {
        {"an array", Object(Array({})), true},
        {"the Array prototype", Object(JS_Prototypes.array), false},
        {"a plain object", Object(JS_NewPlainObject()), false},
        {"a number", Number(1), false},
    };
    for (const Case& c : cases) {
        RValue result;
        RValue arg = c.value;
        JS_Array_IsArray(&result, nullptr, nullptr, 1, &arg);
        EXPECT_EQ(Value_Kind(&result), VALUE_BOOL) << c.what;
        EXPECT_EQ(result.val != 0.0, c.answer) << c.what;
    }
}

TEST_F(ArrayTest, TheArrayConstructorAndPrototypeAreLinked)
{
    VXObjectBase* array = Array({});
    // The chain runs array, then Array.prototype, then Object.prototype. The constructor and
    // prototype point at each other through "constructor" and reserved slot 0.
    EXPECT_EQ(array->m_prototype, JS_Prototypes.array);
    EXPECT_EQ(JS_Prototypes.array->m_prototype, JS_Prototypes.object);
    RValue constructor;
    JS_GetPropertyValue(JS_Prototypes.array, &constructor, "constructor");
    EXPECT_EQ(constructor.pObject, JS_Prototypes.arrayConstructor);
    EXPECT_EQ(JS_ReservedSlotObject(JS_Prototypes.arrayConstructor, 0), JS_Prototypes.array);
    // Calling Array as a function and with new give the same: the construct
    // entry is the call entry.
    auto* function = static_cast<CScriptRef*>(JS_Prototypes.arrayConstructor);
    EXPECT_EQ(function->m_construct, function->m_native);
    // Each array's slot-0 object names it as its constructor.
    RValue own;
    JS_GetPropertyValue(JS_ReservedSlotObject(array, 0), &own, "constructor");
    EXPECT_EQ(own.pObject, array);
}

TEST_F(ArrayTest, LiteralsHoldTheirElementsWithAllAttributes)
{
    // A literal made by JS_NewArray stores each value as an element with every attribute flag set.
    RValue args[3] = {Number(1), Text("two"), Undefined()};
    RValue made;
    JS_NewArray(made, nullptr, nullptr, 3, args);
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    EXPECT_EQ(Describe(made.pObject), "1,'two',u");
    VXObjectBase* store = JS_ElementStore(made.pObject);
    // Three elements still reserve 8 slots.
    EXPECT_EQ(store->m_slotCapacity, 8) << "literals get room for 8";
    EXPECT_EQ(JS_ElementSlot(store, 1)->flags, PROPERTY_ALL);
    RValue many[10];
    for (int i = 0; i < 10; ++i)
        many[i] = Number(i);
    // Ten values exceed that first capacity of 8, and all of them must still appear in order.
    JS_NewArray(made, nullptr, nullptr, 10, many);
    EXPECT_EQ(Describe(made.pObject), "0,1,2,3,4,5,6,7,8,9");
    Value_Release(&args[1]);
}

TEST_F(ArrayTest, DeleteWritesUndefinedIntoTheStoreAndForInListsPresentElements)
{
    VXObjectBase* array = Array({Number(1), Hole(), Number(3), Number(4)});
    RValue result;
    // Deleting index 2 returns true and writes undefined into the slot without changing the length
    // of 4.
    JS_DeleteProperty(array, &result, "2", false);
    EXPECT_NE(result.val, 0.0);
    EXPECT_EQ(Describe(array), "1,_,u,4") << "deleting writes undefined; the length stays";
    JS_DeleteProperty(array, &result, "9", false);
    EXPECT_EQ(result.val, 0.0) << "past the length there is nothing to delete";

    // The iterator from ForIn_Begin is stepped with Next until it returns false, each name is
    // released, and ForIn_End then finishes the iteration. Only indices 0 and 3 are listed: index
    // 1 is a hole, and index 2 was deleted and now has flags 0.
    CPropertyIterator* iteration = ForIn_Begin(array);
    std::string names;
    RValue name;
    while (iteration->Next(&name)) {
        names += TextOf(name) + " ";
        Value_Release(&name);
    }
    ForIn_End(iteration);
    EXPECT_EQ(names, "0 3 ") << "holes, the deleted element (flags 0) and \"length\" are not listed";
}

}  // namespace
