// An unlock on the built game's select screen at 60 steps a second: the
// touch button, offered only for a locked character the coins pay for,
// starts one animation and goes away; the charge hides the captions, fills
// the sprite with white in 60 steps with 9 rising ticks and zooms to 1.2;
// the reveal unlocks, pays, saves, makes the character current and puts
// the price label by the coin count; the finish 0.5 s later removes the
// animation. A paused game holds the charge; without a coin label the
// price label is skipped.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player/SelectScreenGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace player_test {
namespace {

class UnlockAnimationTest : public SelectScreenGame {
protected:
    // Coins held, then the carousel moved one place left from "Player" to
    // "Motoko" (2500 coins, locked).
    void ShowMotoko(double coins)
    {
        Coins(coins);
        Enter();
        KeyDown(SDLK_LEFT);
        Steps(18);
        KeyUp(SDLK_LEFT);
        Step();
        ASSERT_EQ(Index(), 12);
    }

    CInstance* Button() { return First(obj::o_UnlockButton); }

    // A click on the button: pressed for this step, let go for the next.
    void Press()
    {
        Hold(Button());
        Step();
        LetGo();
    }

    bool Running() { return game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_UnlockAnimation}).Bool(); }
    bool CaptionsShown()
    {
        return Real(First(obj::o_CharacterName), bv::visible) == 1 &&
               Real(First(obj::o_CharacterDescription), bv::visible) == 1;
    }
};

TEST_F(UnlockAnimationTest, ChargeRevealAndFinishAtSixtyStepsASecond)
{
    ShowMotoko(3000);
    CInstance* motoko = Sprite(12);
    ForgetSaveFile();
    Press();
    // The press step makes the animation; its first step may come in the
    // same frame or the next: the charge counts from its first step.
    int charge = 0;
    for (int guard = 0; CaptionsShown() && guard < 2; ++guard)
        Step();
    ASSERT_TRUE(Running());
    ASSERT_FALSE(CaptionsShown());
    EXPECT_EQ(Real(Button(), gv::mActive), 0) << "one press puts the button away";
    CInstance* animation = First(obj::o_UnlockAnimation);
    std::vector<int> ticks;
    double pitch = 1;
    charge = 1;
    for (;; ++charge) {
        if (Real(animation, gv::mPitch) != pitch) {
            ticks.push_back(charge);
            pitch = Real(animation, gv::mPitch);
        }
        if (Real(animation, gv::mState) != 0 || charge > 70)
            break;
        EXPECT_FALSE(CaptionsShown()) << charge;
        EXPECT_EQ(Real(motoko, gv::mLocked), 1);
        Step();
    }
    EXPECT_EQ(charge, 60) << "the flash is full after one second";
    EXPECT_EQ(ticks, (std::vector<int>{7, 13, 19, 25, 31, 37, 43, 49, 55}));
    EXPECT_NEAR(Real(animation, gv::mPitch), 1.45, 1e-9) << "the last tick at 1.40";
    EXPECT_NEAR(Real(animation, gv::mZoomElapsed), 1.2, 1e-9);
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), 3000) << "nothing is paid before the reveal";
    EXPECT_FALSE(FileSaved());

    Step();  // the reveal
    EXPECT_TRUE(CaptionsShown());
    EXPECT_EQ(Real(motoko, gv::mLocked), 0);
    EXPECT_EQ(Real(motoko, gv::mFlashAlpha), 0);
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), 500);
    EXPECT_TRUE(FileSaved());
    EXPECT_EQ(Text(First(obj::o_SaveData), gv::charName), "Motoko");
    EXPECT_EQ(Text(First(obj::o_CharacterName), gv::mCaption), "MOTOKO");
    CInstance* label = First(obj::o_FlashingText);
    ASSERT_NE(label, nullptr);
    CInstance* coins = First(obj::o_CoinLabel);
    EXPECT_EQ(Real(label, bv::x), Real(coins, bv::x) + 60);
    EXPECT_EQ(Real(label, bv::y), Real(coins, bv::y) + 28);
    EXPECT_EQ(Text(label, gv::mCaption), "-2500");
    EXPECT_EQ(Real(label, bv::image_alpha), 0.5);

    // 0.5 s of reveal (31 steps, the first one included), one step of
    // finish, and the animation is gone.
    int reveal = 1;
    while (Running() && Real(animation, gv::mState) == 1 && reveal < 40) {
        Step();
        ++reveal;
    }
    EXPECT_EQ(reveal, 31);
    ASSERT_TRUE(Running());
    Step();
    EXPECT_FALSE(Running());
    Steps(2);
    EXPECT_EQ(Count(obj::o_FlashingText), 1);
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), 500);
}

TEST_F(UnlockAnimationTest, TheButtonIsOfferedOnlyForALockedAffordableCharacter)
{
    const struct {
        double coins;
        bool move;  // to Motoko; else "Player", unlocked
        bool offered;
    } cases[] = {{5000, false, false}, {2499, true, false}, {2500, true, true}};
    for (const auto& c : cases) {
        if (c.move) {
            ShowMotoko(c.coins);
        } else {
            Coins(c.coins);
            Enter();
            Steps(20);
        }
        Press();
        Steps(2);
        EXPECT_EQ(Running(), c.offered) << c.coins;
        EXPECT_EQ(Real(Button(), gv::mActive), c.offered ? 0 : 1) << c.coins;
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_UnlockAnimation});
    }
}

TEST_F(UnlockAnimationTest, APausedGameHoldsTheCharge)
{
    ShowMotoko(3000);
    Press();
    Steps(10);
    CInstance* animation = First(obj::o_UnlockAnimation);
    ASSERT_NE(animation, nullptr);
    const double flash = Real(Sprite(12), gv::mFlashAlpha);
    const double zoom = Real(animation, gv::mZoomElapsed);
    const double pitch = Real(animation, gv::mPitch);
    for (int i = 0; i < 120; ++i)
        Step(1.0 / 60, 0);
    EXPECT_EQ(Real(Sprite(12), gv::mFlashAlpha), flash);
    EXPECT_EQ(Real(animation, gv::mZoomElapsed), zoom);
    EXPECT_EQ(Real(animation, gv::mPitch), pitch);
    EXPECT_EQ(Real(animation, gv::mState), 0);
}

TEST_F(UnlockAnimationTest, WithoutACoinLabelTheUnlockGoesOnWithoutThePriceLabel)
{
    ShowMotoko(3000);
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_CoinLabel});
    Press();
    Steps(100);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Count(obj::o_FlashingText), 0);
    EXPECT_EQ(Real(Sprite(12), gv::mLocked), 0);
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), 500);
}

TEST_F(UnlockAnimationTest, AnAnimationForAnUnlockedCharacterPaysNothing)
{
    // Started for an unlocked character the show runs the same, and the
    // price label reads the price, but nothing is paid.
    Coins(3000);
    Enter();
    Steps(20);
    Create(obj::o_UnlockAnimation);
    Steps(100);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), 3000);
    EXPECT_EQ(Text(First(obj::o_FlashingText), gv::mCaption), "-0");
}

}  // namespace
}  // namespace player_test
