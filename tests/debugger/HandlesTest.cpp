// The handles arrays and instances are named by: one handle per array or
// instance however often it is shown, each naming only what it was made
// for, and none surviving a clear.
#include <gtest/gtest.h>

#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/object/Instance.h"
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

}  // namespace
