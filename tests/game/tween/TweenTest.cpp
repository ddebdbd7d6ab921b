// Tweens in a running game: started by `TweenFire`, advanced by the
// shared tweener's begin step, 25 ms a frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/CallBuiltin.h"
#include "game/tween/TweenScripts.h"
#include "game/tween/TweenStore.h"
#include "game/tween/obj_SharedTweener.h"
#include "runner/core/Value.h"
#include "runner/object/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "tests/game/tween/TweenGame.h"

namespace {

using ::testing::ElementsAre;

using TweenTest = TweenGameTest;

// `TweenAddCallback`(tween, event, target, the test's log script, tag, extra...).
void AddLogCallback(int32_t tween, int32_t event, int32_t target, const char* tag, int extra = 0)
{
    std::vector<RValue> args = {Number(tween), Number(event), Number(target), Number(SCRIPT_TEST_LOG), Text(tag)};
    for (int i = 0; i < extra; ++i)
        args.push_back(Number(i));
    RValue result = TweenGameTest::CallScript(kwl_Script_TweenAddCallback, args);
    Value_Release(&result);
}

TEST_F(TweenTest, ATweenFollowsItsCurveStepByStepAndEndsExactlyOnItsDestination)
{
    Start();
    EXPECT_EQ(TweenStore_Count(), 0);
    // y from 0 to 100 in 0.1 s, straight; h from 0 to 2 on the out-back
    // curve, through the game's own setter.
    EXPECT_EQ(Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100), 1);
    EXPECT_EQ(Fire(BOX_CHILD_ID, SCRIPT_H_SETTER, SCRIPT_EASE_OUT_BACK, 0, 0, 0.1, 0, 2), 2);
    EXPECT_EQ(ReadY(BOX_ID), 0.0);  // the start value is set inside the call
    EXPECT_EQ(ReadSlot(BOX_CHILD_ID, 57).val, 0.0);
    const double expected[] = {25, 50, 75};
    for (double y : expected) {
        Frame();
        EXPECT_NEAR(ReadY(BOX_ID), y, 1e-4);
        if (y == 50) {  // half way on the out-back curve: past the end already
            EXPECT_NEAR(ReadSlot(BOX_CHILD_ID, 57).val, 2 * 1.0876975, 1e-9);
        }
    }
    EXPECT_EQ(TweenStore_Count(), 2);
    Frame();
    EXPECT_EQ(ReadY(BOX_ID), 100.0);
    EXPECT_EQ(ReadSlot(BOX_CHILD_ID, 57).val, 2.0);
    EXPECT_EQ(TweenStore_Count(), 0);
    EXPECT_EQ(ReadY(OTHER_ID), 60.0);
}

TEST_F(TweenTest, ADelayedTweenKeepsTheValueThenRaisesItsEventsInOrder)
{
    Start();
    const int32_t tween = Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0.05, 0.05, 100, 200);
    EXPECT_EQ(tween, 1);  // every run counts its tweens from 1
    AddLogCallback(tween, TWEEN_EVENT_FINISH, BOX_ID, "finish", 14);
    AddLogCallback(tween, TWEEN_EVENT_PLAY, BOX_ID, "play");
    AddLogCallback(tween, TWEEN_EVENT_DELAY_FINISH, BOX_CHILD_ID, "delay");
    AddLogCallback(tween, TWEEN_EVENT_PLAY, BOX_CHILD_ID, "play again");
    EXPECT_EQ(ReadY(BOX_ID), 20.0);
    Frame();
    EXPECT_EQ(ReadY(BOX_ID), 20.0);
    EXPECT_TRUE(TweenGame_Log.empty());
    Frame();  // the delay runs out: the start value, nothing more
    EXPECT_THAT(TweenGame_Log, ElementsAre("delay self=100002 y=40 args=1", "play self=100001 y=100 args=1",
                                           "play again self=100002 y=40 args=1"));
    EXPECT_EQ(ReadY(BOX_ID), 100.0);
    Frame();
    EXPECT_NEAR(ReadY(BOX_ID), 150.0, 1e-4);
    Frame();
    EXPECT_EQ(ReadY(BOX_ID), 200.0);
    // The finish callback kept 13 of its 15 arguments.
    ASSERT_EQ(TweenGame_Log.size(), 4u);
    EXPECT_EQ(TweenGame_Log[3], "finish self=100001 y=200 args=13");
}

