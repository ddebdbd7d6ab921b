#include "runner/functions/InputBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/DialogBuiltins.h"
#include "runner/functions/HighScoreBuiltins.h"
#include "runner/functions/SplashBuiltins.h"
#include "runner/functions/BuiltinResult.h"
#include "runner/functions/NotAvailable.h"
#include "runner/run/InputState.h"
#include "runner/run/Main.h"
#include "runner/support/DataStructures.h"

bool Input_DoubleClickEnabled = true;

namespace {

constexpr int32_t kKeyCount = 256;

bool InputKeyInRange(int32_t key) { return key >= 0 && key < kKeyCount; }

void InputAnswer(RValue& result, bool yes) { Builtin_SetNumber(result, yes ? 1.0 : 0.0); }

int32_t InputKeyArgument(int argc, RValue* args)
{
    RValue spare[1];
    return VXGI32(Ds_PadArguments(argc, args, 1, spare), 0);
}

void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, Keyboard_Check(InputKeyArgument(argc, args)));
}

void F_KeyboardCheckPressed(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, IO_KeyCheckStep(InputKeyArgument(argc, args), IOEdge::Pressed));
}

void F_KeyboardCheckReleased(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, IO_KeyCheckStep(InputKeyArgument(argc, args), IOEdge::Released));
}

void F_KeyboardClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t key = InputKeyArgument(argc, args);
    ProcessMessages();
    if (InputKeyInRange(key))
        IO_ClearKey(key);
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t key = InputKeyArgument(argc, args);
    Builtin_SetNumber(result, double(InputKeyInRange(key) ? IO_GetKeyMap(key) : key));
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    const int32_t key = VXGI32(args, 0), mapped = VXGI32(args, 1);
    if (InputKeyInRange(key) && InputKeyInRange(mapped))
        IO_SetKeyMap(key, mapped);
}

void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int, RValue*) { IO_ResetKeyMap(); }

void F_IoClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    ProcessMessages();
    IO_Clear();
}

void F_IoHandle(RValue&, CInstance*, CInstance*, int, RValue*) { ProcessMessages(); }

void F_MouseWheelUp(RValue& result, CInstance*, CInstance*, int, RValue*) { InputAnswer(result, IO_WheelUp(0)); }
void F_MouseWheelDown(RValue& result, CInstance*, CInstance*, int, RValue*) { InputAnswer(result, IO_WheelDown(0)); }

void F_MouseClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t button = InputKeyArgument(argc, args);
    ProcessMessages();
    if (button == -1) {
        for (int32_t b = 1; b <= 3; ++b)
            IO_ClearMouseButton(b, 0);
    } else if (button >= 1 && button <= 3) {
        IO_ClearMouseButton(button, 0);
    }
}

// Registered without arguments, and reads one only when it was passed.
void F_DeviceMouseDbclickEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    Input_DoubleClickEnabled = VXGB(Ds_PadArguments(argc, args, 1, spare), 0);
}

// The mouse button queries of device 0.
template <IOEdge Edge>
void F_MouseCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, IO_MouseCheck(InputKeyArgument(argc, args), 0, Edge));
}

void F_KeyboardCheckDirect(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, Keyboard_Check(InputKeyArgument(argc, args)));
}

// Built-ins that do nothing on the desktop.
void F_NoEffect(RValue&, CInstance*, CInstance*, int, RValue*) {}

struct InputRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

constexpr BuiltinFunctionPtr kInputLater = F_NotAvailableYet;

