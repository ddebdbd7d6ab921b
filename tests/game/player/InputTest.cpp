// The game's input queries on the built game: keys pushed into the real
// event pump and virtual gamepads, read by get_player_keypress and the
// query scripts in the frames the main loop runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/player/InputQueries.h"
#include "runner/room/CommandInstance.h"
#include "tests/game/common/PlayingGame.h"

// Checks how real key events and virtual SDL gamepads reach the game's input scripts over frames
// run by the main loop. ReadFlags runs get_player_keypress on a lazily created o_Player for a
// given player index and returns its six flags. Queries asks each menu and direction query script
// and lists the names of those that answer 1. The tests press keys or buttons, run one Frame for
// the down step and another for the held step, then release and run another Frame before the next
// case. Pads must be attached before Start to count as connected.
GAME_BUILTIN(gamepad_is_connected)
GAME_BUILTIN(gamepad_set_axis_deadzone)

namespace player_test {
namespace {

// The character's input flags after get_player_keypress.
struct Flags {
    // Kept in the same order as the brace lists in the cases and in ReadFlags: left, right, up,
    // down, jump, jumpJust.
    double left, right, up, down, jump, jumpJust;
};

class InputTest : public game_test::PlayingGame {
protected:
    // The character is created on the first call and reused afterwards, so flags from different
    // reads in one test come from the same instance. The index picks whose gamepad is read.
    Flags ReadFlags(double playerIndex = 0)
    {
        if (character_ == nullptr)
            character_ = Create(obj::o_Player);
        game::Run(kwl_Script_get_player_keypress, character_, character_, {playerIndex});
        return {Real(character_, gv::leftPressed),  Real(character_, gv::rightPressed),
                Real(character_, gv::upPressed),    Real(character_, gv::downPressed),
                Real(character_, gv::jumpPressed),  Real(character_, gv::jumpJustPressed)};
    }

    // The queries that answer 1 now, by name.
    static std::string Queries()
    {
        const struct {
            const char* name;
            CompiledScriptFn script;
        } queries[] = {
            {"confirm", kwl_Script_is_confirm_pressed}, {"pause", kwl_Script_is_pause_pressed},
            {"back", kwl_Script_is_back_pressed},       {"option", kwl_Script_is_option_pressed},
            {"unlock", kwl_Script_is_unlock_pressed},   {"leftPressed", kwl_Script_is_left_pressed},
            {"leftDown", kwl_Script_is_left_down},      {"rightPressed", kwl_Script_is_right_pressed},
            {"rightDown", kwl_Script_is_right_down},    {"downDown", kwl_Script_is_down_down},
            {"upDown", kwl_Script_is_up_down},
        };
        std::string on;
        for (const auto& q : queries) {
            const double answer = game_test::Answer(q.script);
            // Any answer other than 0 or 1 fails here, so the string below only has to handle
            // those two.
            EXPECT_TRUE(answer == 0 || answer == 1) << q.name;
            if (answer == 1)
                on += std::string(on.empty() ? "" : " ") + q.name;
        }
        return on;
    }

