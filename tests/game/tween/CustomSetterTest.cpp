// The game's own tween setters in a running game: each writes its fixed
// slot on what its target names, as passed.
#include <gtest/gtest.h>

#include "common/CallBuiltin.h"
#include "game/tween/CustomSetters.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "tests/game/tween/TweenGame.h"

namespace {

struct Setter {
    CompiledScriptFn script;
    int32_t slot;
};
// The slots each setter writes, as the game's variable table fixes them.
const Setter kSetters[] = {
    {kwl_Script_h__, 57},
    {kwl_Script_mOffset__, 306},
    {kwl_Script_mJawAngleOffset__, 267},
    {kwl_Script_mMovementOffsetY__, 295},
    {kwl_Script_mCurrentPercentage__, 154},
    {kwl_Script_mDispX__, 167},
    {kwl_Script_mDispY__, 168},
    {kwl_Script_scrollSpeed__, 554},
    {kwl_Script_mT__, 449},
    {kwl_Script_mFadeAmt__, 189},
    {kwl_Script_mLength0__, 277},
    {kwl_Script_mLength1__, 278},
    {kwl_Script_mLength2__, 279},
    {kwl_Script_mOffset0__, 307},
    {kwl_Script_mOffset1__, 308},
    {kwl_Script_mOffset2__, 309},
    {kwl_Script_mRadius__, 356},
    {kwl_Script_mZoomAmt__, 528},
    {kwl_Script_mPosY__, 343},
};

using CustomSetterTest = TweenGameTest;

TEST_F(CustomSetterTest, AnInstanceIdSetsThatInstanceAndTheSetterAnswersZero)
{
    Start();
    RValue result = CallScript(kwl_Script_h__, {Number(0.5), Number(BOX_ID)});
    EXPECT_EQ(result.kind, VALUE_NUMBER);
    EXPECT_EQ(result.val, 0.0);
    RValue h = ReadSlot(BOX_ID, 57);
    EXPECT_EQ(h.kind, VALUE_NUMBER);
    EXPECT_EQ(h.val, 0.5);
    EXPECT_EQ(ReadSlot(BOX_CHILD_ID, 57).kind, VALUE_UNDEFINED);
}

TEST_F(CustomSetterTest, AnObjectIndexSetsEveryLiveInstanceOfTheObjectAndItsChildren)
{
    Start();
    for (size_t i = 0; i < std::size(kSetters); ++i) {
        const double value = double(i) + 1.5;
        CallScript(kSetters[i].script, {Number(value), Number(OBJECT_BOX)});
        for (int32_t id : {BOX_ID, BOX_CHILD_ID}) {
            RValue written = ReadSlot(id, kSetters[i].slot);
            EXPECT_EQ(written.kind, VALUE_NUMBER) << "setter " << i << " on " << id;
            EXPECT_EQ(written.val, value) << "setter " << i << " on " << id;
        }
        EXPECT_EQ(ReadSlot(OTHER_ID, kSetters[i].slot).kind, VALUE_UNDEFINED) << "setter " << i;
    }
    // The group's heading script writes nothing.
    EXPECT_EQ(CallScript(kwl_Script_Custom_Setters, {Number(9), Number(OBJECT_OTHER)}).val, 0.0);
}

TEST_F(CustomSetterTest, AStringStaysAStringAndATargetNamingNothingChangesNothing)
{
    Start();
    CallScript(kwl_Script_mOffset__, {Text("left"), Number(BOX_CHILD_ID)});
    RValue offset = ReadSlot(BOX_CHILD_ID, 306);
    ASSERT_EQ(Value_Kind(&offset), VALUE_STRING);
    EXPECT_STREQ(Value_GetCString(&offset), "left");
    Value_Release(&offset);

    Error_Occurred = false;
    for (double target : {100999.0, -4.0, 77.0})
        CallScript(kwl_Script_mOffset__, {Number(3), Number(target)});
    EXPECT_FALSE(Error_Occurred);
    for (int32_t id : {BOX_ID, OTHER_ID})
        EXPECT_EQ(ReadSlot(id, 306).kind, VALUE_UNDEFINED);
}

// The setters skip instances that are not live.
TEST_F(CustomSetterTest, ADeactivatedInstanceOfTheObjectKeepsItsValue)
{
    Start();
    CallBuiltin("instance_deactivate_object", {Number(BOX_CHILD_ID)});
    CallScript(kwl_Script_mRadius__, {Number(12), Number(OBJECT_BOX)});
    EXPECT_EQ(ReadSlot(BOX_ID, 356).val, 12.0);
    EXPECT_EQ(ReadSlot(BOX_CHILD_ID, 356).kind, VALUE_UNDEFINED);
}

}  // namespace
