// The Object functions and Object.prototype's methods, called as the
// interpreter calls built-ins.
#include "tests/script/ScriptTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runner/script/ObjectConstructor.h"
#include "runner/script/PropertyDescriptor.h"

namespace {

class ObjectConstructorTest : public ScriptFixture {
protected:
    // Every member gets the same flags. The default PROPERTY_ALL makes each one enumerable,
    // writable and configurable, which the key and freeze tests rely on.
    static VXObjectBase* WithMembers(const std::vector<std::pair<const char*, double>>& members,
                                     uint32_t flags = PROPERTY_ALL)
    {
        VXObjectBase* object = JS_NewPlainObject();
        for (const auto& [name, number] : members) {
            RValue value = Number(number);
            JS_AddProperty(object, name, &value, flags);
        }
        return object;
    }

    // Calls an Object function with the arguments.
    static RValue CallWith(ScriptRefNativeFn function, std::vector<RValue> args, VXObjectBase* self = nullptr)
    {
        RValue result;
        // The function is called the way the interpreter calls built-ins: result out, this, a null
        // third argument, count and argument array. Taking args by value keeps the array alive and
        // mutable through the call.
        function(&result, self, nullptr, int(args.size()), args.data());
        return result;
    }

    static std::vector<std::string> Strings(const RValue& array)
    {
        std::vector<std::string> texts;
        RValue length;
        JS_GetPropertyValue(array.pObject, &length, "length");
        for (int i = 0; i < int(length.val); ++i) {
            RValue element;
            JS_GetPropertyValue(array.pObject, &element, std::to_string(i).c_str());
            texts.emplace_back(Value_GetCString(&element) != nullptr ? Value_GetCString(&element) : "<none>");
            // Each element is released once its text has been copied.
            Value_Release(&element);
        }
        return texts;
    }

    // This joins the name and message of the pending exception, giving the same "name: message"
    // form the other test files use.
    std::string PendingText() { return PendingMember("name") + ": " + PendingMember("message"); }
};

// "h" is only writable, so it is not enumerable: it shows in getOwnPropertyNames but not in keys.
// "[[Secret]]" has every flag but must appear in neither list. The names are sorted because their
// order is not asserted.
TEST_F(ObjectConstructorTest, KeysListEnumerableOwnNamesAndNamesListAll)
{
    VXObjectBase* object = WithMembers({{"a", 1}});
    RValue hidden = Number(2);
    JS_AddProperty(object, "h", &hidden, PROPERTY_WRITABLE);
    RValue internal = Number(3);
    JS_AddProperty(object, "[[Secret]]", &internal, PROPERTY_ALL);
    EXPECT_EQ(Strings(CallWith(JS_Object_Keys, {Object(object)})), (std::vector<std::string>{"a"}));
    std::vector<std::string> all = Strings(CallWith(JS_Object_GetOwnPropertyNames, {Object(object)}));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"a", "h"})) << "internal names never appear";
}

// Each function must throw when its first argument is the number 5. The exception is cleared so
// the next function's check sees only its own throw.
TEST_F(ObjectConstructorTest, ObjectFunctionsRefuseANonObject)
{
    const ScriptRefNativeFn functions[] = {JS_Object_Keys, JS_Object_GetPrototypeOf, JS_Object_Freeze,
                                           JS_Object_IsFrozen, JS_Object_DefineProperty};
    for (ScriptRefNativeFn function : functions) {
        CallWith(function, {Number(5)});
        EXPECT_EQ(PendingText(), "TypeError: NoMessage");
        JS_ClearException();
    }
}

// Object.prototype's prototype comes back as a null value, while a plain object's is
// Object.prototype.
TEST_F(ObjectConstructorTest, GetPrototypeOfTheObjectPrototypeIsNull)
{
    const RValue none = CallWith(JS_Object_GetPrototypeOf, {Object(JS_Prototypes.object)});
    EXPECT_EQ(Value_Kind(&none), VALUE_NULL);
    RValue proto = CallWith(JS_Object_GetPrototypeOf, {Object(JS_NewPlainObject())});
    EXPECT_EQ(proto.pObject, JS_Prototypes.object);
}