TEST_F(TweenTest, ABouncingTweenGoesToItsDestinationAndBackAndFinishesOnce)
{
    Start();
    const int32_t tween = Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 1, 0, 0.05, 0, 100);
    AddLogCallback(tween, TWEEN_EVENT_FINISH, BOX_ID, "finish");
    const double expected[] = {50, 100, 50, 0};
    for (double y : expected) {
        Frame();
        EXPECT_NEAR(ReadY(BOX_ID), y, 1e-4);
    }
    Frames(2);
    EXPECT_EQ(ReadY(BOX_ID), 0.0);
    EXPECT_THAT(TweenGame_Log, ElementsAre("finish self=100001 y=0 args=1"));
}

TEST_F(TweenTest, ADestroyedTargetDropsItsTweensAndADeactivatedOneWaits)
{
    Start();
    const int32_t dropped = Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.05, 0, 100);
    AddLogCallback(dropped, TWEEN_EVENT_FINISH, OTHER_ID, "finish");
    Fire(BOX_CHILD_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100);
    Command_InstanceDestroy(Instance_FindById(BOX_ID));
    Frame();
    EXPECT_EQ(TweenStore_Count(), 1);
    CallBuiltin("instance_deactivate_object", {Number(BOX_CHILD_ID)});
    Frames(6);
    EXPECT_NEAR(ReadY(BOX_CHILD_ID), 25.0, 1e-4);
    CallBuiltin("instance_activate_object", {Number(BOX_CHILD_ID)});
    Frame();
    EXPECT_NEAR(ReadY(BOX_CHILD_ID), 50.0, 1e-4);
    EXPECT_TRUE(TweenGame_Log.empty());
}

TEST_F(TweenTest, AFinishCallbackWhoseTargetIsGoneIsDroppedAndABadTweenIdOrScriptDoesNothing)
{
    Start();
    const int32_t tween = Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.025, 0, 100);
    AddLogCallback(tween, TWEEN_EVENT_FINISH, OTHER_ID, "gone");
    AddLogCallback(tween, TWEEN_EVENT_FINISH, BOX_ID, "here");
    AddLogCallback(tween + 7, TWEEN_EVENT_FINISH, BOX_ID, "never");
    // A callback naming no script runs nothing (and keeps no text alive).
    RValue none = CallScript(kwl_Script_TweenAddCallback,
                             {Number(tween), Number(TWEEN_EVENT_FINISH), Number(BOX_ID), Number(599), Text("x")});
    Value_Release(&none);
    Command_InstanceDestroy(Instance_FindById(OTHER_ID));
    Frames(2);
    EXPECT_THAT(TweenGame_Log, ElementsAre("here self=100001 y=100 args=1"));
}

TEST_F(TweenTest, TheFirstTweenMakesOnePersistentSharedTweener)
{
    Start();
    EXPECT_EQ(Command_InstanceNumber(OBJ_SHARED_TWEENER), 0);
    Fire(BOX_ID, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 1, 0, 100);
    Fire(BOX_ID, SCRIPT_IMAGE_XSCALE_SETTER, SCRIPT_EASE_OUT_QUAD, 0, 0, 1, 0, 1);
    EXPECT_EQ(Command_InstanceNumber(OBJ_SHARED_TWEENER), 1);
    CInstanceIterator it;
    it.Begin(OBJ_SHARED_TWEENER, nullptr, nullptr, false);
    ASSERT_NE(it.Current(), nullptr);
    EXPECT_NE(it.Current()->flags & INSTANCE_PERSISTENT, 0u);
}

}  // namespace
