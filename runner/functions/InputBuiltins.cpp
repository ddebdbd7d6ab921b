/*
 * Built-ins for keyboard, mouse, legacy joystick and gesture input, plus the registration of this
 * group, which also covers the splash, dialog and high-score built-ins from other files. Most
 * built-ins pad missing arguments with Ds_PadArguments so reads never go past argc. They then
 * query or change shared input state: the per-step tables behind IO_KeyCheckStep, the live table
 * IO_Live, or Gesture_Settings. Keys the game presses itself go through the event pump, just as
 * the player's do. Function_Interaction_Register chooses row tables by object model:
 * virtual-keyboard and gesture rows only in the newer model, joystick rows only in the legacy one.
 */
#include "runner/functions/InputBuiltins.h"

#include <SDL.h>

#include <cmath>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/DialogBuiltins.h"
#include "runner/functions/HighScoreBuiltins.h"
#include "runner/functions/SplashBuiltins.h"
#include "runner/core/BuiltinResult.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/KeyMap.h"
#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Gestures.h"
#include "runner/run/InputState.h"
#include "runner/run/Joysticks.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/DataStructures.h"

// Written only by device_mouse_dbclick_enable and starts enabled.
bool Input_DoubleClickEnabled = true;

namespace {

// Key codes index the key tables directly, so only 0 to 255 are valid.
constexpr int32_t kKeyCount = 256;

bool InputKeyInRange(int32_t key) { return key >= 0 && key < kKeyCount; }

// Scripts get yes/no answers as the numbers 1 and 0.
void InputAnswer(RValue& result, bool yes) { Builtin_SetNumber(result, yes ? 1.0 : 0.0); }

// Padding to one argument means a call with none reads the spare value instead of memory past
// args.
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
    // Waiting messages are pumped before the clear, so key events already queued are taken in
    // first and then cleared with the rest.
    const int32_t key = InputKeyArgument(argc, args);
    ProcessMessages();
    if (InputKeyInRange(key))
        IO_ClearKey(key);
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t key = InputKeyArgument(argc, args);
    // A key outside 0 to 255 comes back unchanged; for example, 300 returns 300.
    Builtin_SetNumber(result, double(InputKeyInRange(key) ? IO_GetKeyMap(key) : key));
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    const int32_t key = VXGI32(args, 0), mapped = VXGI32(args, 1);
    // Both the key and its target must be in range; otherwise the map is left as it was.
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
    // -1 clears buttons 1 to 3. Any other value outside 1 to 3 is ignored, though messages were
    // still pumped.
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

// The key as it is now, between steps too: the live table, not the step's,
// with 0 (no key) and 1 (any key) as the step queries read them.
void F_KeyboardCheckDirect(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t key = InputKeyArgument(argc, args);
    // Key 0 answers 1 when no key is held, and key 1 when any key is. The scan stops at the first
    // held key.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < kKeyCount && !any; ++k)
            any = IO_Live.keyDown[k] != 0;
        return InputAnswer(result, key == 1 ? any : !any);
    }
    // Keys 2 to 255 read their own live entry. Negative keys and keys of 256 or more answer 0.
    InputAnswer(result, key >= 2 && InputKeyInRange(key) && IO_Live.keyDown[key] != 0);
}

// NumLock is on and not held.
bool InputNumLockOn()
{
    // The modifier state is read only once SDL's event subsystem is up; before that, NumLock
    // counts as off.
    const bool toggled = SDL_WasInit(SDL_INIT_EVENTS) != 0 && (SDL_GetModState() & KMOD_NUM) != 0;
    // While the NumLock key is physically held, the lock reports off even when toggled.
    return toggled && IO_Live.keyDown[VK_NUMLOCK] == 0;
}

void F_KeyboardGetNumlock(RValue& result, CInstance*, CInstance*, int, RValue*) { InputAnswer(result, InputNumLockOn()); }

