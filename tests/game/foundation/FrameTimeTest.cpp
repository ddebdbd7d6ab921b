// Frame time and delayed actions in a running game: the begin step of
// `o_DtUpdater` sets `dt2` and `dt` before the delay objects count them.
#include <gtest/gtest.h>

#include <vector>

#include "game/foundation/DelayedAction.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "tests/game/foundation/FoundationGame.h"

namespace foundation_test {
namespace {

class FrameTimeTest : public FoundationGame {};

TEST_F(FrameTimeTest, StepTimeBecomesCappedSecondsScaledByTheModifier)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    struct Case {
        int64_t microseconds;
        double modifier, dt2, dt;
    };
    // dt2 is the step time in seconds, capped at 0.025 and never below 0; dt is dt2 times
    // dtModifier. For example, 20000 µs with modifier 0.5 gives dt2 0.02 and dt 0.01.
    const Case cases[] = {
        {40000, 1, 0.025, 0.025},        // a long step is cut to 25 ms
        {16667, 1, 0.016667, 0.016667},
        {20000, 0.5, 0.02, 0.01},
        {25001, 1, 0.025, 0.025},        // within the comparison margin above the cap: still cut
        {-5000, 1, 0, 0},                // a clock that went back gives no negative time
    };
    // All cases share one run, and each step overwrites dt2 and dt, so each case depends only on
    // its own modifier and step.
    for (const Case& c : cases) {
        SetGlobal("dtModifier", c.modifier);
        Step(c.microseconds);
        EXPECT_DOUBLE_EQ(Global("dt2"), c.dt2) << c.microseconds;
        EXPECT_DOUBLE_EQ(Global("dt"), c.dt) << c.microseconds;
    }
}

TEST_F(FrameTimeTest, PauseStopsDtButNotDt2AndRoomStartResetsTheModifier)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    EXPECT_EQ(Global("pause"), 0);
    EXPECT_EQ(Global("dtModifier"), 1);
    SetGlobal("pause", 1);
    Step(20000);
    EXPECT_EQ(Global("dt"), 0);
    EXPECT_DOUBLE_EQ(Global("dt2"), 0.02);
    SetGlobal("dtModifier", 0.5);
    // Runs o_DtUpdater's event (7, 4) directly, as both self and other, and expects dtModifier
    // back at 1.
    PerformEventInstance(First(kDtUpdater), First(kDtUpdater), 7, 4);
    EXPECT_EQ(Global("dtModifier"), 1);
}

TEST_F(FrameTimeTest, AnIdleStopTimePlayerStopsTimeUnlessInvulnerableOrScrollingIsPaused)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    // The player stays in the room across all four steps; each block undoes the previous block's
    // change, so exactly one condition lets time run at a time.
    CInstance* player = Create(kPlayer);
    SetReal(player, "mStopsTime", 1);
    SetReal(player, "mState", 0);
    SetReal(player, "mInvulnerable", 0);
    Step(20000);
    EXPECT_EQ(Global("dt"), 0);

    SetReal(player, "mInvulnerable", 1);
    Step(20000);
    EXPECT_DOUBLE_EQ(Global("dt"), 0.02);

    SetReal(player, "mInvulnerable", 0);
    SetReal(player, "mState", 1);
    Step(20000);
    EXPECT_DOUBLE_EQ(Global("dt"), 0.02);

    SetReal(player, "mState", 0);
    CInstance* logic = Create(kGameLogic);
    SetReal(logic, "pauseScrolling", 1);
    Step(20000);
    EXPECT_DOUBLE_EQ(Global("dt"), 0.02);
}

// A delayed creation, as the game asks for one.
void MakeDelayed(CInstance* self, double x, double y, double object, double delay)
{
    RValue args[] = {Number(x), Number(y), Number(object), Number(delay)};
    RValue* pointers[] = {&args[0], &args[1], &args[2], &args[3]};
    RValue result;
    result.kind = VALUE_UNDEFINED;
    kwl_Script_instance_create_delayed(self, self, result, 4, pointers);
    Value_Release(&result);
}

