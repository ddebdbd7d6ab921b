// The select screen's touch buttons on the built game, placed by the rooms'
// layouts: the go button's sound and target by room, one transition however
// long it is held, nothing while the options panel is open or it is off;
// the arrows draw a new click pitch for every step of a press, up to 0.95
// for the right one and 0.92 for the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/player/SelectScreenGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)
GAME_BUILTIN_VARIABLE(image_angle)

namespace player_test {
namespace {

// All setup comes from SelectScreenGame: the game is at fixed steps, and each Step sets dt and dt2
// itself.
class SelectButtonsTest : public SelectScreenGame {};

TEST_F(SelectButtonsTest, TheGoButtonLeadsOnOnceFromEachOfItsRooms)
{
    // Each row gives a room, the sound its go button is set to play, and the room its transition
    // must aim at.
    const struct {
        int room;
        int sound;
        int target;
    } cases[] = {
        {rm::charselect, snd::snd_35, rm::levelselect},
        {rm::tutorial, snd::snd_31, rm::instructions},
        {rm::wrappingtutorial, snd::snd_31, rm::instructions},
    };
    // Each case enters its room again with GoTo, so the button and transition of the case before
    // are gone.
    for (const auto& c : cases) {
        GoTo(c.room);
        CInstance* go = First(obj::o_GoButton);
        ASSERT_NE(go, nullptr) << c.room;
        EXPECT_EQ(Real(go, gv::mAudioType), c.sound) << c.room;
        EXPECT_EQ(Real(go, gv::mIdleSprite), spr::spr_074);
        EXPECT_EQ(Real(go, gv::mDownSprite), spr::spr_075);
        // Five steps without a press must make no transition, so the button does not fire on its
        // own.
        Steps(5);
        EXPECT_EQ(Count(obj::o_TransitionOut), 0);
        Hold(go);
        Steps(5);
        // Held for five steps, the button still makes exactly one o_TransitionOut and not one per
        // step.
        ASSERT_EQ(Count(obj::o_TransitionOut), 1) << c.room;
        EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), c.target) << c.room;
        // The release and one more step let the button-up be read before the next room is entered
        // with the pointer still down.
        LetGo();
        Step();
    }
}

TEST_F(SelectButtonsTest, TheGoButtonBobsAndRocksOnGameTime)
{
    GoTo(rm::charselect);
    CInstance* go = First(obj::o_GoButton);
    Steps(6);
    const double t = Real(go, gv::mElapsed);
    EXPECT_GT(t, 0.09);
    EXPECT_EQ(Real(go, bv::ystart), 284);
    // After 6 steps of 1/60 s, t is just over 0.09. The expected y is ystart + 3 sin(10t) and the
    // expected angle is 3 sin(8t), so the bob and the rocking run at different rates.
    EXPECT_NEAR(Real(go, bv::y), 284 + 3 * std::sin(10 * t), 1e-4);
    EXPECT_NEAR(Real(go, bv::image_angle), 3 * std::sin(8 * t), 1e-4);
    // Real time passes but dt is 0, so mElapsed must stay where it was; it follows game time only.
    for (int i = 0; i < 10; ++i)
        Step(1.0 / 60, 0);
    EXPECT_EQ(Real(go, gv::mElapsed), t) << "stands still while paused";
    Step();
    EXPECT_DOUBLE_EQ(Real(go, gv::mElapsed), t + 1.0 / 60);
}

TEST_F(SelectButtonsTest, NothingIsPressedWhileTheOptionsPanelIsOpenOrTheButtonIsOff)
{
    const struct {
        bool panel;
        bool active;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        GoTo(rm::charselect);
        CInstance* go = First(obj::o_GoButton);
        if (c.panel)
            Create(obj::o_OptionPanel);
        game::Set(go, gv::mActive, c.active);
        Hold(go);
        Steps(5);
        EXPECT_EQ(Count(obj::o_TransitionOut), 0);
        // In both cases mElapsed stays at 0 and no transition is made.
        EXPECT_EQ(Real(go, gv::mElapsed), 0);
        LetGo();
        Step();
    }
}

TEST_F(SelectButtonsTest, EachStepOfAPressOnAnArrowDrawsANewPitch)
{
    const struct {
        int object;
        double highest;
    } cases[] = {{obj::o_RightButton, 0.95}, {obj::o_LeftButton, 0.92}};
    // A fixed seed makes the sequence of pitches the same on every run.
    game::Call(bi::random_set_seed, nullptr, nullptr, {40});
    for (const auto& c : cases) {
        GoTo(rm::charselect);
        CInstance* arrow = First(c.object);
        ASSERT_NE(arrow, nullptr);
        const double first = Real(arrow, gv::mPitch);
        EXPECT_GE(first, 0.8);
        // Both arrows start with a pitch in [0.8, 0.92).
        EXPECT_LT(first, 0.92) << "made with the left arrow's range";
        Steps(3);
        EXPECT_EQ(Real(arrow, gv::mPitch), first) << "no press, no new pitch";
        Hold(arrow);
        double low = 1, high = 0, last = first;
        int changes = 0;
        for (int i = 0; i < 200; ++i) {
            Step();
            const double pitch = Real(arrow, gv::mPitch);
            changes += pitch != last;
            last = pitch;
            low = std::min(low, pitch);
            high = std::max(high, pitch);
        }
        // A change on every one of the 200 held steps shows a new draw is made each step.
        EXPECT_EQ(changes, 200) << c.object;
        EXPECT_GE(low, 0.8);
        EXPECT_LT(high, c.highest);
        // After 200 draws, the highest pitch must fall within 0.01 below the top of the arrow's
        // range.
        EXPECT_GT(high, c.highest - 0.01) << c.object;
        // The options panel holds the pitch.
        Create(obj::o_OptionPanel);
        Steps(3);
        EXPECT_EQ(Real(arrow, gv::mPitch), last);
        // The panel is removed and the pointer let go, with one step to read the release, before
        // the next arrow's case.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_OptionPanel});
        LetGo();
        Step();
    }
}

}  // namespace
}  // namespace player_test
