// Function.prototype's toString, apply, call and bind over built-in
// functions whose body records how it was called.
#include "tests/script/ScriptTestSupport.h"

#include <cmath>
#include <vector>

#include "runner/object/VariableAccess.h"
#include "runner/script/FunctionObject.h"
#include "runner/script/ScriptErrors.h"

namespace {

// What the recording body saw on its last call.
struct Seen {
    // The this the body was called with.
    VXObjectBase* self = nullptr;
    // Number arguments in order; any other kind is recorded as NaN.
    std::vector<double> args;
    // Counts every call, so a test can prove that no call happened.
    int calls = 0;
};
// Shared by every test and reset in SetUp, so no test sees an earlier one's calls.
Seen g_seen;

// Records what it was called with and always answers the number 7.
void Record(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    g_seen.self = self;
    g_seen.args.clear();
    for (int i = 0; i < argc; ++i)
        g_seen.args.push_back(Value_Kind(&args[i]) == VALUE_NUMBER ? args[i].val : NAN);
    ++g_seen.calls;
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = 7.0;
}

class FunctionObjectTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        g_seen = Seen{};
        // The target's declared length is 3; the bind test derives the bound lengths from it.
        m_target = JS_NewBuiltinFunction(Record, 3);
    }

    std::string PendingText() { return PendingMember("name") + ": " + PendingMember("message"); }

    CScriptRef* m_target = nullptr;
};

TEST_F(FunctionObjectTest, CallPassesThisAndTheArgumentsAfterIt)
{
    VXObjectBase* receiver = JS_NewPlainObject();
    RValue args[] = {Object(receiver), Number(1), Number(2)};
    RValue result;
    // args[0] becomes this and only the rest are passed on: three values give receiver as this and
    // the arguments {1, 2}.
    JS_Function_Call(&result, m_target, nullptr, 3, args);
    EXPECT_EQ(g_seen.self, receiver);
    EXPECT_EQ(g_seen.args, (std::vector<double>{1, 2}));
    EXPECT_EQ(result.val, 7.0);
    // With argc 0 there is no this argument and no arguments are passed.
    JS_Function_Call(&result, m_target, nullptr, 0, nullptr);
    EXPECT_TRUE(g_seen.args.empty()) << "no arguments at all: none passed";
}

TEST_F(FunctionObjectTest, ThisArgumentRule)
{
    VXObjectBase* global = JS_NewPlainObject();
    VXObjectBase* savedHead = Variable_ScopeHead;
    // The scope head is swapped for a known object so the test can see what undefined and null
    // turn into; it is put back at the end.
    Variable_ScopeHead = global;
    const RValue cases[] = {Kind(VALUE_UNDEFINED), Kind(VALUE_NULL)};
    for (const RValue& value : cases) {
        RValue result;
        RValue argument = value;
        // With only the this argument, apply passes no arguments.
        JS_Function_Apply(&result, m_target, nullptr, 1, &argument);
        EXPECT_EQ(g_seen.self, global) << "undefined and null give the global scope's head";
        EXPECT_TRUE(g_seen.args.empty());
    }
    RValue five = Number(5);
    RValue result;
    JS_Function_Call(&result, m_target, nullptr, 1, &five);
    ASSERT_NE(g_seen.self, nullptr);
    EXPECT_STREQ(g_seen.self->m_className, "Number") << "a primitive is wrapped";
    Variable_ScopeHead = savedHead;
}

TEST_F(FunctionObjectTest, ApplyReadsAnArrayLikeObject)
{
    VXObjectBase* list = JS_NewPlainObject();
    RValue two = Number(2);
    // An array-like object: a length of 2 and the properties "0" and "1". apply reads them in
    // order as the arguments.
    JS_AddProperty(list, "length", &two, PROPERTY_ALL);
    RValue ten = Number(10);
    RValue eleven = Number(11);
    JS_AddProperty(list, "0", &ten, PROPERTY_ALL);
    JS_AddProperty(list, "1", &eleven, PROPERTY_ALL);
    RValue args[] = {Kind(VALUE_UNDEFINED), Object(list)};
    RValue result;
    JS_Function_Apply(&result, m_target, nullptr, 2, args);
    EXPECT_EQ(g_seen.args, (std::vector<double>{10, 11}));

    // Not an object, and a length past the limit: refused before any call.
    const int callsBefore = g_seen.calls;
    RValue three = Number(3);
    RValue notList[] = {Kind(VALUE_UNDEFINED), three};
    JS_Function_Apply(&result, m_target, nullptr, 2, notList);
    EXPECT_EQ(PendingText(), "TypeError: Second argument to Function.prototype.apply is not an object");
    JS_ClearException();
    RValue huge = Number(4294967295.0);
    // A length of 4294967295 is refused with RangeError.
    JS_AddProperty(list, "length", &huge, PROPERTY_ALL);
    JS_Function_Apply(&result, m_target, nullptr, 2, args);
    EXPECT_EQ(PendingMember("name"), "RangeError");
    // The call count is unchanged, so neither refusal reached the body.
    EXPECT_EQ(g_seen.calls, callsBefore);
}

