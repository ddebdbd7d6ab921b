// Script objects and their properties: redefinition by the attribute
// rules, accessors along the prototype chain, delete, reads that never add
// names, and the order of property iteration.
#include "tests/script/ScriptTestSupport.h"

#include <algorithm>
#include <vector>

#include "runner/script/PropertyIterator.h"

namespace {

using ScriptObjectTest = ScriptFixture;

// The `this` a native accessor body ran with, and the value it was given.
VXObjectBase* g_seenThis = nullptr;
// Holds the setter's first argument, or -1 when it was called with none.
double g_seenValue = 0.0;

// Records the receiver and always answers 7. The tests compare g_seenThis with the object the
// access started on, which may differ from the object that owns the accessor.
void RecordingGetter(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    g_seenThis = self;
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = 7.0;
}

// Records both the receiver and the assigned value, and returns nothing.
void RecordingSetter(RValue*, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    g_seenThis = self;
    g_seenValue = argc > 0 ? args[0].val : -1.0;
}

// Builds an accessor property value from optional natives. The getter is wrapped with length 0 and
// the setter with length 1, and a null native leaves its slot empty. The flags carried on the
// value become the property's attributes once it is defined.
RValue Accessor(ScriptRefNativeFn getter, ScriptRefNativeFn setter, uint32_t flags)
{
    VXObjectBase* get = getter != nullptr ? JS_NewBuiltinFunction(getter, 0) : nullptr;
    VXObjectBase* set = setter != nullptr ? JS_NewBuiltinFunction(setter, 1) : nullptr;
    RValue value;
    value.kind = VALUE_OBJECT;
    value.pObject = JS_NewAccessorObject(get, set);
    value.flags = flags;
    return value;
}

// Lists property names in the order CPropertyIterator yields them. The default mask of 1 leaves
// out hidden names, which a mask of 0 includes (see the last test). m_walkPrototypes must be set
// before the first Next call.
std::vector<std::string> Names(VXObjectBase* object, bool prototypes, uint32_t mask = 1)
{
    CPropertyIterator it(object, mask);
    it.m_walkPrototypes = prototypes;
    std::vector<std::string> names;
    RValue name;
    while (it.Next(&name))
        names.push_back(Value_GetCString(&name));
    Value_Release(&name);
    return names;
}

TEST_F(ScriptObjectTest, RedefinitionFollowsTheAttributeRules)
{
    struct Case {
        const char* what;
        uint32_t before;  // attributes of the existing property
        bool extensible;
        RValue existing;
        RValue wanted;
        int expected;
    };
    // A fixed accessor may be defined again only with its own getter and
    // setter; a configurable one is replaced.
    const RValue fixedAccessor = Accessor(RecordingGetter, nullptr, 0);
    // The copy shares fixedAccessor's getter and setter objects. Only its flags are reset to 0,
    // which is the one redefinition a fixed accessor accepts.
    RValue sameAccessor = fixedAccessor;
    sameAccessor.flags = 0;
    const Case cases[] = {
        {"enumerable may be dropped", PROPERTY_ENUMERABLE, true, Number(1), Number(1), JS_DEFINE_DONE},
        {"configurable may not be added", PROPERTY_ENUMERABLE, true, Number(1),
         [] { RValue v = Number(1); v.flags = PROPERTY_CONFIGURABLE; return v; }(), JS_DEFINE_THROW},
        {"a fixed read-only value keeps its value", PROPERTY_ENUMERABLE, true, Number(1), Number(2), JS_DEFINE_THROW},
        {"undefined counts as absent", 0, true, Kind(VALUE_UNDEFINED), Number(2), JS_DEFINE_DONE},
        {"absent on a fixed object is refused", 0, false, Kind(VALUE_UNDEFINED), Number(2), JS_DEFINE_THROW},
        {"data becomes an accessor when configurable", PROPERTY_CONFIGURABLE, true, Number(1),
         Accessor(RecordingGetter, nullptr, 0), JS_DEFINE_DONE},
        {"a configurable accessor is replaced", PROPERTY_CONFIGURABLE, true, Accessor(RecordingGetter, nullptr, 0),
         Accessor(nullptr, RecordingSetter, 0), JS_DEFINE_DONE},
        {"a fixed accessor refuses another getter", 0, true, fixedAccessor, Accessor(nullptr, RecordingSetter, 0),
         JS_DEFINE_THROW},
        {"a fixed accessor takes its own parts", 0, true, fixedAccessor, sameAccessor, JS_DEFINE_DONE},
    };
    // Each case uses a fresh object, so the cases do not interfere. The existing property is
    // defined first, with the case's attributes. Extensibility is cleared only after that, so the
    // initial define always succeeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VXObjectBase* object = JS_NewPlainObject();
        RValue existing = c.existing;
        existing.flags = c.before;
        ASSERT_EQ(JS_DefineOwnProperty(object, "p", &existing, false), JS_DEFINE_DONE);
        if (!c.extensible)
            object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
        // The same redefinition is tried twice. With throw set, a refusal is JS_DEFINE_THROW;
        // without it, the same refusal comes back as JS_DEFINE_REFUSED, and every other answer is
        // unchanged.
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &c.wanted, true), c.expected);
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &c.wanted, false),
                  c.expected == JS_DEFINE_THROW ? JS_DEFINE_REFUSED : c.expected);
    }
}

