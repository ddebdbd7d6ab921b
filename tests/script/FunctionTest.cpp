// Function objects: native accessors check their receiver, script-less
// functions construct plain objects, and live for-in iterations keep the
// objects they walk.
#include "tests/script/ScriptTestSupport.h"

#include "runner/object/Instance.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptErrors.h"

namespace {

using FunctionTest = ScriptFixture;

// Counts calls into CountingGetter. The test zeroes it before reading, so a count of 0 shows the
// native getter never ran.
int g_nativeReads = 0;

// Has the shape of a native variable getter. It ignores the instance and the index and writes the
// number 3.0 into out, so a successful call can be told apart from an out that was never touched.
bool CountingGetter(CInstance*, int32_t, RValue* out)
{
    ++g_nativeReads;
    out->kind = VALUE_NUMBER;
    out->val = 3.0;
    return true;
}

// An accessor whose getter is a native variable getter, as the engine's
// built-in variables appear on instances.
RValue NativeAccessor()
{
    // The getter function holds the C++ getter's address as a pointer-kind "[[Call_Cpp_Builtin]]"
    // property. The test expects JS_CallGetter to go through it.
    CScriptRef* getter = JS_NewBuiltinFunction(nullptr, 0);
    RValue pointer;
    pointer.kind = VALUE_PTR;
    pointer.ptr = reinterpret_cast<void*>(&CountingGetter);
    JS_AddProperty(getter, "[[Call_Cpp_Builtin]]", &pointer, 0);
    RValue accessor;
    accessor.kind = VALUE_OBJECT;
    accessor.pObject = JS_NewAccessorObject(getter, nullptr);
    return accessor;
}

TEST_F(FunctionTest, NativeAccessorsRefuseAReceiverThatIsNoInstance)
{
    const RValue accessor = NativeAccessor();
    g_nativeReads = 0;
    RValue out;
    // A plain object is not a CInstance. The getter must not run, and a TypeError must be left
    // pending.
    JS_CallGetter(JS_NewPlainObject(), &out, &accessor);
    EXPECT_EQ(g_nativeReads, 0);
    EXPECT_EQ(PendingMember("name"), "TypeError");

    // Clearing the exception first means the VALUE_UNSET check below reflects only the call on the
    // real instance.
    JS_ClearException();
    auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
    JS_CallGetter(instance, &out, &accessor);
    EXPECT_EQ(g_nativeReads, 1);
    EXPECT_EQ(out.val, 3.0);
    EXPECT_EQ(Value_Kind(&JS_Exception.pending), VALUE_UNSET);
    // The instance was made with new, so it is dropped from the collector with GC_ForgetObject
    // before the manual delete.
    GC_ForgetObject(instance);
    delete instance;
}

TEST_F(FunctionTest, ConstructionGivesTheFunctionsPrototypeOrNone)
{
    CScriptRef* function = JS_NewBuiltinFunction(nullptr, 0, JS_Construct);
    VXObjectBase* prototype = JS_NewPlainObject();
    // Reserved slot 0 holds the object that JS_Construct gives as m_prototype to what it builds.
    JS_SetReservedSlot(function, 0, prototype, PROPERTY_HIDDEN);
    RValue made;
    JS_Construct(&made, function, nullptr, 0, nullptr);
    EXPECT_EQ(made.pObject->m_prototype, prototype);
    RValue instance = made;
    // JS_HasInstance answers with an int. It gives 1 for the constructed object, 0 for a number,
    // and 2 below for a function with no prototype slot.
    EXPECT_EQ(JS_HasInstance(function, &instance), 1);
    RValue number = Number(1);
    EXPECT_EQ(JS_HasInstance(function, &number), 0);

    CScriptRef* bare = JS_NewBuiltinFunction(nullptr, 0, JS_Construct);
    JS_Construct(&made, bare, nullptr, 0, nullptr);
    EXPECT_EQ(made.pObject->m_prototype, nullptr) << "no prototype object: no prototype at all";
    EXPECT_EQ(JS_HasInstance(bare, &made), 2);
}

TEST_F(FunctionTest, ALiveForInIterationKeepsItsObject)
{
    GC_SetGenerational(true);
    VXObjectBase* walked = JS_NewPlainObject();
    CPropertyIterator* iteration = ForIn_Begin(walked);
    // While the iteration is open, the full collection must not report walked as collected. After
    // ForIn_End leaves no live iterations, the same call must report it.
    EXPECT_FALSE(GC_FullCollect(walked));
    ForIn_End(iteration);
    EXPECT_EQ(ForIn_LiveCount(), 0);
    EXPECT_TRUE(GC_FullCollect(walked));
    // Generational mode is switched back off so that later tests start in the default mode.
    GC_SetGenerational(false);
}

}  // namespace
