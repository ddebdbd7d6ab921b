// The way into endless mode on the built game's level map, and the start
// button of the endless-mode screen: the map offers the button from the
// fourteenth cleared level on and the locked sign before; right takes the
// button once, glides it in on its first showing, and shakes the sign;
// confirm on the endless screen starts one endless run.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/Viewport.h"
#include "game/screens/LevelProgress.h"
#include "tests/game/screens/LevelMapGame.h"

// Each name listed here is the one used below through bi:: or bv::.
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_number)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(ystart)

namespace screens_test {
namespace endless_entry {

class EndlessEntryTest : public LevelMapGame {
protected:
    // Reads one instance's variable as a number, for builtin (bv::) and game (gv::) variables
    // alike.
    static double Real(CInstance* instance, const CodeVariableRef& variable)
    {
        return game::Get(instance, variable).Real();
    }
    // The button's starting height is measured from this screen bottom.
    static double Bottom() { return game::Run(kwl_Script_get_screen_bottom, nullptr, nullptr).Real(); }
};

TEST_F(EndlessEntryTest, EndlessModeOpensAtTheFourteenthClearedLevel)
{
    const struct {
        double progress;
        bool open;
    } cases[] = {{0, false}, {13, false}, {14, true}, {27, true}};
    for (const auto& c : cases) {
        Progress(c.progress, c.progress, 0);
        EXPECT_EQ(game::Run(kwl_Script_is_endless_ready, nullptr, nullptr).Bool(), c.open) << c.progress;
        // Entered after Progress, so the map is built with that progress.
        Enter();
        EXPECT_EQ(Count(obj::o_ToEndlessButton), c.open ? 1 : 0) << c.progress;
        EXPECT_EQ(Count(obj::o_ToEndlessLocked), c.open ? 0 : 1) << c.progress;
    }
    // Flipping the flag both ways shows that is_endless reads this global directly.
    game::SetOf(obj::o_GlobalVars, gv::isEndless, 1);
    EXPECT_TRUE(game::Run(kwl_Script_is_endless, nullptr, nullptr).Bool());
    game::SetOf(obj::o_GlobalVars, gv::isEndless, 0);
    EXPECT_FALSE(game::Run(kwl_Script_is_endless, nullptr, nullptr).Bool());
}

TEST_F(EndlessEntryTest, RightTakesTheButtonOnceIntoTheEndlessScreen)
{
    Progress(14, 14, 0);
    // Cleared first so the test can see that taking the button sets it.
    game::Set(Save(), gv::hasPlayedEndless, 0);
    Enter();
    Frame();
    CInstance* button = First(obj::o_ToEndlessButton);
    Press(SDLK_RIGHT);
    ASSERT_EQ(Count(obj::o_TransitionOutRightToLeft), 1);
    EXPECT_EQ(game::GetOf(obj::o_TransitionOutRightToLeft, gv::mTargetRoom).Real(), rm::endless);
    EXPECT_TRUE(game::GetOf(obj::o_GlobalVars, gv::isEndless).Bool());
    EXPECT_TRUE(game::Get(Save(), gv::hasPlayedEndless).Bool());
    EXPECT_EQ(Sprite(button), spr::spr_354);
    // Another key and a right held over ten steps must add no second transition.
    Press(SDLK_d);
    KeyDown(SDLK_RIGHT);
    Steps(10);
    KeyUp(SDLK_RIGHT);
    EXPECT_EQ(Count(obj::o_TransitionOutRightToLeft), 1) << "one transition only";
}

// Once one way off the map is taken, the other input does not take the
// second: right during a level's start wipe keeps the chosen level, and
// confirm during the slide into endless mode starts no level.
TEST_F(EndlessEntryTest, OneWayOffTheMapAtATime)
{
    // The third argument shows up below as selectedLevelIndex 10.
    Progress(26, 26, 10);
    Enter();
    Frame();
    Press(SDLK_RETURN);
    ASSERT_EQ(Count(obj::o_TransitionOut2), 1);
    Press(SDLK_RIGHT);
    EXPECT_EQ(Count(obj::o_TransitionOutRightToLeft), 0);
    EXPECT_FALSE(game::GetOf(obj::o_GlobalVars, gv::isEndless).Bool());
    EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex).Real(), 10);

    // The same pair in the opposite order: right first, then confirm. The last played level stays
    // 4.
    Progress(26, 26, 4);
    Enter();
    Frame();
    Press(SDLK_RIGHT);
    ASSERT_EQ(Count(obj::o_TransitionOutRightToLeft), 1);
    Press(SDLK_RETURN);
    EXPECT_EQ(Count(obj::o_TransitionOut2), 0);
    EXPECT_EQ(game::Get(Save(), gv::lastPlayedLevel).Real(), 4);
}