// At 25 ms a step, nine steps add up to 0.225 s, still short of 0.25; the tenth reaches 0.25, so
// the instance appears and the delay object is gone.
TEST_F(FrameTimeTest, ADelayedInstanceAppearsInTheTenthStepOfAQuarterSecond)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    MakeDelayed(Self(), 30, 40, kGlobalVars, 0.25);
    CInstance* delay = First(kDelayObj);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(Real(delay, "mOnFinishCallback"), kInstanceCreate);
    for (int step = 1; step <= 9; ++step) {
        Step(25000);
        ASSERT_EQ(First(kGlobalVars), nullptr) << "step " << step;
    }
    Step(25000);
    CInstance* made = First(kGlobalVars);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 30);
    EXPECT_EQ(made->y, 40);
    EXPECT_EQ(First(kDelayObj), nullptr) << "the delay object removed itself";
}

TEST_F(FrameTimeTest, APausedGameHoldsEveryDelay)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    MakeDelayed(Self(), 0, 0, kGlobalVars, 0.05);
    SetGlobal("pause", 1);
    // Twenty steps are 0.5 s of step time, ten times the 0.05 s delay, yet mElapsed stays 0: the
    // delay counts dt, which the pause holds at 0, not dt2.
    for (int step = 0; step < 20; ++step)
        Step(25000);
    EXPECT_EQ(First(kGlobalVars), nullptr);
    EXPECT_EQ(Real(First(kDelayObj), "mElapsed"), 0);
}

TEST_F(FrameTimeTest, ADelayedSoundHoldsPlayAudioWithItsFourArguments)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    RValue args[] = {Number(12), Number(5), Number(1), Number(1.5), Number(0.02)};
    RValue* pointers[] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
    RValue result;
    result.kind = VALUE_UNDEFINED;
    // The first four arguments become mParams and the fifth, 0.02, becomes mDuration. After one 10
    // ms step only 0.01 has passed; the second step reaches 0.02 and the delay object removes
    // itself.
    kwl_Script_play_audio_delayed(Self(), Self(), result, 5, pointers);
    CInstance* delay = First(kDelayObj);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(Real(delay, "mOnFinishCallback"), kPlayAudio);
    EXPECT_EQ(Real(delay, "mDuration"), 0.02);
    std::vector<double> params;
    for (int i = 0; i < 4; ++i) {
        RValue v;
        Variable_GetInstanceValue(delay, Variable_FindOrAddName("mParams"), i, &v);
        params.push_back(Value_ToReal(&v));
        Value_Release(&v);
    }
    EXPECT_EQ(params, (std::vector<double>{12, 5, 1, 1.5}));
    Step(10000);
    EXPECT_NE(First(kDelayObj), nullptr);
    Step(10000);
    EXPECT_EQ(First(kDelayObj), nullptr);
}

TEST_F(FrameTimeTest, OnlyThreeOrFourParametersRunTheCallback)
{
    ASSERT_TRUE(Start(InRoom({kDtUpdater})));
    // Two parameters, five, a number instead of an array, no callback; then
    // three, which runs `instance_create` of o_GlobalVars.
    const int counts[] = {2, 5, -1, 0, 3};
    for (int count : counts) {
        CInstance* delay = Create(kDelayObj);
        SetReal(delay, "mDuration", 0.01);
        SetReal(delay, "mOnFinishCallback", count == 0 ? -4 : kInstanceCreate);
        // Index 2 holds kGlobalVars, so three parameters call instance_create(0, 0, kGlobalVars).
        // The count-3 case comes last, so no earlier case can find an instance it made.
        const double params[] = {0, 0, kGlobalVars, 0, 0};
        for (int i = 0; i < count; ++i) {
            RValue v = Number(params[i]);
            Variable_SetInstanceValue(delay, Variable_FindOrAddName("mParams"), i, &v);
        }
        Step(10000);
        // Every delay lasts 0.01 s, so each one ends in its single 10 ms step whether its callback
        // ran or not.
        EXPECT_EQ(First(kDelayObj), nullptr) << count;
        EXPECT_EQ(First(kGlobalVars) != nullptr, count == 3) << count;
    }
}

}  // namespace
}  // namespace foundation_test