TEST_F(FunctionObjectTest, NonCallableThisIsRefused)
{
    struct Case {
        ScriptRefNativeFn method;
        const char* message;
    };
    const Case cases[] = {
        {JS_Function_Apply, "TypeError: Using Function.prototype.apply on a non-callable object"},
        {JS_Function_Call, "TypeError: Using Function.prototype.call on a non-callable object"},
        {JS_Function_Bind, "TypeError: Using Function.prototype.bind on a non-callable object"},
        {JS_Function_ToString, "TypeError: NoMessage"},
    };
    for (const Case& c : cases) {
        RValue result;
        // A plain object is not callable; each method throws TypeError with its own message, and
        // toString uses "NoMessage".
        c.method(&result, JS_NewPlainObject(), nullptr, 0, nullptr);
        EXPECT_EQ(PendingText(), c.message);
        JS_ClearException();
    }
    RValue result;
    // Function.prototype is refused by toString as well.
    JS_Function_ToString(&result, JS_Prototypes.function, nullptr, 0, nullptr);
    EXPECT_EQ(PendingText(), "TypeError: NoMessage") << "Function.prototype itself is refused";
}

TEST_F(FunctionObjectTest, ToStringOfABuiltInNamesItsEntry)
{
    RValue result;
    JS_Function_ToString(&result, m_target, nullptr, 0, nullptr);
    const std::string text = Value_GetCString(&result);
    // The text must start with "function 0x" and end with "() {}"; the characters between are not
    // checked.
    EXPECT_EQ(text.rfind("function 0x", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "() {}");
    Value_Release(&result);
}

TEST_F(FunctionObjectTest, BindKeepsThisArgumentsAndShortensTheLength)
{
    struct Case {
        int argc;  // thisArg included
        double length;
    };
    // Bound length is the target's length 3 minus the bound arguments, never below 0. argc 1 gives
    // 3 and argc 2 gives 2, while argc 5 (four bound) and argc 6 (five bound) both give 0.
    for (const Case c : {Case{1, 3}, Case{2, 2}, Case{5, 0}, Case{6, 0}}) {
        std::vector<RValue> args(static_cast<size_t>(c.argc));
        args[0] = Object(JS_NewPlainObject());
        for (int i = 1; i < c.argc; ++i)
            args[size_t(i)] = Number(i);
        RValue bound;
        JS_Function_Bind(&bound, m_target, nullptr, c.argc, args.data());
        ASSERT_EQ(Value_Kind(&bound), VALUE_OBJECT);
        RValue length;
        JS_CallGetHook(bound.pObject, &length, "length");
        EXPECT_EQ(length.val, c.length) << c.argc << " arguments";
        RValue list;
        // The bound arguments sit in a list under "[[BoundArgs]]", holding argc - 1 values because
        // the this argument is not in it.
        JS_CallGetHook(bound.pObject, &list, "[[BoundArgs]]");
        ASSERT_EQ(Value_Kind(&list), VALUE_OBJECT);
        RValue count;
        JS_GetPropertyValue(list.pObject, &count, "length");
        EXPECT_EQ(count.val, double(c.argc - 1));
        // Calls through the runtime get the bound this, not the bound
        // arguments.
        RValue result;
        JS_CallFunctionObject(JS_NewPlainObject(), &result, static_cast<CScriptRef*>(bound.pObject), 0, nullptr);
        // The bound this wins over the plain object passed to JS_CallFunctionObject.
        EXPECT_EQ(g_seen.self, args[0].pObject);
        EXPECT_TRUE(g_seen.args.empty());
    }
}

TEST_F(FunctionObjectTest, ABoundFunctionsCallerAndArgumentsThrow)
{
    RValue thisArg = Object(JS_NewPlainObject());
    RValue bound;
    JS_Function_Bind(&bound, m_target, nullptr, 1, &thisArg);
    for (const char* name : {"caller", "arguments"}) {
        RValue value;
        // Reading caller or arguments on a bound function throws TypeError. The exception is
        // cleared each time, so the next name starts clean.
        JS_GetPropertyValue(bound.pObject, &value, name);
        EXPECT_EQ(PendingText(), "TypeError: NoMessage") << name;
        JS_ClearException();
        Value_Release(&value);
    }
}

TEST_F(FunctionObjectTest, FunctionPrototypeAnswersUndefinedAndConstructMakesNothing)
{
    RValue result = Number(1);
    // ReturnUndefined overwrites whatever the result held, here the number 1.
    JS_Function_ReturnUndefined(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
    RValue prepared = Number(9);
    // Construct writes nothing, so the 9 placed there beforehand remains.
    JS_Function_Construct(&prepared, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(prepared.val, 9.0) << "the result stays as the caller made it";
}

}  // namespace