TEST_F(ScriptObjectTest, InheritedAccessorsRunWithTheObjectTheAccessBeganWith)
{
    VXObjectBase* prototype = JS_NewPlainObject();
    RValue accessor = Accessor(RecordingGetter, RecordingSetter, PROPERTY_ALL);
    JS_DefineOwnProperty(prototype, "x", &accessor, false);
    VXObjectBase* object = JS_NewPlainObject();
    object->m_prototype = prototype;

    RValue raw;
    // JS_GetProperty returns the stored accessor value itself, found on the prototype.
    // JS_GetPropertyValue instead runs the getter with the original object as this.
    JS_GetProperty(object, &raw, "x");
    EXPECT_TRUE(JS_IsAccessorValue(&raw));
    RValue read;
    JS_GetPropertyValue(object, &read, "x");
    EXPECT_EQ(read.val, 7.0);
    EXPECT_EQ(g_seenThis, object);

    g_seenThis = nullptr;
    RValue five = Number(5);
    // The put finds the inherited setter and runs it on object. JS_CallGetHook reads only object's
    // own slot, so it shows that nothing was stored there.
    EXPECT_TRUE(JS_PutProperty(object, &five, "x", false));
    EXPECT_EQ(g_seenThis, object);
    EXPECT_EQ(g_seenValue, 5.0);
    RValue own;
    JS_CallGetHook(object, &own, "x");
    EXPECT_EQ(Value_Kind(&own), VALUE_UNSET) << "the setter ran; nothing was stored on the object";

    // Without a setter an inherited accessor leaves the answer to the
    // object's extensibility; without a getter it reads undefined.
    RValue getterOnly = Accessor(nullptr, nullptr, PROPERTY_ALL);
    JS_DefineOwnProperty(prototype, "y", &getterOnly, false);
    // With no setter anywhere, JS_CanPut follows the object's extensibility: true while it is
    // extensible, false once OBJECT_FLAG_EXTENSIBLE is cleared.
    EXPECT_TRUE(JS_CanPut(object, "y"));
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(object, "y"));
    RValue y;
    JS_GetPropertyValue(object, &y, "y");
    EXPECT_EQ(Value_Kind(&y), VALUE_UNDEFINED);
    Value_Release(&raw);
    Value_Release(&read);
}

