// Tweens in a running game: started by `TweenFire` (script 30), advanced
// by the shared tweener's begin step, 25 ms a frame; callbacks attached by
// `TweenAddCallback` (script 73) are the game's own setters here, whose
// writes show when they ran.
#include <gtest/gtest.h>

#include "common/CallBuiltin.h"
#include "game/GameAssets.h"
#include "game/tween/TweenStore.h"
#include "game/tween/obj_SharedTweener.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/net/ExtensionPackage.h"
#include "runner/net/Extensions.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "tests/game/tween/TweenGame.h"

namespace {

using TweenTest = TweenGameTest;

// The out-back curve half way (the npm package's value).
constexpr double kOutBackHalfWay = 1.0876975;

TEST_F(TweenTest, ATweenFollowsItsCurveStepByStepAndEndsExactlyOnItsDestination)
{
    Start();
    EXPECT_EQ(TweenStore_Count(), 0);
    // y from 0 to 100 in 0.1 s, straight (scripts 176 and 142); h from 0
    // to 2 on the out-back curve, through the game's own setter.
    EXPECT_EQ(Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100), 1);
    EXPECT_EQ(Fire(BoxChildId, SCRIPT_H_SETTER, SCRIPT_EASE_OUT_BACK, 0, 0, 0.1, 0, 2), 2);
    EXPECT_EQ(ReadY(BoxId), 0.0);  // the start value is set inside the call
    EXPECT_EQ(ReadSlot(BoxChildId, SLOT_H).val, 0.0);
    for (double y : {25.0, 50.0, 75.0}) {
        Frame();
        EXPECT_NEAR(ReadY(BoxId), y, 1e-4);
        if (y == 50.0) {  // half way on the out-back curve: past the end already
            EXPECT_NEAR(ReadSlot(BoxChildId, SLOT_H).val, 2 * kOutBackHalfWay, 1e-9);
        }
    }
    EXPECT_EQ(TweenStore_Count(), 2);
    Frame();
    EXPECT_EQ(ReadY(BoxId), 100.0);
    EXPECT_EQ(ReadSlot(BoxChildId, SLOT_H).val, 2.0);
    EXPECT_EQ(TweenStore_Count(), 0);
    EXPECT_EQ(ReadY(OtherId), 60.0);
}

TEST_F(TweenTest, ADelayedTweenKeepsTheValueThenRaisesItsEventsInOrder)
{
    Start();
    const int32_t tween = Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0.05, 0.05, 100, 200);
    EXPECT_EQ(tween, 1);  // every run counts its tweens from 1
    // Delay over: runs before the start value is set, which overwrites it.
    AddCallback(tween, TWEEN_EVENT_DELAY_FINISH, BoxId, SCRIPT_Y_SETTER, {Number(-1), Number(BoxId)});
    AddCallback(tween, TWEEN_EVENT_DELAY_FINISH, BoxId, SCRIPT_X_SETTER, {Number(5), Number(BoxId)});
    // Play: runs after the start value is set.
    const int32_t other = Fire(BoxChildId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0.05, 0.05, 100, 200);
    AddCallback(other, TWEEN_EVENT_PLAY, BoxChildId, SCRIPT_Y_SETTER, {Number(-2), Number(BoxChildId)});
    // Finish: after the final value, in the order added; 13 of the 15
    // arguments are kept and the setter reads its first two.
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, SCRIPT_M_OFFSET0_SETTER, {Number(1), Number(BoxId)});
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, SCRIPT_M_OFFSET0_SETTER, {Number(2), Number(BoxId)});
    std::vector<RValue> many = {Number(-3), Number(BoxId)};
    for (int i = 0; i < 13; ++i)
        many.push_back(Text("extra"));
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, SCRIPT_Y_SETTER, many);

    EXPECT_EQ(ReadY(BoxId), 20.0);
    Frame();
    EXPECT_EQ(ReadY(BoxId), 20.0);
    EXPECT_EQ(ReadX(BoxId), 10.0);
    Frame();  // the delay runs out: the start value, nothing more
    EXPECT_EQ(ReadX(BoxId), 5.0);
    EXPECT_EQ(ReadY(BoxId), 100.0);
    EXPECT_EQ(ReadY(BoxChildId), -2.0);
    Frame();
    EXPECT_NEAR(ReadY(BoxId), 150.0, 1e-4);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET0).kind, VALUE_UNDEFINED);
    Frame();
    EXPECT_EQ(ReadY(BoxId), -3.0);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET0).val, 2.0);
    EXPECT_EQ(TweenStore_Count(), 0);
}

