// Error objects, the throw routines, Boolean objects and the pending
// exception's references.
#include "tests/script/ScriptTestSupport.h"

#include <string>

#include "runner/core/RefString.h"
#include "runner/script/ScriptErrors.h"

namespace {

using ErrorsTest = ScriptFixture;

TEST_F(ErrorsTest, ThrowRoutinesLeaveAnErrorOfTheirTypePending)
{
    struct Case {
        const char* name;
        // A pointer to the ScriptPrototypes field that holds the expected prototype for the type.
        VXObjectBase* ScriptPrototypes::*prototype;
    };
    const Case cases[] = {
        {"TypeError", &ScriptPrototypes::typeError},
        {"RangeError", &ScriptPrototypes::rangeError},
        {"ReferenceError", &ScriptPrototypes::referenceError},
        {"SyntaxError", &ScriptPrototypes::syntaxError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string type = c.name;
        // Each type has its own throw routine, so the routine is picked by the row's name.
        if (type == "TypeError")
            JS_ThrowTypeError("NoMessage");
        else if (type == "RangeError")
            JS_ThrowRangeError("NoMessage");
        else if (type == "ReferenceError")
            JS_ThrowReferenceError("NoMessage");
        else
            JS_ThrowSyntaxError("NoMessage");
        ASSERT_EQ(Value_Kind(&JS_Exception.pending), VALUE_OBJECT);
        VXObjectBase* error = JS_Exception.pending.pObject;
        // Every thrown error has class name "Error"; only its name property and prototype tell the
        // type apart.
        EXPECT_STREQ(error->m_className, "Error");
        EXPECT_EQ(PendingMember("name"), c.name);
        EXPECT_EQ(PendingMember("message"), "NoMessage");
        // The callstack property exists but is empty when no script is running.
        EXPECT_EQ(PendingMember("callstack"), "");
        ASSERT_EQ(error->m_prototype, JS_Prototypes.*c.prototype);
        EXPECT_EQ(error->m_prototype->m_prototype, JS_Prototypes.error);
        // The chain runs from the type's prototype to Error.prototype and then to
        // Object.prototype.
        EXPECT_EQ(error->m_prototype->m_prototype->m_prototype, JS_Prototypes.object);
        // The type's own toString, through the chain.
        RValue text;
        RValue method;
        JS_GetPropertyValue(error, &method, "toString");
        ASSERT_NE(JS_FunctionOf(&method), nullptr);
        // The error is called as this, so toString reads its name and message: "TypeError:
        // NoMessage".
        JS_CallFunctionObject(error, &text, JS_FunctionOf(&method), 0, nullptr);
        EXPECT_EQ(std::string(Value_GetCString(&text)), std::string(c.name) + ": NoMessage");
        Value_Release(&text);
    }
}

TEST_F(ErrorsTest, ErrorConstructorsTakeTheTextOfTheirArgument)
{
    RValue error;
    // Called with no arguments, the constructor still gives the error an own message, the empty
    // text.
    JS_Error_Construct(&error, nullptr, nullptr, 0, nullptr);
    RValue message;
    JS_CallGetHook(error.pObject, &message, "message");
    EXPECT_STREQ(Value_GetCString(&message), "") << "an own, empty message";
    RValue fortyTwo = Number(42);
    // A non-text argument is converted: 42 becomes the message "42".
    JS_TypeError_Construct(&error, nullptr, nullptr, 1, &fortyTwo);
    JS_CallGetHook(error.pObject, &message, "message");
    EXPECT_STREQ(Value_GetCString(&message), "42");
    EXPECT_EQ(error.pObject->m_prototype, JS_Prototypes.typeError);
    Value_Release(&message);
}

TEST_F(ErrorsTest, ThrowingAgainReleasesThePendingValueOnce)
{
    RefString* held = RefString_New("thrown");
    RValue text;
    Value_AdoptString(&text, held);
    // The extra reference keeps the string alive while the test holds only a raw pointer to it.
    held->IncRef();
    const int32_t before = held->Count();
    JS_Throw(&text);
    // JS_Throw adds one reference to the thrown value.
    EXPECT_EQ(held->Count(), before + 1) << "the pending exception holds one reference";
    RValue other = Number(1);
    JS_Throw(&other);
    // Throwing a second value drops the first value's reference exactly once.
    EXPECT_EQ(held->Count(), before);
    JS_ClearException();
    // Clearing now has only the number pending, so the string's count does not change again.
    EXPECT_EQ(held->Count(), before);
    Value_Release(&text);
    held->DecRef();
}

TEST_F(ErrorsTest, BooleanMethodsCheckTheirReceiver)
{
    RValue result;
    // Boolean.prototype itself is accepted as a receiver and answers "false".
    JS_Boolean_ToString(&result, JS_Prototypes.boolean, nullptr, 0, nullptr);
    EXPECT_STREQ(Value_GetCString(&result), "false");
    RValue falseValue = Bool(false);
    JS_Boolean_Construct(&result, nullptr, nullptr, 1, &falseValue);
    VXObjectBase* wrapped = result.pObject;
    EXPECT_EQ(wrapped->m_prototype, JS_Prototypes.boolean);
    JS_Boolean_ValueOf(&result, wrapped, nullptr, 0, nullptr);
    EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
    EXPECT_EQ(result.val, 0.0);

    // A plain object is not a Boolean, so valueOf throws TypeError instead of answering.
    JS_Boolean_ValueOf(&result, JS_NewPlainObject(), nullptr, 0, nullptr);
    EXPECT_EQ(PendingMember("name"), "TypeError");
    EXPECT_EQ(PendingMember("message"), "Boolean.valueOf : object is not a Boolean");
    Value_Release(&result);
}

}  // namespace