// The descriptor for "x" holds only a value, so the new property gets flags 0. It lives on the
// created object, not on the parent. A null prototype gives m_prototype nullptr, while an
// undefined second argument or a number as the prototype throws.
TEST_F(ObjectConstructorTest, CreateWithAPrototypeAndDescriptors)
{
    VXObjectBase* parent = JS_NewPlainObject();
    VXObjectBase* descriptors = JS_NewPlainObject();
    JS_AddObjectProperty(descriptors, "x", WithMembers({{"value", 1}}), PROPERTY_ALL);
    RValue made = CallWith(JS_Object_Create, {Object(parent), Object(descriptors)});
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    EXPECT_EQ(made.pObject->m_prototype, parent);
    RValue x;
    JS_CallGetHook(made.pObject, &x, "x");
    EXPECT_EQ(x.val, 1.0);
    EXPECT_EQ(x.flags, 0u) << "a descriptor with only a value: not writable, enumerable or configurable";
    RValue onParent;
    JS_CallGetHook(parent, &onParent, "x");
    EXPECT_EQ(Value_Kind(&onParent), VALUE_UNSET);

    RValue bare = CallWith(JS_Object_Create, {Kind(VALUE_NULL)});
    EXPECT_EQ(bare.pObject->m_prototype, nullptr);
    for (const RValue& second : {Kind(VALUE_UNDEFINED)}) {
        CallWith(JS_Object_Create, {Object(parent), second});
        EXPECT_EQ(PendingText(), "TypeError: NoMessage") << "Object.create(p, undefined)";
        JS_ClearException();
    }
    CallWith(JS_Object_Create, {Number(5)});
    EXPECT_EQ(PendingText(), "TypeError: NoMessage");
}

// defineProperty returns its target. A descriptor holding only a value makes the property
// non-configurable and non-writable, so redefining it with value 2 throws.
TEST_F(ObjectConstructorTest, DefinePropertyMakesAFixedPropertyThatCannotChange)
{
    VXObjectBase* object = JS_NewPlainObject();
    RValue name = Text("x");
    RValue first = CallWith(JS_Object_DefineProperty, {Object(object), name, Object(WithMembers({{"value", 1}}))});
    EXPECT_EQ(first.pObject, object);
    CallWith(JS_Object_DefineProperty, {Object(object), name, Object(WithMembers({{"value", 2}}))});
    EXPECT_EQ(PendingText(), "TypeError: NoMessage");
    Value_Release(&name);
}

// After freeze the object reads as frozen, sealed and not extensible, and a write to "a" is
// refused.
TEST_F(ObjectConstructorTest, FreezeAndTheRestrictionTests)
{
    VXObjectBase* object = WithMembers({{"a", 1}});
    EXPECT_FALSE(CallWith(JS_Object_IsFrozen, {Object(object)}).val);
    CallWith(JS_Object_Freeze, {Object(object)});
    EXPECT_TRUE(CallWith(JS_Object_IsFrozen, {Object(object)}).val);
    EXPECT_TRUE(CallWith(JS_Object_IsSealed, {Object(object)}).val);
    EXPECT_FALSE(CallWith(JS_Object_IsExtensible, {Object(object)}).val);
    RValue changed = Number(9);
    EXPECT_FALSE(JS_PutProperty(object, &changed, "a", false));

    // Only enumerable properties are examined: a writable hidden one does
    // not keep an inextensible object from counting as frozen.
    VXObjectBase* hidden = WithMembers({{"h", 1}}, PROPERTY_WRITABLE);
    CallWith(JS_Object_PreventExtensions, {Object(hidden)});
    // The object is only made inextensible, never frozen, yet it counts as frozen because its one
    // property is not enumerable.
    EXPECT_TRUE(CallWith(JS_Object_IsFrozen, {Object(hidden)}).val);
}