    CInstance* character_ = nullptr;
};

// Compares field by field so that a failure names the flag that differs.
void ExpectFlags(const Flags& actual, const Flags& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.up, expected.up);
    EXPECT_EQ(actual.down, expected.down);
    EXPECT_EQ(actual.jump, expected.jump);
    EXPECT_EQ(actual.jumpJust, expected.jumpJust);
}

TEST_F(InputTest, HeldKeysSetTheCharactersFlags)
{
    Start();
    const struct {
        const char* what;
        std::vector<SDL_Keycode> keys;
        Flags flags;
    } cases[] = {
        {"Left", {SDLK_LEFT}, {1, 0, 0, 0, 0, 0}},
        {"A", {SDLK_a}, {1, 0, 0, 0, 0, 0}},
        {"Right", {SDLK_RIGHT}, {0, 1, 0, 0, 0, 0}},
        {"D", {SDLK_d}, {0, 1, 0, 0, 0, 0}},
        {"Left and Right", {SDLK_LEFT, SDLK_RIGHT}, {1, 1, 0, 0, 0, 0}},
        {"Up", {SDLK_UP}, {0, 0, 1, 0, 0, 0}},
        {"Down", {SDLK_DOWN}, {0, 0, 0, 1, 0, 0}},
        {"W and S move no character", {SDLK_w, SDLK_s}, {0, 0, 0, 0, 0, 0}},
        {"X", {SDLK_x}, {0, 0, 0, 0, 1, 1}},
        {"nothing", {}, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (SDL_Keycode key : c.keys)
            KeyDown(key);
        // One frame after the press is the step the keys went down in, where the press-only flags
        // such as jumpJust are set.
        Frame();
        ExpectFlags(ReadFlags(), c.flags);
        for (SDL_Keycode key : c.keys)
            KeyUp(key);
        Frame();
        // After the release frame every flag is back at 0, so no case carries over into the next.
        ExpectFlags(ReadFlags(), {0, 0, 0, 0, 0, 0});
    }
    // Jump held: pressed only in the step it went down.
    KeyDown(SDLK_x);
    Frame();
    Frame();
    // X was pressed two frames ago, so jump is still held but jumpJust is clear.
    ExpectFlags(ReadFlags(), {0, 0, 0, 0, 1, 0});
    EXPECT_EQ(Real(character_, gv::playerIndex), 0);
}

TEST_F(InputTest, QueriesAnswerPressedKeysInTheirStepAndHeldKeysWhileHeld)
{
    Start();
    const struct {
        SDL_Keycode key;
        const char* pressed;  // the step it goes down
        const char* held;     // the steps after
    } cases[] = {
        {SDLK_RETURN, "confirm", ""},
        {SDLK_ESCAPE, "pause back", ""},
        {SDLK_TAB, "pause option", ""},
        {SDLK_x, "unlock", ""},
        {SDLK_LEFT, "leftPressed leftDown", "leftDown"},
        {SDLK_a, "leftPressed leftDown", "leftDown"},
        {SDLK_RIGHT, "rightPressed rightDown", "rightDown"},
        {SDLK_d, "rightPressed rightDown", "rightDown"},
        {SDLK_DOWN, "downDown", "downDown"},
        {SDLK_s, "downDown", "downDown"},
        {SDLK_UP, "upDown", "upDown"},
        {SDLK_w, "upDown", "upDown"},
        {SDLK_r, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        KeyDown(c.key);
        Frame();
        // In the step the key goes down, both the press queries and the held queries answer.
        EXPECT_EQ(Queries(), c.pressed);
        Frame();
        // In the following step only the held queries remain, so confirm, pause, back, option and
        // unlock answer once per press.
        EXPECT_EQ(Queries(), c.held);
        KeyUp(c.key);
        Frame();
        EXPECT_EQ(Queries(), "");
    }
    // With the pause or options menu open, back is an option press too.
    for (int menu : {obj::o_UIPauseContainer, obj::o_UIOptionsContainer}) {
        // The menu is created before Escape is pressed so that the query sees it open in that
        // step.
        CInstance* open = Create(menu);
        KeyDown(SDLK_ESCAPE);
        Frame();
        EXPECT_EQ(Queries(), "pause back option") << menu;
        KeyUp(SDLK_ESCAPE);
        Frame();
        // The menu is destroyed before the next loop pass, so the options case does not also see
        // the pause menu.
        Command_InstanceDestroy(open);
    }
}

TEST_F(InputTest, TheGamepadsButtonsAndSticksCountWithTheEnginesMargin)
{
    // Attached before Start so that the game finds it as gamepad 0, which the assertion checks.
    SDL_Joystick* pad = AttachPad();
    Start();
    ASSERT_TRUE(game::Call(bi::gamepad_is_connected, nullptr, nullptr, {0}).Bool());
    const struct {
        const char* what;
        SDL_GameControllerButton button;
        const char* pressed;
        const char* held;
    } buttons[] = {
        {"face 1", SDL_CONTROLLER_BUTTON_A, "confirm", ""},
        {"face 2", SDL_CONTROLLER_BUTTON_B, "back", ""},
        {"face 3", SDL_CONTROLLER_BUTTON_X, "unlock", ""},
        {"face 4", SDL_CONTROLLER_BUTTON_Y, "option", ""},
        {"start", SDL_CONTROLLER_BUTTON_START, "pause", ""},
        {"pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, "leftPressed leftDown", "leftDown"},
        {"pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "rightPressed rightDown", "rightDown"},
        {"pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, "downDown", "downDown"},
        {"pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, "upDown", "upDown"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.what);
        SDL_JoystickSetVirtualButton(pad, b.button, 1);
        Frame();
        EXPECT_EQ(Queries(), b.pressed);
        Frame();
        EXPECT_EQ(Queries(), b.held);
        // Each button is released and a frame run so that the next case starts from nothing held.
        SDL_JoystickSetVirtualButton(pad, b.button, 0);
        Frame();
    }

    // Raw stick positions of 1/32768: 9830 is 0.29999 (short of 0.3 by
    // more than the margin), 3277 is 0.100006 (above 0.1 by less than it).
    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        const char* queries;  // in every step the stick stays there
        Flags flags;
    } sticks[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -9831, "leftPressed leftDown", {1, 0, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX, -9830, "", {0, 0, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX, 9831, "rightPressed rightDown", {0, 1, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX, 9830, "", {0, 0, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, 9831, "downDown", {0, 0, 0, 1, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, -9831, "upDown", {0, 0, 1, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, 3278, "", {0, 0, 0, 1, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, 3277, "", {0, 0, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, -3278, "", {0, 0, 1, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, -3277, "", {0, 0, 0, 0, 0, 0}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, "", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& s : sticks) {
        SCOPED_TRACE(std::to_string(s.axis) + " at " + std::to_string(s.value));
        SDL_JoystickSetVirtualAxis(pad, s.axis, s.value);
        for (int step = 0; step < 2; ++step) {
            Frame();
            // Unlike a key, a held stick answers its pressed query in both steps, not only in the
            // first.
            EXPECT_EQ(Queries(), s.queries) << step;
            ExpectFlags(ReadFlags(), s.flags);
        }
        // The axis is recentred and a frame run so that the next case starts from a centred stick.
        SDL_JoystickSetVirtualAxis(pad, s.axis, 0);
        Frame();
    }

    // Within the margin of 0.3 counts as 0.3: a dead zone scales the half
    // deflection to just short of it.
    for (const double target : {0.299995, 0.29998}) {
        // The dead zone d is chosen so that (0.5 - d) / (1 - d) equals the target. For 0.299995
        // that gives d of about 0.2857, and the half deflection below then reads just 0.000005
        // short of 0.3, which still counts. At 0.29998 it is 0.00002 short, which does not count.
        game::Call(bi::gamepad_set_axis_deadzone, nullptr, nullptr, {0, (0.5 - target) / (1 - target)});
        // -16384 out of 32768 is a half deflection to the left.
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -16384);
        Frame();
        EXPECT_EQ(Queries(), target == 0.299995 ? "leftPressed leftDown" : "") << target;
    }
}

TEST_F(InputTest, UpDownAndJumpFollowTheCharactersOwnGamepad)
{
    SDL_Joystick* first = AttachPad();
    SDL_Joystick* second = AttachPad();
    Start();
    // The second pad holds A and the stick fully up, while the first pad holds right and down on
    // its D-pad.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    Frame();
    // Index 1 gets up and jump from its own pad (the jump in the very step it went down), and
    // right from the first pad.
    ExpectFlags(ReadFlags(1), {0, 1, 1, 0, 1, 1});
    EXPECT_EQ(Real(character_, gv::playerIndex), 1);
    // Index 0 keeps right but takes down from its own pad and no jump, since its A is not pressed.
    ExpectFlags(ReadFlags(0), {0, 1, 0, 1, 0, 0});
}

}  // namespace
}  // namespace player_test
