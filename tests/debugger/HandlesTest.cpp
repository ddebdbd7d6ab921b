// The handles arrays, instances and script objects are named by: one
// handle per array or instance however often it is shown, each naming only
// what it was made for, none surviving a clear, and a script object's
// naming it only while it lives (its properties read by command 8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/object/Instance.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptObject.h"
#include "tests/script/ScriptTestSupport.h"
#include "vm/VmTestSupport.h"

namespace {

RValue NewArray()
{
    RValue value;
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    value.pArray = RefArray_Create(nullptr);
    return value;
}

RValue ObjectValue(CInstance* instance)
{
    RValue value;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    value.pObject = instance;
    return value;
}

class HandlesTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        Debug_ClearHandles();
    }
    void TearDown() override
    {
        Debug_ClearHandles();
        Value_Release(&a_);
        Value_Release(&b_);
        VmTest::TearDown();
    }

    RValue a_ = NewArray();
    RValue b_ = NewArray();
};

TEST_F(HandlesTest, EachArrayAndInstanceKeepsOneHandle)
{
    CInstance first(0.0f, 0.0f, 100001, -1, false);
    CInstance second(0.0f, 0.0f, 100002, -1, false);
    RValue sharing = a_;  // another value holding a's array

    const uint64_t a = Debug_HandleFor(a_);
    const uint64_t b = Debug_HandleFor(b_);
    const uint64_t one = Debug_HandleFor(ObjectValue(&first));
    const uint64_t two = Debug_HandleFor(ObjectValue(&second));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(one, 3u);
    EXPECT_EQ(two, 4u);
    EXPECT_EQ(Debug_HandleFor(sharing), a);
    EXPECT_EQ(Debug_HandleFor(b_), b);
    EXPECT_EQ(Debug_HandleFor(ObjectValue(&first)), one);

    ASSERT_NE(Debug_ArrayForHandle(a), nullptr);
    EXPECT_EQ(Debug_ArrayForHandle(a)->pArray, a_.pArray);
    EXPECT_EQ(Debug_ArrayForHandle(b)->pArray, b_.pArray);
    EXPECT_EQ(Debug_ArrayForHandle(one), nullptr);
    EXPECT_EQ(Debug_InstanceForHandle(a), nullptr);
    EXPECT_EQ(Debug_ArrayForHandle(0), nullptr);
    EXPECT_EQ(Debug_ArrayForHandle(5), nullptr);
    Value_Release(&sharing);
}

TEST_F(HandlesTest, AClearForgetsEveryHandle)
{
    const uint64_t before = Debug_HandleFor(a_);
    Debug_ClearHandles();
    EXPECT_EQ(Debug_ArrayForHandle(before), nullptr);

    // Handed out again in a new order, each handle names its own array.
    const uint64_t b = Debug_HandleFor(b_);
    const uint64_t a = Debug_HandleFor(a_);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(Debug_ArrayForHandle(b)->pArray, b_.pArray);
    EXPECT_EQ(Debug_ArrayForHandle(a)->pArray, a_.pArray);
}

// The object runtime's names and standard objects, and no handles left
// over.
class ScriptObjectHandleTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        Debug_ClearHandles();
    }
    void TearDown() override
    {
        Debug_ClearHandles();
        ScriptFixture::TearDown();
    }
};

TEST_F(ScriptObjectHandleTest, AScriptObjectIsReadByItsPropertiesWhileItLives)
{
    // hp and the hidden secret of its own; kind, and an hp it hides, from
    // its prototype.
    VXObjectBase* prototype = JS_NewPlainObject();
    VXObjectBase* object = JS_NewPlainObject();
    object->m_prototype = prototype;
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = 7.0;
    JS_AddProperty(object, "hp", &number, PROPERTY_ALL);
    JS_AddProperty(object, "secret", &number, PROPERTY_HIDDEN);
    number.val = 99.0;
    JS_AddProperty(prototype, "hp", &number, PROPERTY_ALL);
    RValue text;
    Value_InitString(&text, "orc");
    JS_AddProperty(prototype, "kind", &text, PROPERTY_ALL);
    Value_Release(&text);
    RValue value;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    value.pObject = object;
    const uint64_t handle = Debug_HandleFor(value);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Debug_HandleFor(value), handle);
    EXPECT_EQ(Debug_ArrayForHandle(handle), nullptr);
    EXPECT_EQ(Debug_InstanceForHandle(handle), nullptr);

    // Command 8 for the object and for a handle never handed out.
    auto read = [](uint64_t asked) {
        DebugWriter request;
        for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 8u, 2u})
            request.U32(word);
        request.U64(asked);
        request.U64(999);
        request.PatchU32(8, uint32_t(request.Position()));
        std::vector<uint8_t> reply;
        Debug_ProcessFrame(request.Bytes().data(), uint32_t(request.Bytes().size()), &reply);
        return reply;
    };
    std::vector<uint8_t> reply = read(handle);
    DebugReader r(reply.data(), reply.size());
    uint32_t word = 0;
    uint64_t echoed = 0;
    std::string name;
    double real = 0;
    ASSERT_TRUE(r.Skip(12) && r.U32(&word) && word == 2u && r.U64(&echoed) && r.U32(&word));
    EXPECT_EQ(echoed, handle);
    EXPECT_EQ(word, 1u);
    ASSERT_TRUE(r.U32(&word));
    ASSERT_EQ(word, 2u);  // hp, then kind: the hidden one and the hidden-by-hp are left out
    ASSERT_TRUE(r.String(&name) && r.U32(&word) && r.F64(&real));
    EXPECT_EQ(name, "hp");
    EXPECT_EQ(real, 7.0);
    std::string kind;
    ASSERT_TRUE(r.String(&name) && r.U32(&word) && r.String(&kind));
    EXPECT_EQ(name, "kind");
    EXPECT_EQ(word, uint32_t(VALUE_STRING));
    EXPECT_EQ(kind, "orc");
    ASSERT_TRUE(r.U64(&echoed) && r.U32(&word));
    EXPECT_EQ(echoed, 999u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(r.Left(), 0u);

    // Once the object is freed its handle names nothing.
    VXObjectBase_Free(object, false);
    VXObjectBase_Free(prototype, false);
    EXPECT_EQ(Debug_ObjectForHandle(handle), nullptr);
    reply = read(handle);
    DebugReader after(reply.data(), reply.size());
    ASSERT_TRUE(after.Skip(12 + 4 + 8) && after.U32(&word));
    EXPECT_EQ(word, 0u);
}

}  // namespace