TEST_F(ScriptObjectTest, ReadsAndFailedDeletesNeverAddNames)
{
    VXObjectBase* object = JS_NewPlainObject();
    RValue one = Number(1);
    JS_PutProperty(object, &one, "known", false);
    // Taken after "known" is stored, so the count compared at the end measures only the reads,
    // CanPut calls and deletes of the unseen names.
    const int32_t names = Variable_InstanceNameCount();
    RValue out;
    for (const char* name : {"first unseen", "second unseen", "third unseen"}) {
        JS_GetProperty(object, &out, name);
        EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
        JS_GetPropertyValue(object, &out, name);
        EXPECT_TRUE(JS_CanPut(object, name));
        // The same out value is reused for each call, so each call overwrites the result of the
        // one before.
        JS_DeleteProperty(object, &out, name, false);
        EXPECT_EQ(out.val, 1.0) << "deleting a missing property answers true";
    }
    EXPECT_EQ(Variable_InstanceNameCount(), names);
    EXPECT_EQ(Variable_Slot_Find(object, "first unseen"), -1);
}

TEST_F(ScriptObjectTest, DeleteRefusesFixedPropertiesAndThrowsOnlyWhenStrict)
{
    VXObjectBase* object = JS_NewPlainObject();
    // PROPERTY_ENUMERABLE alone makes this property non-configurable. PROPERTY_ALL makes the other
    // one configurable, so only that one can be deleted.
    RValue fixed = Number(1);
    fixed.flags = PROPERTY_ENUMERABLE;
    JS_DefineOwnProperty(object, "fixed", &fixed, false);
    RValue loose = Number(2);
    loose.flags = PROPERTY_ALL;
    JS_DefineOwnProperty(object, "loose", &loose, false);

    RValue result;
    JS_DeleteProperty(object, &result, "loose", true);
    EXPECT_EQ(result.val, 1.0);
    JS_CallGetHook(object, &result, "loose");
    EXPECT_EQ(Value_Kind(&result), VALUE_UNSET);

    // A non-strict delete of a fixed property answers a VALUE_BOOL false and leaves no pending
    // exception. The strict delete below answers false too, but also leaves a TypeError.
    JS_DeleteProperty(object, &result, "fixed", false);
    EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(Value_Kind(&JS_Exception.pending), VALUE_UNSET);
    JS_DeleteProperty(object, &result, "fixed", true);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(PendingMember("name"), "TypeError");
    EXPECT_EQ(PendingMember("message"), "Trying to delete a non-configurable variable in a strict mode script.");
}

TEST_F(ScriptObjectTest, IterationShowsOwnEnumerableNamesThenUnshadowedInheritedOnes)
{
    VXObjectBase* prototype = JS_NewPlainObject();
    VXObjectBase* object = JS_NewPlainObject();
    object->m_prototype = prototype;
    struct Property {
        VXObjectBase* on;
        const char* name;
        uint32_t flags;
    };
    // "hidden" is set apart only by its flag. "[[Internal]]" has the full bracketed form that
    // iteration skips even with mask 0, while the bare "[[" is listed like any other name. The
    // prototype's "a" is shadowed by object's own "a".
    const Property properties[] = {
        {object, "a", PROPERTY_ALL},      {object, "hidden", PROPERTY_HIDDEN}, {object, "[[Internal]]", PROPERTY_ALL},
        {object, "[[", PROPERTY_ALL},     {prototype, "a", PROPERTY_ALL},     {prototype, "b", PROPERTY_ALL},
    };
    // Each property gets its own number, 1 to 6, so no two properties share a value.
    double distinct = 0.0;
    for (const Property& p : properties) {
        RValue value = Number(++distinct);
        value.flags = p.flags;
        JS_DefineOwnProperty(p.on, p.name, &value, false);
    }
    // Own names come in the variable map's order, the same on every run.
    std::vector<std::string> own = Names(object, false);
    // With prototypes walked, the list is the two own names in their own order, followed by the
    // inherited "b".
    std::vector<std::string> all = Names(object, true);
    ASSERT_EQ(all.size(), 3u) << "the prototype's a is shadowed";
    EXPECT_EQ(all.back(), "b");
    all.pop_back();
    EXPECT_EQ(all, own);
    // The tests sort only after comparing the orders, because the own order comes from the
    // variable map. Sorting then lets the expected lists be written out fixed.
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"[[", "a"}));
    std::vector<std::string> everything = Names(object, false, 0);
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(everything, (std::vector<std::string>{"[[", "a", "hidden"}));
}

}  // namespace
