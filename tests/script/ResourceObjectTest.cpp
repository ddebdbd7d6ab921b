// Native entries wrapped as function and accessor objects, and the table of
// built-in global variable names.
#include "tests/script/ScriptTestSupport.h"

#include "runner/script/ResourceObject.h"
#include "runner/script/ScriptAccessors.h"

namespace {

using ResourceObjectTest = ScriptFixture;

// Counts CountingGetter runs. The test that reads it resets it first, because the variable is
// shared across the whole file.
int g_getterCalls = 0;

// Follows the native-getter shape: it fills out with the number 3 and returns true. The test below
// uses the call count to show whether it ran at all.
bool CountingGetter(CInstance*, int32_t, RValue* out)
{
    ++g_getterCalls;
    out->kind = VALUE_NUMBER;
    out->val = 3.0;
    return true;
}

TEST_F(ResourceObjectTest, BuiltInGlobalNamesMatchExactly)
{
    struct Case {
        const char* name;
        bool global;
    };
    // Matching is exact and case-sensitive: "Room" is not "room", and the empty name is never
    // global.
    for (const Case& c : {Case{"room", true}, Case{"x", false}, Case{"Room", false}, Case{"argument15", true},
                          Case{"view_yview", true}, Case{"", false}})
        EXPECT_EQ(Variable_IsBuiltInGlobalName(c.name), c.global) << c.name;
}

TEST_F(ResourceObjectTest, ANativeGetterRefusesAReceiverThatIsNoInstance)
{
    g_getterCalls = 0;
    RValue accessor = Object(JS_CreateAccessor(CountingGetter, nullptr));
    RValue out;
    // The receiver is a plain script object, not an instance, so the native getter is skipped (the
    // count stays 0). A TypeError with "NoMessage" is left pending instead.
    JS_CallGetter(JS_NewPlainObject(), &out, &accessor);
    EXPECT_EQ(g_getterCalls, 0);
    EXPECT_EQ(PendingMember("name"), "TypeError");
    EXPECT_EQ(PendingMember("message"), "NoMessage");
}

TEST_F(ResourceObjectTest, AccessorSlotsHoldWrappedEntries)
{
    VXObjectBase* both = JS_CreateAccessor(CountingGetter, nullptr);
    // Slot 0 of an accessor holds the getter and slot 1 the setter. Each slot holds a wrapped
    // function object, not the bare native pointer.
    VXObjectBase* getter = JS_AccessorFunction(both, 0);
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(JS_AccessorFunction(both, 1), nullptr) << "no setter: its slot stays unset";
    RValue length;
    JS_GetPropertyValue(getter, &length, "length");
    EXPECT_EQ(length.val, 0.0);
    RValue entry;
    // The wrapped function keeps its native entry under the internal "[[Call_Cpp_Builtin]]" name
    // as a VALUE_PTR.
    JS_CallGetHook(getter, &entry, "[[Call_Cpp_Builtin]]");
    EXPECT_EQ(Value_Kind(&entry), VALUE_PTR);

    // With both natives null, neither slot gets a wrapper.
    VXObjectBase* none = JS_CreateAccessor(nullptr, nullptr);
    EXPECT_EQ(JS_AccessorFunction(none, 0), nullptr);
    EXPECT_EQ(JS_AccessorFunction(none, 1), nullptr);
}

TEST_F(ResourceObjectTest, ConstructingAWrappedEntryGivesAPlainObject)
{
    // Even with no native entry, the wrapper is built with an m_construct hook. Constructing
    // through it yields an ordinary object whose class is "Object" and whose prototype is the
    // Object prototype.
    CScriptRef* wrapped = JS_WrapCppBuiltin(nullptr, 1);
    ASSERT_NE(wrapped->m_construct, nullptr);
    RValue made;
    wrapped->m_construct(&made, wrapped, nullptr, 0, nullptr);
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    EXPECT_STREQ(made.pObject->m_className, "Object");
    EXPECT_EQ(made.pObject->m_prototype, JS_Prototypes.object);
}

}  // namespace