// A NumLock press and release, as the player's would be, which also
// toggles the lock.
void F_KeyboardSetNumlock(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    const bool wished = VXGB(Ds_PadArguments(argc, args, 1, spare), 0);
    // Nothing is posted when the lock already matches, because each press-and-release pair flips
    // it.
    if (wished == InputNumLockOn())
        return;
    EventPump_PostKey(VK_NUMLOCK, true);
    EventPump_PostKey(VK_NUMLOCK, false);
    // The SDL modifier bit is flipped here too, so InputNumLockOn sees the new state straight away
    // rather than after the posted events are handled.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
}

// A key the game presses or releases itself reaches it through the event
// pump, as the player's keys do.
template <bool Down>
void F_KeyboardKeyPost(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t key = InputKeyArgument(argc, args);
    // Out-of-range keys are dropped silently.
    if (InputKeyInRange(key))
        EventPump_PostKey(key, Down);
}

// Whether a key or a click can still arrive: a headless run, or one on a
// driver without a display, only gets what the game itself posts.
bool InputCanArrive()
{
    // With no SDL window, or in a headless run, no player input can come in.
    if (CommandLine_Options.headlessNoDialogs || Window_GetSDLWindow() == nullptr)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The offscreen and dummy video drivers have no display to deliver input, and an unknown
    // driver (null) counts the same way.
    return driver != nullptr && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

// Pumps the window messages, sleeping 50 ms between pumps, until `arrived`
// says the awaited message came; also ends at a quit, and at once when
// nothing more can arrive.
template <typename Arrived>
void InputWait(const char* what, Arrived arrived)
{
    for (;;) {
        // Messages are pumped before each test, so a message already queued ends the wait without
        // any sleep.
        const bool quit = EventPump_ProcessMessages();
        if (arrived() || quit)
            return;
        // This check comes after the arrival test, so a key the game posted itself still ends the
        // wait in a headless run.
        if (!InputCanArrive()) {
            MainConsole->Output("%s: nothing can arrive in this run, not waiting\n", what);
            return;
        }
        SDL_Delay(50);
    }
}

void F_KeyboardWait(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The last key is reset first, so a key seen before the call cannot end the wait; only the
    // next one can.
    IO_Live.lastKey = 0;
    InputWait("keyboard_wait", [] { return IO_Live.lastKey != 0; });
}

void F_MouseWait(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // As in keyboard_wait, only a button pressed after this reset ends the wait.
    IO_Live.lastButton = MOUSE_NONE;
    InputWait("mouse_wait", [] { return IO_Live.lastButton != MOUSE_NONE; });
}

// ---- Legacy joysticks --------------------------------------------------------------

LegacyJoystickState InputJoystick(int argc, RValue* args) { return Joystick_Read(InputKeyArgument(argc, args)); }

void F_JoystickExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    InputAnswer(result, InputJoystick(argc, args).present);
}

void F_JoystickName(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Value_SetString(&result, InputJoystick(argc, args).name);
}

void F_JoystickAxes(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, double(InputJoystick(argc, args).axisCount));
}

void F_JoystickButtons(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, double(InputJoystick(argc, args).buttonCount));
}

// The capabilities' flags: a z, r, u or v axis, or a point of view.
void F_JoystickHasPov(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const LegacyJoystickState state = InputJoystick(argc, args);
    // Besides a point-of-view flag, having more than two axes counts, meaning at least one of z,
    // r, u or v exists.
    InputAnswer(result, state.present && (state.hasPov || state.axisCount > 2));
}

void F_JoystickCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    const LegacyJoystickState state = Joystick_Read(VXGI32(args, 0));
    const int32_t button = VXGI32(args, 1);
    // Buttons are a bitmask with button 1 at bit 0; for example, button 3 tests 0b100. The range
    // check keeps the shift within 0 to 31.
    InputAnswer(result, button >= 1 && button <= 32 && (state.buttons & (1u << (button - 1))) != 0);
}

