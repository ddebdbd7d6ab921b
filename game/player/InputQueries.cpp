/*
 * Reads keyboard, gamepad and touch input for the scripts. Input binds self and other to the
 * runtime's keyboard, gamepad and instance checks, with gamepad 0 as the default device, and
 * LeftDown, RightDown and BackPressed are shared by several scripts. get_player_keypress writes
 * the movement and jump flags on the calling instance, and on iOS and Android ReadTouches then
 * replaces left and right with screen touches. Each is_ script answers a boolean through Answer
 * and reads only gamepad 0.
 */
#include "game/player/InputQueries.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/player/InputCodes.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(device_mouse_check_button)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(gamepad_axis_value)
GAME_BUILTIN(gamepad_button_check)
GAME_BUILTIN(gamepad_button_check_pressed)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_position)
GAME_BUILTIN(keyboard_check)
GAME_BUILTIN(keyboard_check_pressed)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(view_camera)

using namespace input;

namespace {

// The menus read the left stick of gamepad 0 against this, inclusively.
constexpr double kMenuStick = 0.3;
// The character's up and down read its own gamepad's stick against this,
// strictly.
constexpr double kCharacterStick = 0.1;
// Touch devices 0 to 4 are examined on each call.
constexpr int kTouches = 5;
// instance_position's answer when no o_PauseButton lies under the touch.
constexpr double kNoInstance = -4;

// The engine's input queries as the scripts ask them; gamepad tests name
// their device.
class Input {
public:
    Input(CInstance* self, CInstance* other) : self_(self), other_(other) {}

    bool Held(int key) const { return game::Call(bi::keyboard_check, self_, other_, {key}).Bool(); }
    bool Pressed(int key) const { return game::Call(bi::keyboard_check_pressed, self_, other_, {key}).Bool(); }
    bool PadHeld(int button, const game::Value& device = 0) const
    {
        return game::Call(bi::gamepad_button_check, self_, other_, {device, button}).Bool();
    }
    bool PadPressed(int button, const game::Value& device = 0) const
    {
        return game::Call(bi::gamepad_button_check_pressed, self_, other_, {device, button}).Bool();
    }
    game::Value Axis(int axis, const game::Value& device = 0) const
    {
        return game::Call(bi::gamepad_axis_value, self_, other_, {device, axis});
    }
    bool Exists(int object) const { return game::Call(bi::instance_exists, self_, other_, {object}).Bool(); }

    // Stick tests of the menus: "at most -0.3" and "at least 0.3".
    bool StickAtMost(int axis, double limit) const { return !game::Greater(Axis(axis), limit); }
    bool StickAtLeast(int axis, double limit) const { return !game::Less(Axis(axis), limit); }

private:
    CInstance* self_;
    CInstance* other_;
};

RValue& Answer(RValue& result, bool truth) { return game::Return(result, truth); }

bool LeftDown(const Input& in)
{
    // Held, not pressed: true on every step while the button, the stick, the arrow key or A stays
    // down.
    return in.PadHeld(kPadLeft) || in.StickAtMost(kAxisLH, -kMenuStick) || in.Held(kKeyLeft) || in.Held(kKeyA);
}

bool RightDown(const Input& in)
{
    return in.PadHeld(kPadRight) || in.StickAtLeast(kAxisLH, kMenuStick) || in.Held(kKeyRight) || in.Held(kKeyD);
}

bool BackPressed(const Input& in) { return in.PadPressed(kPadFace2) || in.Pressed(kKeyEscape); }

// On touch platforms the first touch on each half of the first view's
// width moves the character that way; the pause button's touches do not.
void ReadTouches(CInstance* self, CInstance* other)
{
    // Both flags are cleared first, so on touch platforms the keyboard and gamepad answers written
    // just before are discarded.
    game::Set(self, gv::leftPressed, false);
    game::Set(self, gv::rightPressed, false);
    for (int device = 0; device < kTouches; ++device) {
        if (!game::Call(bi::device_mouse_check_button, self, other, {device, kMouseLeft}).Bool())
            continue;
        const game::Value x = game::Call(bi::device_mouse_x, self, other, {device});
        const game::Value y = game::Call(bi::device_mouse_y, self, other, {device});
        // Touches on the pause button steer nothing.
        if (!game::Equal(game::Call(bi::instance_position, self, other, {x, y, obj::o_PauseButton}), kNoInstance))
            continue;
        const double half =
            game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real() / 2;
        // Once a side is set it stays set for the rest of the loop, and its y comes from the first
        // touch on that side; x exactly at half counts as right, so with a view 320 wide x 159 is
        // left and x 160 is right.
        if (!game::Get(self, gv::leftPressed).Bool()) {
            const bool left = game::Less(x, half);
            game::Set(self, gv::leftPressed, left);
            if (left)
                game::Set(self, gv::leftY, y);
        }
        if (!game::Get(self, gv::rightPressed).Bool()) {
            const bool right = !game::Less(x, half);
            game::Set(self, gv::rightPressed, right);
            if (right)
                game::Set(self, gv::rightY, y);
        }
    }
}

}  // namespace