TEST_F(TweenTest, ABouncingTweenGoesToItsDestinationAndBackAndFinishesOnce)
{
    Start();
    const int32_t tween = Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 1, 0, 0.05, 0, 100);
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, SCRIPT_M_OFFSET0_SETTER, {Number(1), Number(BoxId)});
    for (double y : {50.0, 100.0, 50.0}) {
        Frame();
        EXPECT_NEAR(ReadY(BoxId), y, 1e-4);
        EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET0).kind, VALUE_UNDEFINED);
    }
    Frame();
    EXPECT_EQ(ReadY(BoxId), 0.0);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET0).val, 1.0);
    EXPECT_EQ(TweenStore_Count(), 0);
}

TEST_F(TweenTest, ADestroyedTargetDropsItsTweensAndADeactivatedOneWaits)
{
    Start();
    const int32_t dropped = Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.05, 0, 100);
    AddCallback(dropped, TWEEN_EVENT_FINISH, OtherId, SCRIPT_M_OFFSET0_SETTER, {Number(1), Number(OtherId)});
    Fire(BoxChildId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100);
    Command_InstanceDestroy(Instance_FindById(BoxId));
    Frame();
    EXPECT_EQ(TweenStore_Count(), 1);
    CallBuiltin("instance_deactivate_object", {Number(BoxChildId)});
    Frames(6);
    EXPECT_NEAR(ReadY(BoxChildId), 25.0, 1e-4);
    CallBuiltin("instance_activate_object", {Number(BoxChildId)});
    Frame();
    EXPECT_NEAR(ReadY(BoxChildId), 50.0, 1e-4);
    EXPECT_EQ(ReadSlot(OtherId, SLOT_M_OFFSET0).kind, VALUE_UNDEFINED);
}

TEST_F(TweenTest, EndingATargetsTweensStopsThemWhereTheyStandAndLeavesOthersRunning)
{
    Start();
    const int32_t ended = Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100);
    AddCallback(ended, TWEEN_EVENT_FINISH, OtherId, SCRIPT_M_OFFSET0_SETTER, {Number(1), Number(OtherId)});
    Fire(BoxId, SCRIPT_M_OFFSET1_SETTER, SCRIPT_EASE_LINEAR, 0, 0.05, 0.1, 0, 100);  // still waiting
    Fire(OtherId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.1, 0, 100);
    Frame();
    CallBuiltin("instance_deactivate_object", {Number(BoxId)});
    EXPECT_EQ(TweenStore_EndTarget(BoxId), 2);
    CallBuiltin("instance_activate_object", {Number(BoxId)});
    Frames(6);
    EXPECT_NEAR(ReadY(BoxId), 25.0, 1e-4);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET1).kind, VALUE_UNDEFINED);
    EXPECT_EQ(ReadSlot(OtherId, SLOT_M_OFFSET0).kind, VALUE_UNDEFINED) << "no finish callback";
    EXPECT_EQ(ReadY(OtherId), 100.0);
    EXPECT_EQ(TweenStore_EndTarget(BoxId), 0);
}