void F_JoystickDirection(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const LegacyJoystickState state = InputJoystick(argc, args);
    // Only the x and y axes decide the direction.
    Builtin_SetNumber(result, double(Joystick_DirectionKey(state.present, state.axes[0], state.axes[1])));
}

void F_JoystickPov(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const LegacyJoystickState state = InputJoystick(argc, args);
    if (!state.present)
        return Builtin_SetNumber(result, 0.0);
    // The point of view is in hundredths of a degree, so 9000 gives 90.0. A negative reading
    // becomes 655.35, which, like any reading above 36000, fails the 360 test and answers -1.
    const double degrees = state.pov < 0 ? 655.35 : double(state.pov) / 100.0;
    Builtin_SetNumber(result, degrees > 360.0 ? -1.0 : degrees);
}

// One axis (0 x, 1 y, 2 z, 3 r, 4 u, 5 v) as value / 32,767 - 1.
template <int Axis>
void F_JoystickAxis(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const LegacyJoystickState state = InputJoystick(argc, args);
    // An absent joystick, or an axis index at or beyond its axis count, answers 0.
    if (!state.present || Axis >= state.axisCount)
        return Builtin_SetNumber(result, 0.0);
    // Raw values map linearly: 0 gives -1.0, 32767 gives 0.0 and 65534 gives 1.0.
    Builtin_SetNumber(result, double(state.axes[Axis]) / 32767.0 - 1.0);
}

// ---- Gesture settings --------------------------------------------------------------

// Times are set in seconds and kept as whole microseconds; distances in
// inches, angles in degrees, as given.
enum class GestureTime { Drag, DoubleTap, Rotate };
enum class GestureValue { DragDistance, FlickSpeed, DoubleTapDistance, PinchDistance, PinchTowards, PinchAway, RotateAngle };

// Rotate, and any value outside the enum, falls through to the return after the switch.
int64_t& GestureTimeSetting(GestureTime which)
{
    switch (which) {
    case GestureTime::Drag: return Gesture_Settings.dragTime;
    case GestureTime::DoubleTap: return Gesture_Settings.doubleTapTime;
    case GestureTime::Rotate: break;
    }
    return Gesture_Settings.rotateTime;
}

// As with the times, RotateAngle is served by the return after the switch.
float& GestureValueSetting(GestureValue which)
{
    switch (which) {
    case GestureValue::DragDistance: return Gesture_Settings.dragDistance;
    case GestureValue::FlickSpeed: return Gesture_Settings.flickSpeed;
    case GestureValue::DoubleTapDistance: return Gesture_Settings.doubleTapDistance;
    case GestureValue::PinchDistance: return Gesture_Settings.pinchDistance;
    case GestureValue::PinchTowards: return Gesture_Settings.pinchAngleTowards;
    case GestureValue::PinchAway: return Gesture_Settings.pinchAngleAway;
    case GestureValue::RotateAngle: break;
    }
    return Gesture_Settings.rotateAngle;
}

double InputRealArgument(int argc, RValue* args)
{
    RValue spare[1];
    return VXGR(Ds_PadArguments(argc, args, 1, spare), 0);
}

template <GestureTime Which>
void F_GestureSetTime(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // Seconds become microseconds; for example, 0.25 gives 250000.
    const double microseconds = InputRealArgument(argc, args) * 1000000.0;
    // Out-of-range times are held at the ends of the range, never wrapped.
    const double limit = 9.0e18;
    GestureTimeSetting(Which) = int64_t(std::isnan(microseconds) ? 0.0 : std::fmax(-limit, std::fmin(limit, microseconds)));
}

template <GestureTime Which>
void F_GestureGetTime(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Read back in seconds, so a stored 250000 returns 0.25.
    Builtin_SetNumber(result, double(GestureTimeSetting(Which)) / 1000000.0);
}

