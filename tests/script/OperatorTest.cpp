// The operator built-ins by their reserved names: registration, typeof,
// new and instanceof, literals and for-in iteration.
#include "tests/script/ScriptTestSupport.h"

#include "runner/core/BuiltinTable.h"
#include "runner/startup/Startup.h"
#include "runner/script/ForInIteration.h"
#include "tests/common/CallBuiltin.h"

namespace {

// The suite registers the operator built-ins once for all its tests. It first clears the shared
// builtin table and then calls InitKWLFunctions, so the once-only check below counts only what
// this registration adds. TearDownTestSuite clears the table again, so later suites start from an
// empty table.
class OperatorTest : public ScriptFixture {
protected:
    static void SetUpTestSuite()
    {
        Function_ClearTable();
        InitKWLFunctions();
    }
    static void TearDownTestSuite() { Function_ClearTable(); }
};

// Runs the @@typeof@@ builtin on one value. It copies the returned C string into a std::string
// before Value_Release, so the answer does not rest on the released value's storage.
std::string TypeOf(const RValue& value)
{
    RValue text = CallBuiltin("@@typeof@@", {value});
    std::string answer = Value_GetCString(&text);
    Value_Release(&text);
    return answer;
}

TEST_F(OperatorTest, EachReservedNameIsRegisteredOnceWithItsCount)
{
    // Each reserved name is paired with the argc it must be registered with. $FAIL must stay ahead
    // of testFailed in this list, because the loop reads $FAIL's function pointer before it
    // compares testFailed's pointer against it.
    const std::pair<const char*, int32_t> names[] = {
        {"$PRINT", 1},        {"$FAIL", 1},           {"$ERROR", 1},          {"ERROR", 1},
        {"testFailed", 1},    {"@@typeof@@", 1},      {"@@new@@", 1},         {"@@delete@@", 1},
        {"@@try_hook@@", 2},  {"@@try_unhook@@", 0},  {"@@throw@@", 1},       {"@@finish_catch@@", 0},
        {"@@finish_finally@@", 0}, {"@@script_ref@@", 0}, {"@@instanceof@@", 2}, {"@@This@@", 0},
        {"@@Null@@", 0},      {"@@Other@@", 0},       {"@@GlobalScope@@", 0}, {"@@NewKWLArray@@", 0},
        {"@@NewArray@@", 0},  {"@@NewObject@@", 0},   {"@@NewProperty@@", 0}, {"@@ForInIterator@@", 0},
        {"@@ForInIteratorGetNext@@", 0}, {"@@ForInIteratorDelete@@", 0},
    };
    BuiltinFunctionPtr fail = nullptr;
    for (const auto& [name, count] : names) {
        int32_t found = 0;
        int32_t index = -1;
        // The scan covers the whole table instead of stopping at the first hit, so a name
        // registered twice gives found == 2 and fails the test.
        for (int32_t i = 0; i < Function_Count; ++i) {
            if (std::string(Function_Table[i].name) == name) {
                ++found;
                index = i;
            }
        }
        // ASSERT rather than EXPECT: with found == 0, index stays -1, and going on would index
        // Function_Table out of range.
        ASSERT_EQ(found, 1) << name;
        EXPECT_EQ(Function_Table[index].argc, count) << name;
        if (std::string(name) == "$FAIL")
            fail = Function_Table[index].function;
        // testFailed is expected to share $FAIL's native entry, and not just its argc.
        if (std::string(name) == "testFailed") {
            EXPECT_EQ(Function_Table[index].function, fail);
        }
    }
}

TEST_F(OperatorTest, TypeOfEveryKind)
{
    // A builtin function object with no native and argc 0 is enough for typeof to answer
    // "function".
    VXObjectBase* function = JS_NewBuiltinFunction(nullptr, 0);
    // Both VALUE_UNSET and VALUE_UNDEFINED read as "undefined". A null value and an object value
    // holding nullptr both read as "object". A raw VALUE_PTR falls to "[[unknown]]".
    const std::pair<RValue, const char*> cases[] = {
        {Int32(3), "number"},        {Number(1.5), "number"},        {Text("s"), "string"},
        {Kind(VALUE_UNSET), "undefined"}, {Kind(VALUE_UNDEFINED), "undefined"}, {Kind(VALUE_NULL), "object"},
        {Object(function), "function"}, {Object(JS_NewPlainObject()), "object"}, {Object(nullptr), "object"},
        {Bool(false), "boolean"},    {Kind(VALUE_PTR), "[[unknown]]"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TypeOf(value), text) << Value_KindName(&value);
}

TEST_F(OperatorTest, InstanceOfWalksThePrototypeChain)
{
    // When slot 5 is empty, the constructor becomes an unset value. @@new@@ then yields no object,
    // and the ASSERT on made ends the test early instead of testing against nothing.
    RValue constructor = JS_Prototypes.errorConstructors[5] != nullptr ? Object(JS_Prototypes.errorConstructors[5])
                                                                      : Kind(VALUE_UNSET);
    RValue made = CallBuiltin("@@new@@", {constructor, Text("bad")});
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    // instanceof answers true as val 1.0. Slot 0's constructor also matches, because made's
    // prototype chain is walked past its own constructor's prototype.
    RValue yes = CallBuiltin("@@instanceof@@", {constructor, made});
    EXPECT_EQ(yes.val, 1.0);
    RValue errorType = Object(JS_Prototypes.errorConstructors[0]);
    RValue inherited = CallBuiltin("@@instanceof@@", {errorType, made});
    EXPECT_EQ(inherited.val, 1.0) << "a TypeError is an Error";
    // A primitive operand is not an error: it gives a VALUE_BOOL false.
    RValue primitive = CallBuiltin("@@instanceof@@", {constructor, Number(1)});
    EXPECT_EQ(Value_Kind(&primitive), VALUE_BOOL);
    EXPECT_EQ(primitive.val, 0.0);

    // A function whose prototype slot holds no object.
    RValue bare = Object(JS_NewBuiltinFunction(nullptr, 0));
    // Setting m_hasInstance to JS_HasInstance routes instanceof into the prototype check. That
    // check then finds no object in the function's prototype slot and leaves a pending TypeError.
    static_cast<CScriptRef*>(bare.pObject)->m_hasInstance = JS_HasInstance;
    CallBuiltin("@@instanceof@@", {bare, made});
    EXPECT_EQ(PendingMember("message"), "Left-hand side of instanceof is not an object");
    // new on a number throws a TypeError-style message, while new on an unset value throws a
    // ReferenceError.
    CallBuiltin("@@new@@", {Number(3)});
    EXPECT_EQ(PendingMember("message"), "Trying to construct something which isn't an object");
    CallBuiltin("@@new@@", {Kind(VALUE_UNSET)});
    EXPECT_EQ(PendingMember("name"), "ReferenceError");
}

TEST_F(OperatorTest, ObjectLiteralsKeepTheLastValueOfANameAndMakeAccessors)
{
    RValue getter = Object(JS_NewBuiltinFunction(nullptr, 0));
    RValue accessor = CallBuiltin("@@NewProperty@@", {Kind(VALUE_UNDEFINED), getter});
    ASSERT_TRUE(JS_IsAccessorValue(&accessor));
    EXPECT_EQ(JS_AccessorFunction(accessor.pObject, 0), getter.pObject);
    EXPECT_EQ(JS_AccessorFunction(accessor.pObject, 1), nullptr);
    RValue object = CallBuiltin("@@NewObject@@", {Text("k"), Number(1), Text("k"), Number(2), Text("a"), accessor});
    RValue k;
    JS_GetPropertyValue(object.pObject, &k, "k");
    EXPECT_EQ(k.val, 2.0);
    EXPECT_EQ(k.flags, PROPERTY_ALL);
    RValue a;
    JS_GetProperty(object.pObject, &a, "a");
    EXPECT_TRUE(JS_IsAccessorValue(&a));
}

TEST_F(OperatorTest, ForInIteratesAndEndsOnce)
{
    RValue object = CallBuiltin("@@NewObject@@", {Text("x"), Number(1), Text("y"), Number(2)});
    RValue iteration = CallBuiltin("@@ForInIterator@@", {object});
    ASSERT_EQ(Value_Kind(&iteration), VALUE_ITERATOR);
    int names = 0;
    for (;;) {
        RValue name = CallBuiltin("@@ForInIteratorGetNext@@", {iteration});
        if (Value_Kind(&name) == VALUE_UNDEFINED)
            break;
        ++names;
        Value_Release(&name);
    }
    EXPECT_EQ(names, 2);
    EXPECT_TRUE(ForIn_IsLive(iteration.ptr));
    CallBuiltin("@@ForInIteratorDelete@@", {iteration});
    EXPECT_FALSE(ForIn_IsLive(iteration.ptr));
    // A second end (a stack drop after the loop's own delete) is ignored.
    ForIn_ReleaseValue(&iteration);
    RValue none = CallBuiltin("@@ForInIterator@@", {Kind(VALUE_NULL)});
    EXPECT_EQ(Value_Kind(&none), VALUE_UNDEFINED);
    CallBuiltin("@@ForInIteratorDelete@@", {none});
    RValue number = CallBuiltin("@@ForInIterator@@", {Number(4)});
    EXPECT_EQ(Value_Kind(&number), VALUE_ITERATOR) << "a number iterates its Number object";
    ForIn_ReleaseValue(&number);
}

}  // namespace
