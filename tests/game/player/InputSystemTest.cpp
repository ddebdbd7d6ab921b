// o_InputSystem on the built game: the device last used (virtual gamepads
// and keys pushed into the real event pump), the lost gamepad's one pause
// request, and the phrase typed on the title screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cctype>
#include <string>

#include "game/player/InputQueries.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)

namespace player_test {
namespace {

using InputSystemTest = game_test::PlayingGame;

TEST_F(InputSystemTest, TheInputSystemFollowsTheDeviceLastUsed)
{
    SDL_Joystick* pad = AttachPad();
    Start();
    CInstance* input = Create(obj::o_InputSystem);
    EXPECT_EQ(Real(input, gv::mType), 1) << "a pad connected at creation";
    EXPECT_EQ(Text(input, gv::mConfirmationKey), "[ENTER]");
    EXPECT_EQ(Text(input, gv::mUnlockKey), "[X]");
    EXPECT_EQ(Text(input, gv::mBackKey), "[ESC]");
    EXPECT_EQ(Text(input, gv::mOptionsKey), "[TAB]");
    EXPECT_EQ(Real(input, gv::mConfirmationBtnSprite), spr::spr_358);
    EXPECT_EQ(Real(input, gv::mUnlockBtnSprite), spr::spr_359);
    EXPECT_EQ(Real(input, gv::mBackBtnSprite), spr::spr_360);
    EXPECT_EQ(Real(input, gv::mOptionsBtnSprite), spr::spr_361);
    EXPECT_EQ(Real(input, gv::mControllerLostEvent), 0);
    EXPECT_EQ(Text(input, gv::mPasswordBuffer), "");

    const struct {
        const char* what;
        SDL_GameControllerAxis axis;
        Sint16 value;
        double mode;
    } cases[] = {
        {"left stick at 0.2", SDL_CONTROLLER_AXIS_LEFTX, 6554, 0},
        {"left stick at 0.31", SDL_CONTROLLER_AXIS_LEFTX, 10158, 1},
        {"right stick sideways", SDL_CONTROLLER_AXIS_RIGHTX, -10158, 1},
        {"right stick down", SDL_CONTROLLER_AXIS_RIGHTY, 10158, 1},
        {"left trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDown(SDLK_LSHIFT);
        Frame();
        EXPECT_EQ(Real(input, gv::mType), 0) << "any key selects the keyboard";
        KeyUp(SDLK_LSHIFT);
        SDL_JoystickSetVirtualAxis(pad, c.axis, c.value);
        Frame();
        EXPECT_EQ(Real(input, gv::mType), c.mode);
        SDL_JoystickSetVirtualAxis(pad, c.axis, 0);
    }

    // A pad lost in keyboard mode raises nothing; in gamepad mode it asks
    // for one pause while the game runs.
    KeyDown(SDLK_LSHIFT);
    Frame();
    KeyUp(SDLK_LSHIFT);
    DetachPads();
    Frame();
    EXPECT_EQ(Real(input, gv::mControllerLostEvent), 0);
    pad = AttachPad();
    Frame();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    ASSERT_EQ(Real(input, gv::mType), 1);
    game::SetGlobal(gv::pause, 1);
    DetachPads();
    Frame();
    EXPECT_EQ(Real(input, gv::mType), 0);
    EXPECT_EQ(Real(input, gv::mControllerLostEvent), 1);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_pause_pressed), 0) << "kept while paused";
    EXPECT_EQ(Real(input, gv::mControllerLostEvent), 1);
    game::SetGlobal(gv::pause, 0);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_pause_pressed), 1);
    EXPECT_EQ(Real(input, gv::mControllerLostEvent), 0);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_pause_pressed), 0);
}

TEST_F(InputSystemTest, ThePhraseTypedOnTheTitleScreenGrantsCoins)
{
    Start();
    CInstance* save = Create(obj::o_SaveData);
    CInstance* input = Create(obj::o_InputSystem);
    const double coins = Real(save, gv::coins);
    auto type = [this](const std::string& text) {
        for (char c : text) {
            const char typed[2] = {c, '\0'};
            KeyDown(SDL_Keycode(std::tolower(c)), typed);
            Frame();
            KeyUp(SDL_Keycode(std::tolower(c)));
            // Shift and an arrow between the letters type nothing.
            KeyDown(SDLK_LSHIFT);
            KeyDown(SDLK_LEFT);
            Frame();
            KeyUp(SDLK_LSHIFT);
            KeyUp(SDLK_LEFT);
        }
    };
    type("quicksandhouse");
    EXPECT_EQ(Real(save, gv::coins), coins) << "only on the title screen";

    GoTo(rm::title);
    // Enter would press the play button, or the start prompt the title
    // shows after its opening, and leave for the character selection (its
    // persistent instances made anew there): the title without them, so
    // that Enter only types.
    for (const int leaves : {obj::o_PlayButton, obj::o_Title, obj::o_FlashingStartGameLabel})
        game::Call(bi::instance_destroy, nullptr, nullptr, {leaves});
    save = First(obj::o_SaveData);
    input = First(obj::o_InputSystem);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(input, nullptr);
    type("quicks");
    EXPECT_EQ(Text(input, gv::mPasswordBuffer), "quicks");
    type("q");
    EXPECT_EQ(Text(input, gv::mPasswordBuffer), "") << "a letter that leaves the phrase starts it over";
    type("quicksandhouse");
    EXPECT_EQ(Real(save, gv::coins), coins + 10000);
    EXPECT_EQ(Text(input, gv::mPasswordBuffer), "");
    // Enter and Backspace type characters the phrase lacks.
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_BACKSPACE}) {
        type("quick");
        ASSERT_EQ(Text(input, gv::mPasswordBuffer), "quick");
        KeyDown(key);
        Frame();
        KeyUp(key);
        Frame();
        EXPECT_EQ(Text(input, gv::mPasswordBuffer), "") << SDL_GetKeyName(key);
    }
    type("QUICKSANDHOUSE");
    type("quicksandhouse");
    EXPECT_EQ(Real(save, gv::coins), coins + 20000);
    EXPECT_EQ(Real(input, gv::mType), 0);
}

}  // namespace
}  // namespace player_test