template <GestureValue Which>
void F_GestureSetValue(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // The value is narrowed to float, so the getter may return it with float precision only.
    GestureValueSetting(Which) = float(InputRealArgument(argc, args));
}

template <GestureValue Which>
void F_GestureGetValue(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(GestureValueSetting(Which)));
}

void F_GestureTapCount(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    // The tap count is kept as a truth value, so any nonzero argument counts as set.
    Gesture_Settings.tapCount = VXGB(Ds_PadArguments(argc, args, 1, spare), 0);
}

void F_GestureGetTapCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    InputAnswer(result, Gesture_Settings.tapCount);
}

// Built-ins that do nothing on the desktop.
void F_NoEffect(RValue&, CInstance*, CInstance*, int, RValue*) {}

// One registration row: the script name, the handler, and the argument count passed to
// Function_Register.
struct InputRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Rows always registered first, in this order. They include the splash, dialog and high-score
// built-ins defined in other files; the sync and async get_integer and get_string share handlers.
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
    {"show_menu_pos", F_DialogFixed<DialogFixed_ShowMenuPos>, 4}, {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetValueAsync, 2}, {"get_string", F_GetString, 2}, {"get_string_async", F_GetValueAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2}, {"get_color", F_DialogFixed<DialogFixed_GetColor>, 1},
    {"get_open_filename", F_GetOpenFilename, 2}, {"get_save_filename", F_GetSaveFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilename, 4}, {"get_save_filename_ext", F_GetSaveFilename, 4},
    {"get_directory", F_DialogFixed<DialogFixed_GetDirectory>, 1},
    {"get_directory_alt", F_DialogFixed<DialogFixed_GetDirectoryAlt>, 2}, {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1}, {"keyboard_key_press", F_KeyboardKeyPost<true>, 1},
    {"keyboard_key_release", F_KeyboardKeyPost<false>, 1}, {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1}, {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1}, {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1}, {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"mouse_check_button", F_MouseCheck<IOEdge::Down>, 1},
    {"mouse_check_button_pressed", F_MouseCheck<IOEdge::Pressed>, 1},
    {"mouse_check_button_released", F_MouseCheck<IOEdge::Released>, 1}, {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};

// These rows are registered only in the newer object model, and all of them do nothing here.
const InputRow kVirtualKeyboardRows[] = {
    {"keyboard_virtual_show", F_NoEffect, 4},
    {"keyboard_virtual_hide", F_NoEffect, 0},
    {"keyboard_virtual_status", F_NoEffect, 0},
    {"keyboard_virtual_height", F_NoEffect, 0},
};

// These rows are registered only in the legacy object model. Each axis row is its own
// F_JoystickAxis instance.
const InputRow kJoystickRows[] = {
    {"joystick_exists", F_JoystickExists, 1},
    {"joystick_direction", F_JoystickDirection, 1},
    {"joystick_name", F_JoystickName, 1},
    {"joystick_axes", F_JoystickAxes, 1},
    {"joystick_buttons", F_JoystickButtons, 1},
    {"joystick_has_pov", F_JoystickHasPov, 1},
    {"joystick_check_button", F_JoystickCheckButton, 2},
    {"joystick_xpos", F_JoystickAxis<0>, 1},
    {"joystick_ypos", F_JoystickAxis<1>, 1},
    {"joystick_zpos", F_JoystickAxis<2>, 1},
    {"joystick_rpos", F_JoystickAxis<3>, 1},
    {"joystick_upos", F_JoystickAxis<4>, 1},
    {"joystick_vpos", F_JoystickAxis<5>, 1},
    {"joystick_pov", F_JoystickPov, 1},
};