RValue& kwl_Script_get_player_keypress(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // Argument 0 is stored on the caller and read back as the gamepad for up, down and jump.
    game::Set(self, gv::playerIndex, game::Arg(argc, args, 0));
    const game::Value pad = game::Get(self, gv::playerIndex);
    // Left and right come from the menu helpers, so they follow gamepad 0 and the 0.3 stick limit,
    // not playerIndex.
    game::Set(self, gv::leftPressed, LeftDown(in));
    game::Set(self, gv::rightPressed, RightDown(in));
    // Strict: the vertical stick must pass -0.1, negative being up.
    game::Set(self, gv::upPressed, in.Held(kKeyUp) || game::Less(in.Axis(kAxisLV, pad), -kCharacterStick) ||
                                       in.PadHeld(kPadUp, pad));
    game::Set(self, gv::downPressed, in.Held(kKeyDown) || game::Greater(in.Axis(kAxisLV, pad), kCharacterStick) ||
                                         in.PadHeld(kPadDown, pad));
    game::Set(self, gv::jumpPressed, in.Held(kKeyX) || in.PadHeld(kPadFace1, pad));
    // X and face button 1 both jump; jumpJustPressed is set only on the step the key or button
    // goes down.
    game::Set(self, gv::jumpJustPressed, in.Pressed(kKeyX) || in.PadPressed(kPadFace1, pad));
    const game::Value os = game::Get(self, bv::os_type);
    if (game::Equal(os, kOsIos) || game::Equal(os, kOsAndroid))
        ReadTouches(self, other);
    return game::Return(result, 0);
}

RValue& kwl_Script_is_confirm_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    return Answer(result, in.PadPressed(kPadFace1) || in.Pressed(kKeyEnter));
}

RValue& kwl_Script_is_pause_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // A gamepad lost while the game runs asks for the pause once.
    if (in.Exists(obj::o_InputSystem) && game::GetOf(obj::o_InputSystem, gv::mControllerLostEvent).Bool() &&
        !game::Global(gv::pause).Bool()) {
        // Cleared before answering, so the next call falls through to the buttons; while paused
        // the flag stays set and waits.
        game::SetOf(obj::o_InputSystem, gv::mControllerLostEvent, 0);
        return Answer(result, true);
    }
    // Tab also answers is_option_pressed, so one Tab press satisfies both queries.
    return Answer(result, in.PadPressed(kPadStart) || in.Pressed(kKeyEscape) || in.Pressed(kKeyTab));
}

RValue& kwl_Script_is_back_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return Answer(result, BackPressed(Input(self, other)));
}

RValue& kwl_Script_is_option_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // Back counts only while an options or pause container exists.
    return Answer(result, in.PadPressed(kPadFace4) || in.Pressed(kKeyTab) ||
                              ((in.Exists(obj::o_UIOptionsContainer) || in.Exists(obj::o_UIPauseContainer)) &&
                               BackPressed(in)));
}

RValue& kwl_Script_is_unlock_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // X is also the jump key in get_player_keypress.
    return Answer(result, in.PadPressed(kPadFace3) || in.Pressed(kKeyX));
}

RValue& kwl_Script_is_left_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // A button or key must go down this step, but the stick is a level test, so holding it at or
    // past -0.3 answers 1 on every step.
    return Answer(result, in.PadPressed(kPadLeft) || in.StickAtMost(kAxisLH, -kMenuStick) || in.Pressed(kKeyLeft) ||
                              in.Pressed(kKeyA));
}

RValue& kwl_Script_is_left_down(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return Answer(result, LeftDown(Input(self, other)));
}

RValue& kwl_Script_is_right_pressed(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    return Answer(result, in.PadPressed(kPadRight) || in.StickAtLeast(kAxisLH, kMenuStick) ||
                              in.Pressed(kKeyRight) || in.Pressed(kKeyD));
}

RValue& kwl_Script_is_right_down(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return Answer(result, RightDown(Input(self, other)));
}

RValue& kwl_Script_is_down_down(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    // Positive vertical stick is down; S and the down arrow count while held.
    return Answer(result, in.PadHeld(kPadDown) || in.StickAtLeast(kAxisLV, kMenuStick) || in.Held(kKeyDown) ||
                              in.Held(kKeyS));
}

RValue& kwl_Script_is_up_down(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Input in(self, other);
    return Answer(result, in.PadHeld(kPadUp) || in.StickAtMost(kAxisLV, -kMenuStick) || in.Held(kKeyUp) ||
                              in.Held(kKeyW));
}