TEST_F(ObjectConstructorTest, PrototypeMethodsAnswerAsTheRuntimeDefinesThem)
{
    VXObjectBase* object = WithMembers({{"a", 1}});
    RValue undefined = Kind(VALUE_UNDEFINED);
    JS_AddProperty(object, "u", &undefined, PROPERTY_ALL);
    struct Case {
        ScriptRefNativeFn method;
        RValue argument;
        uint32_t kind;
        double answer;
    };
    // hasOwnProperty answers with a boolean: true even for "u", which holds undefined, and false
    // for the inherited toString. propertyIsEnumerable and a non-object isPrototypeOf answer with
    // numbers, and "u" reads as not enumerable despite PROPERTY_ALL.
    const Case cases[] = {
        {JS_ObjectProto_HasOwnProperty, Text("a"), VALUE_BOOL, 1},
        {JS_ObjectProto_HasOwnProperty, Text("u"), VALUE_BOOL, 1},  // present though undefined
        {JS_ObjectProto_HasOwnProperty, Text("toString"), VALUE_BOOL, 0},
        {JS_ObjectProto_PropertyIsEnumerable, Text("a"), VALUE_NUMBER, 1},
        {JS_ObjectProto_PropertyIsEnumerable, Text("u"), VALUE_NUMBER, 0},
        {JS_ObjectProto_IsPrototypeOf, Number(5), VALUE_NUMBER, 0},
    };
    for (const Case& c : cases) {
        RValue result = CallWith(c.method, {c.argument}, object);
        EXPECT_EQ(Value_Kind(&result), c.kind) << Value_GetCString(&c.argument);
        EXPECT_EQ(result.val, c.answer) << Value_GetCString(&c.argument);
    }
    // A descriptor for "u" comes back as undefined rather than as an object describing the
    // property.
    RValue descriptor = CallWith(JS_Object_GetOwnPropertyDescriptor, {Object(object), Text("u")});
    EXPECT_EQ(Value_Kind(&descriptor), VALUE_UNDEFINED) << "an own property holding undefined has no descriptor";
    // With Object.prototype as this and the test object as the argument, the answer is the boolean
    // true.
    RValue isPrototype = CallWith(JS_ObjectProto_IsPrototypeOf, {Object(object)}, JS_Prototypes.object);
    EXPECT_EQ(Value_Kind(&isPrototype), VALUE_BOOL);
    EXPECT_EQ(isPrototype.val, 1.0);
}

TEST_F(ObjectConstructorTest, ToStringShowsTheClassName)
{
    struct Case {
        VXObjectBase* object;
        const char* text;
    };
    // The class name is placed after "object" inside brackets. Object.prototype's own class name
    // makes the text "[object [[Object]]]".
    for (const Case& c : {Case{JS_NewPlainObject(), "[object Object]"}, Case{JS_Prototypes.object, "[object [[Object]]]"}}) {
        RValue text = CallWith(JS_ObjectProto_ToString, {}, c.object);
        EXPECT_STREQ(Value_GetCString(&text), c.text);
        Value_Release(&text);
    }
}

// Constructing with an object returns that same object, and a number comes back wrapped with class
// "Number". Called or constructed with null, Object makes a new plain object whose prototype is
// Object.prototype.
TEST_F(ObjectConstructorTest, ObjectCalledAndConstructed)
{
    VXObjectBase* given = JS_NewPlainObject();
    EXPECT_EQ(CallWith(JS_Object_Construct, {Object(given)}).pObject, given);
    EXPECT_STREQ(CallWith(JS_Object_Construct, {Number(5)}).pObject->m_className, "Number");
    for (ScriptRefNativeFn maker : {JS_Object_Call, JS_Object_Construct}) {
        RValue made = CallWith(maker, {Kind(VALUE_NULL)});
        ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
        EXPECT_STREQ(made.pObject->m_className, "Object");
        EXPECT_EQ(made.pObject->m_prototype, JS_Prototypes.object);
    }
}

TEST_F(ObjectConstructorTest, DescriptorsRoundTripAndMixedOnesAreInvalid)
{
    const RValue plain = Object(WithMembers({{"value", 4}, {"writable", 1}}));
    RValue property;
    // A return of 0 means the descriptor was accepted. Value and writable map to the value 4 and
    // the single flag PROPERTY_WRITABLE.
    ASSERT_EQ(JS_ToPropertyDescriptor(&property, &plain), 0);
    EXPECT_EQ(property.val, 4.0);
    EXPECT_EQ(property.flags, PROPERTY_WRITABLE);
    RValue back;
    // Converting back gives writable as a boolean true, not the number 1 it was written with.
    JS_FromPropertyDescriptor(&back, &property);
    RValue writable;
    JS_GetPropertyValue(back.pObject, &writable, "writable");
    EXPECT_EQ(Value_Kind(&writable), VALUE_BOOL);
    EXPECT_EQ(writable.val, 1.0);

    VXObjectBase* mixedObject = WithMembers({{"value", 4}});
    JS_AddObjectProperty(mixedObject, "get", JS_NewBuiltinFunction(nullptr, 0), PROPERTY_ALL);
    // A descriptor is rejected, returning 1, when it mixes value with get, when its get is not a
    // function, or when it is not an object at all.
    const RValue invalid[] = {Object(mixedObject), Object(WithMembers({{"get", 3}})), Number(1)};
    for (const RValue& descriptor : invalid)
        EXPECT_EQ(JS_ToPropertyDescriptor(&property, &descriptor), 1);
}

}  // namespace