// These rows are registered in both models, after the model-specific rows. The GPIO and browser
// rows do nothing.
const InputRow kAlwaysRows[] = {
    {"keyboard_clear", F_KeyboardClear, 1}, {"mouse_clear", F_MouseClear, 1}, {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0},        {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"keyboard_wait", F_KeyboardWait, 0},        {"mouse_wait", F_MouseWait, 0},          {"browser_input_capture", F_NoEffect, 1},
    {"gpio_set", F_NoEffect, 2},         {"gpio_clear", F_NoEffect, 1},      {"gpio_get", F_NoEffect, 1},
    {"gpio_set_mode", F_NoEffect, 2},    {"F_GPIO_Set_Function", F_NoEffect, 2},
};

// These rows are registered only in the newer object model. Setters take one argument and getters
// none.
const InputRow kGestureRows[] = {
    {"gesture_drag_time", F_GestureSetTime<GestureTime::Drag>, 1},
    {"gesture_drag_distance", F_GestureSetValue<GestureValue::DragDistance>, 1},
    {"gesture_flick_speed", F_GestureSetValue<GestureValue::FlickSpeed>, 1},
    {"gesture_double_tap_time", F_GestureSetTime<GestureTime::DoubleTap>, 1},
    {"gesture_double_tap_distance", F_GestureSetValue<GestureValue::DoubleTapDistance>, 1},
    {"gesture_pinch_distance", F_GestureSetValue<GestureValue::PinchDistance>, 1},
    {"gesture_pinch_angle_towards", F_GestureSetValue<GestureValue::PinchTowards>, 1},
    {"gesture_pinch_angle_away", F_GestureSetValue<GestureValue::PinchAway>, 1},
    {"gesture_rotate_time", F_GestureSetTime<GestureTime::Rotate>, 1},
    {"gesture_rotate_angle", F_GestureSetValue<GestureValue::RotateAngle>, 1},
    {"gesture_tap_count", F_GestureTapCount, 1},
    {"gesture_get_drag_time", F_GestureGetTime<GestureTime::Drag>, 0},
    {"gesture_get_drag_distance", F_GestureGetValue<GestureValue::DragDistance>, 0},
    {"gesture_get_flick_speed", F_GestureGetValue<GestureValue::FlickSpeed>, 0},
    {"gesture_get_double_tap_time", F_GestureGetTime<GestureTime::DoubleTap>, 0},
    {"gesture_get_double_tap_distance", F_GestureGetValue<GestureValue::DoubleTapDistance>, 0},
    {"gesture_get_pinch_distance", F_GestureGetValue<GestureValue::PinchDistance>, 0},
    {"gesture_get_pinch_angle_towards", F_GestureGetValue<GestureValue::PinchTowards>, 0},
    {"gesture_get_pinch_angle_away", F_GestureGetValue<GestureValue::PinchAway>, 0},
    {"gesture_get_rotate_time", F_GestureGetTime<GestureTime::Rotate>, 0},
    {"gesture_get_rotate_angle", F_GestureGetValue<GestureValue::RotateAngle>, 0},
    {"gesture_get_tap_count", F_GestureGetTapCount, 0},
};

template <size_t N>
void InputRegisterRows(const InputRow (&rows)[N])
{
    // Every row is registered with the same true flag.
    for (const InputRow& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}

}  // namespace

// Reads the per-step down state, not the live table that keyboard_check_direct reads.
bool Keyboard_Check(int32_t key) { return IO_KeyCheckStep(key, IOEdge::Down); }

void Function_Interaction_Register()
{
    // The model is read once, so the rows it selects stay consistent for the whole registration.
    const bool newer = Game_NewObjectModel();
    InputRegisterRows(kFirstRows);
    // Either the virtual-keyboard rows or the joystick rows are registered, never both.
    if (newer)
        InputRegisterRows(kVirtualKeyboardRows);
    else
        InputRegisterRows(kJoystickRows);
    InputRegisterRows(kAlwaysRows);
    // Gesture rows come last and only in the newer model.
    if (newer)
        InputRegisterRows(kGestureRows);
}