TEST_F(EndlessEntryTest, TheButtonGlidesUpOnlyUntilEndlessModeWasFirstEntered)
{
    Progress(14, 14, 0);
    game::Set(Save(), gv::hasPlayedEndless, 0);
    Enter();
    CInstance* button = First(obj::o_ToEndlessButton);
    const double height = Real(button, bv::sprite_height);
    const double ystart = Real(button, bv::ystart);
    // Its glide starts 20 px below the screen bottom, less its height, and must reach ystart -
    // height / 2 within 120 steps.
    EXPECT_EQ(Y(button), Bottom() + 20 - height) << "below the screen, moved up by the room's code";
    EXPECT_EQ(Real(button, gv::mTargetY), ystart - height / 2);
    Steps(120);
    EXPECT_NEAR(Y(button), ystart - height / 2, 0.01);
    for (int i = 0; i < 30; ++i) {
        Frame();
        // Once it has arrived, the sideways offset must stay between -10 and 0.
        EXPECT_GE(Real(button, gv::mOffsetX), -10);
        EXPECT_LE(Real(button, gv::mOffsetX), 0);
    }

    game::Set(Save(), gv::hasPlayedEndless, 1);
    Enter();
    button = First(obj::o_ToEndlessButton);
    Steps(60);
    // With endless mode already played, it sits at ystart - height, short of the glide target.
    EXPECT_EQ(Y(button), Real(button, bv::ystart) - height) << "where the room's code put it";
}

TEST_F(EndlessEntryTest, TheLockedSignShakesSixTimesAtEachPressAndOnceForAHeldStick)
{
    Progress(5, 5, 0);
    Enter();
    Frame();
    CInstance* sign = First(obj::o_ToEndlessLocked);
    for (int press = 0; press < 2; ++press) {
        Press(SDLK_RIGHT);
        // No shake has counted in the press frame itself. Six have counted after 14 steps.
        EXPECT_EQ(Real(sign, gv::mShakeCount), 0);
        Steps(14);
        EXPECT_EQ(Real(sign, gv::mShakeCount), 6) << "press " << press;
        for (const auto* offset : {&gv::mOffsetX, &gv::mOffsetY}) {
            const double value = Real(sign, *offset);
            // Offsets stay whole numbers within ±2 px.
            EXPECT_EQ(value, std::floor(value));
            EXPECT_LE(std::abs(value), 2);
        }
    }
    EXPECT_EQ(Count(obj::o_TransitionOutRightToLeft), 0);

    SDL_Joystick* pad = AttachPad();
    Frame();
    // Full tilt right, held for 20 steps, must leave the count at 6 and mPressed set until the
    // stick returns to 0.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    Steps(20);
    EXPECT_EQ(Real(sign, gv::mShakeCount), 6);
    EXPECT_TRUE(game::Get(sign, gv::mPressed).Bool()) << "still the same press";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame();
    EXPECT_FALSE(game::Get(sign, gv::mPressed).Bool());
}

TEST_F(EndlessEntryTest, ConfirmOnTheEndlessScreenStartsOneEndlessRun)
{
    Progress(14, 14, 0);
    Enter(rm::endless);
    CInstance* button = First(obj::o_EndlessLevelButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Real(button, gv::mSpriteIndex), Asset("s_Player_idle"));
    // Ten frames a second of game time, round the idle animation.
    Steps(21);
    const double frames =
        game::Call(bi::sprite_get_number, nullptr, nullptr, {game::Get(button, gv::mSpriteIndex)}).Real();
    // fmod keeps the expected index in range when the idle sprite has three images or fewer.
    EXPECT_EQ(Real(button, gv::mSpriteImageIndex), std::fmod(3, frames));

    // While an o_UIContainer exists, confirm must start nothing.
    CInstance* menu = Create(obj::o_UIContainer);
    Press(SDLK_RETURN);
    EXPECT_EQ(Count(obj::o_TransitionOut2), 0) << "not while a menu is open";
    game::Call(bi::instance_destroy, menu, menu);

    // Held for five steps and released, Enter starts exactly one run into rm::game with level
    // index -1.
    KeyDown(SDLK_RETURN);
    Steps(5);
    KeyUp(SDLK_RETURN);
    Frame();
    ASSERT_EQ(Count(obj::o_TransitionOut2), 1);
    EXPECT_EQ(game::GetOf(obj::o_TransitionOut2, gv::mTargetRoom).Real(), rm::game);
    EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex).Real(), -1);
    Press(SDLK_RETURN);
    EXPECT_EQ(Count(obj::o_TransitionOut2), 1) << "nothing while the transition runs";
}

}  // namespace endless_entry
}  // namespace screens_test
