// The consent screen in room 14 of the built game: a new press inside the
// box ticks and unticks it, records the consent and slides the go button in
// and out; holding changes nothing; the open options panel holds the go
// button; the go button leads on to the title once.
#include <gtest/gtest.h>

#include "tests/game/screens/ScreenGame.h"

GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

// The consent screen's room is outside the room order and has no
// generated name.
constexpr int kConsentRoom = 14;
// The box (24 x 24 from its top left) and the go button's resting place,
// as the room places them.
constexpr int kBoxX = 248, kBoxY = 246;
constexpr int kGoX = 284, kGoY = 292;
constexpr double kHidden = 320 + 16 - 282;  // below the view: mStartY - mTargetY

class ConsentScreenTest : public ScreenGame {
protected:
    void SetUp() override
    {
        ScreenGame::SetUp();
        StartFixed();
        GoTo(kConsentRoom);
        box_ = First(obj::o_CheckBox);
        go_ = First(obj::o_AgreementGoButton);
        ASSERT_NE(box_, nullptr);
        ASSERT_NE(go_, nullptr);
        for (int object : {obj::o_AgreementTitle, obj::o_AgreementText, obj::o_CheckBoxDescription})
            EXPECT_EQ(Count(object), 1) << object;
    }

    static double Consent() { return game::GetOf(obj::o_SaveData, gv::givenConsent).Real(); }

    CInstance* box_ = nullptr;
    CInstance* go_ = nullptr;
};

TEST_F(ConsentScreenTest, TickingRecordsTheConsentAndSlidesTheGoButtonInAndOut)
{
    EXPECT_EQ(Real(go_, gv::mDispY), kHidden);
    EXPECT_EQ(Real(go_, gv::mAudioType), snd::snd_31);
    EXPECT_GT(Real(go_, bv::y), 320) << "out of reach below the view";
    const struct {
        double state, consent;
        int sprite;
        double shown;
    } presses[] = {{1, 1, spr::spr_101, 0}, {0, 0, spr::spr_100, kHidden}, {1, 1, spr::spr_101, 0}};
    for (const auto& p : presses) {
        Tap(kBoxX, kBoxY);
        EXPECT_EQ(Real(box_, gv::mState), p.state);
        EXPECT_EQ(Consent(), p.consent);
        EXPECT_EQ(Real(box_, bv::sprite_index), p.sprite);
        EXPECT_EQ(Real(box_, gv::mDrawFinger), 0) << "the finger goes with the first tick, for good";
        Frames(31);
        EXPECT_NEAR(Real(go_, gv::mDispY), p.shown, 1e-9);
    }
    EXPECT_NEAR(Real(go_, bv::y), 282, 3.01) << "bobbing at its place";
}

TEST_F(ConsentScreenTest, HoldingInsideTheBoxTogglesOnlyOnce)
{
    MouseAt(kBoxX, kBoxY);
    MouseButton(kBoxX, kBoxY, true);
    Frames(10);
    EXPECT_EQ(Real(box_, gv::mState), 1);
    MouseButton(kBoxX, kBoxY, false);
    Frame();
    EXPECT_EQ(Real(box_, gv::mState), 1);
    Tap(kBoxX - 30, kBoxY);
    EXPECT_EQ(Real(box_, gv::mState), 1) << "a press beside the box";
}

TEST_F(ConsentScreenTest, TheOpenOptionsPanelHoldsTheGoButton)
{
    Tap(kBoxX, kBoxY);
    Frames(31);
    Create(obj::o_OptionPanel);
    const double elapsed = Real(go_, gv::mElapsed), y = Real(go_, bv::y);
    Frames(5);
    EXPECT_EQ(Real(go_, gv::mElapsed), elapsed);
    EXPECT_EQ(Real(go_, bv::y), y);
    Tap(kGoX, kGoY);
    EXPECT_EQ(Count(obj::o_TransitionOut), 0);
}

TEST_F(ConsentScreenTest, TheGoButtonLeadsToTheTitleOnce)
{
    Tap(kGoX, kGoY);
    EXPECT_EQ(Count(obj::o_TransitionOut), 0) << "hidden until the box is ticked";
    Tap(kBoxX, kBoxY);
    Frames(31);
    Tap(kGoX, kGoY);
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), rm::title);
    Tap(kGoX, kGoY);
    EXPECT_EQ(Count(obj::o_TransitionOut), 1);
}

}  // namespace
}  // namespace screens_test