TEST_F(TweenTest, ACallbackWhoseTargetIsGoneIsDroppedAndABadTweenIdOrScriptDoesNothing)
{
    Start();
    const int32_t tween = Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 0.025, 0, 100);
    AddCallback(tween, TWEEN_EVENT_FINISH, OtherId, SCRIPT_M_OFFSET0_SETTER, {Number(9), Number(BoxId)});
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, SCRIPT_M_OFFSET1_SETTER, {Number(4), Number(BoxId)});
    AddCallback(tween + 7, TWEEN_EVENT_FINISH, BoxId, SCRIPT_M_OFFSET2_SETTER, {Number(5), Number(BoxId)});
    // No script has that index: nothing runs, and no text is kept alive.
    AddCallback(tween, TWEEN_EVENT_FINISH, BoxId, 9999, {Text("x")});
    Command_InstanceDestroy(Instance_FindById(OtherId));
    Frames(2);
    EXPECT_EQ(ReadY(BoxId), 100.0);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET0).kind, VALUE_UNDEFINED);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET1).val, 4.0);
    EXPECT_EQ(ReadSlot(BoxId, SLOT_M_OFFSET2).kind, VALUE_UNDEFINED);
}

TEST_F(TweenTest, TheFirstTweenMakesOnePersistentSharedTweener)
{
    Start();
    EXPECT_EQ(Command_InstanceNumber(obj::obj_SharedTweener), 0);
    Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 0, 1, 0, 100);
    Fire(BoxId, SCRIPT_IMAGE_XSCALE_SETTER, SCRIPT_EASE_OUT_QUAD, 0, 0, 1, 0, 1);
    EXPECT_EQ(Command_InstanceNumber(obj::obj_SharedTweener), 1);
    CInstanceIterator it;
    it.Begin(obj::obj_SharedTweener, nullptr, nullptr, false);
    ASSERT_NE(it.Current(), nullptr);
    EXPECT_NE(it.Current()->flags & INSTANCE_PERSISTENT, 0u);
}

// The tween extension's start hook runs before the first room: tweens left
// from before are gone and ids start again at 1; its end hook runs when the
// game ends and drops the run's tweens.
TEST_F(TweenTest, TheExtensionsHooksClearTheTweensWhenTheGameStartsAndEnds)
{
    for (int i = 0; i < 3; ++i)
        TweenStore_Fire(TweenDefinition{.target = -4, .property = SCRIPT_H_SETTER, .ease = SCRIPT_EASE_LINEAR,
                                        .mode = 0, .seconds = true, .delay = 60, .duration = 1, .start = 0,
                                        .destination = 1});
    ASSERT_EQ(TweenStore_Count(), 3);
    Start();
    EXPECT_EQ(TweenStore_Count(), 0);
    EXPECT_EQ(Fire(BoxId, SCRIPT_Y_SETTER, SCRIPT_EASE_LINEAR, 0, 5, 1, 0, 100), 1);
    StopGame();
    EXPECT_EQ(TweenStore_Count(), 0);
}

// The built game file carries the extension record whose hooks are the two
// extension scripts after the numbered ones, and its start-up runs the start
// hook: tweens kept from before are gone.
TEST_F(TweenTest, TheGameFileRunsTheExtensionScriptsAsItsHooks)
{
    TweenStore_Fire(TweenDefinition{.target = -4, .property = SCRIPT_H_SETTER, .ease = SCRIPT_EASE_LINEAR,
                                    .mode = 0, .seconds = true, .delay = 60, .duration = 1, .start = 0,
                                    .destination = 1});
    ASSERT_EQ(TweenStore_Count(), 1);
    StartGame();
    EXPECT_EQ(TweenStore_Count(), 0);
    ASSERT_EQ(Extension_PackageCount(), 1);
    const CExtensionFile* file = Extension_Package(0)->File(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->initName, "TKLN_Ext_Init");
    EXPECT_EQ(file->finalName, "TKLN_Ext_Final");
    EXPECT_EQ(Script_Find("TKLN_Ext_Init"), 544);
    EXPECT_EQ(Script_Find("TKLN_Ext_Final"), 545);
}

}  // namespace