const InputRow kFirstRows[] = {
    {"splash_set_caption", F_SplashSetCaption, 1}, {"splash_set_fullscreen", F_SplashSetFullscreen, 1},
    {"splash_set_border", F_SplashSetBorder, 1}, {"splash_set_size", F_SplashSetSize, 2}, {"splash_set_adapt", F_SplashSetAdapt, 1},
    {"splash_set_top", F_SplashSetTop, 1}, {"splash_set_color", F_SplashSetColor, 1}, {"splash_set_main", F_SplashSetMain, 1},
    {"splash_set_scale", F_SplashSetScale, 1}, {"splash_set_cursor", F_SplashSetCursor, 1},
    {"splash_set_interrupt", F_SplashSetInterrupt, 1}, {"splash_set_stop_key", F_SplashSetStopKey, 1},
    {"splash_set_stop_mouse", F_SplashSetStopMouse, 1}, {"splash_show_video", F_SplashShowVideo, 2},
    {"splash_show_image", F_SplashShowImage, 2}, {"splash_show_text", F_SplashShowText, 2}, {"show_image", F_ShowImage, 3},
    {"show_video", F_ShowVideo, 3}, {"show_text", F_ShowText, 4}, {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1}, {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1}, {"show_error", F_ShowError, 2},
    {"show_info", F_DialogFixed<DialogFixed_ShowInfo>, 0}, {"load_info", F_LoadInfo, 1},
    {"highscore_show", F_HighscoreShow, 1}, {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1}, {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3}, {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_show_ext", F_HighscoreShowExt, 7}, {"highscore_clear", F_HighscoreClear, 0}, {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0}, {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1}, {"draw_highscore", F_DrawHighscore, 4},
    {"show_message_ext", F_DialogFixed<DialogFixed_ShowMessageExt>, 4},
    {"message_background", F_DialogFixed<DialogFixed_MessageBackground>, 1},
    {"message_button", F_DialogFixed<DialogFixed_MessageButton>, 1},
    {"message_alpha", F_DialogFixed<DialogFixed_MessageAlpha>, 1},
    {"message_text_font", F_DialogFixed<DialogFixed_MessageTextFont>, 4},
    {"message_button_font", F_DialogFixed<DialogFixed_MessageButtonFont>, 4},
    {"message_input_font", F_DialogFixed<DialogFixed_MessageInputFont>, 4},
    {"message_mouse_color", F_DialogFixed<DialogFixed_MessageMouseColor>, 1},
    {"message_input_color", F_DialogFixed<DialogFixed_MessageInputColor>, 1},
    {"message_position", F_DialogFixed<DialogFixed_MessagePosition>, 2},
    {"message_size", F_DialogFixed<DialogFixed_MessageSize>, 2},
    {"message_caption", F_DialogFixed<DialogFixed_MessageCaption>, 2},
    {"show_menu", F_DialogFixed<DialogFixed_ShowMenu>, 2},
    {"show_menu_pos", F_DialogFixed<DialogFixed_ShowMenuPos>, 4}, {"get_integer", kInputLater, 2},
    {"get_integer_async", kInputLater, 2}, {"get_string", kInputLater, 2}, {"get_string_async", kInputLater, 2},
    {"get_login_async", kInputLater, 2}, {"get_color", F_DialogFixed<DialogFixed_GetColor>, 1},
    {"get_open_filename", kInputLater, 2}, {"get_save_filename", kInputLater, 2},
    {"get_open_filename_ext", kInputLater, 4}, {"get_save_filename_ext", kInputLater, 4},
    {"get_directory", F_DialogFixed<DialogFixed_GetDirectory>, 1},
    {"get_directory_alt", F_DialogFixed<DialogFixed_GetDirectoryAlt>, 2}, {"keyboard_get_numlock", kInputLater, 0},
    {"keyboard_set_numlock", kInputLater, 1}, {"keyboard_key_press", kInputLater, 1},
    {"keyboard_key_release", kInputLater, 1}, {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1}, {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1}, {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1}, {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"mouse_check_button", F_MouseCheck<IOEdge::Down>, 1},
    {"mouse_check_button_pressed", F_MouseCheck<IOEdge::Pressed>, 1},
    {"mouse_check_button_released", F_MouseCheck<IOEdge::Released>, 1}, {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};

const InputRow kVirtualKeyboardRows[] = {
    {"keyboard_virtual_show", F_NoEffect, 4},
    {"keyboard_virtual_hide", F_NoEffect, 0},
    {"keyboard_virtual_status", F_NoEffect, 0},
    {"keyboard_virtual_height", F_NoEffect, 0},
};

const InputRow kJoystickRows[] = {
    {"joystick_exists", kInputLater, 1},   {"joystick_direction", kInputLater, 1}, {"joystick_name", kInputLater, 1},
    {"joystick_axes", kInputLater, 1},     {"joystick_buttons", kInputLater, 1},   {"joystick_has_pov", kInputLater, 1},
    {"joystick_check_button", kInputLater, 2}, {"joystick_xpos", kInputLater, 1}, {"joystick_ypos", kInputLater, 1},
    {"joystick_zpos", kInputLater, 1},     {"joystick_rpos", kInputLater, 1},      {"joystick_upos", kInputLater, 1},
    {"joystick_vpos", kInputLater, 1},     {"joystick_pov", kInputLater, 1},
};

const InputRow kAlwaysRows[] = {
    {"keyboard_clear", F_KeyboardClear, 1}, {"mouse_clear", F_MouseClear, 1}, {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0},        {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"keyboard_wait", kInputLater, 0},        {"mouse_wait", kInputLater, 0},          {"browser_input_capture", F_NoEffect, 1},
    {"gpio_set", F_NoEffect, 2},         {"gpio_clear", F_NoEffect, 1},      {"gpio_get", F_NoEffect, 1},
    {"gpio_set_mode", F_NoEffect, 2},    {"F_GPIO_Set_Function", F_NoEffect, 2},
};

const InputRow kGestureRows[] = {
    {"gesture_drag_time", kInputLater, 1},          {"gesture_drag_distance", kInputLater, 1},
    {"gesture_flick_speed", kInputLater, 1},        {"gesture_double_tap_time", kInputLater, 1},
    {"gesture_double_tap_distance", kInputLater, 1}, {"gesture_pinch_distance", kInputLater, 1},
    {"gesture_pinch_angle_towards", kInputLater, 1}, {"gesture_pinch_angle_away", kInputLater, 1},
    {"gesture_rotate_time", kInputLater, 1},        {"gesture_rotate_angle", kInputLater, 1},
    {"gesture_tap_count", kInputLater, 1},          {"gesture_get_drag_time", kInputLater, 0},
    {"gesture_get_drag_distance", kInputLater, 0},  {"gesture_get_flick_speed", kInputLater, 0},
    {"gesture_get_double_tap_time", kInputLater, 0}, {"gesture_get_double_tap_distance", kInputLater, 0},
    {"gesture_get_pinch_distance", kInputLater, 0}, {"gesture_get_pinch_angle_towards", kInputLater, 0},
    {"gesture_get_pinch_angle_away", kInputLater, 0}, {"gesture_get_rotate_time", kInputLater, 0},
    {"gesture_get_rotate_angle", kInputLater, 0},   {"gesture_get_tap_count", kInputLater, 0},
};

template <size_t N>
void InputRegisterRows(const InputRow (&rows)[N])
{
    for (const InputRow& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}

}  // namespace

bool Keyboard_Check(int32_t key) { return IO_KeyCheckStep(key, IOEdge::Down); }

void Function_Interaction_Register()
{
    const bool newer = Game_NewObjectModel();
    InputRegisterRows(kFirstRows);
    if (newer)
        InputRegisterRows(kVirtualKeyboardRows);
    else
        InputRegisterRows(kJoystickRows);
    InputRegisterRows(kAlwaysRows);
    if (newer)
        InputRegisterRows(kGestureRows);
}
