/*
 * Implements the gamepad_ script functions over the CGamepad slots that Gamepad_Get returns, plus
 * the controller mapping database. Handlers that address a pad read its slot from argument 0. A
 * missing pad yields 0, empty text or a fixed message rather than an error. The calls that read
 * pad input first go through NeedsSupport, which shares one g_unsupportedLogged flag so the
 * missing-subsystem note prints at most once per run. Registration fills the name table and then
 * loads the database.
 */
#include "runner/functions/GamepadBuiltins.h"

#include <cstdint>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/run/Gamepad.h"
#include "runner/run/GamepadDevices.h"
#include "runner/run/GamepadMapping.h"

namespace gamepad_builtins {
namespace {

using Args = RValue*;

// Set once the note has printed; nothing in this file clears it again.
bool g_unsupportedLogged = false;

// Calls that read the pads say once per run when the game-controller
// subsystem is missing, then go on.
void NeedsSupport()
{
    // Support is tested first, so the flag is only ever set when the subsystem is missing.
    if (Gamepad_Supported() || g_unsupportedLogged)
        return;
    g_unsupportedLogged = true;
    MainConsole->Output("!!!!! %s not found. Gamepad support disabled", "SDL game controller subsystem");
}

// Returns nullptr for any slot Gamepad_Get does not give a pad for, and every caller checks for
// that.
CGamepad* Pad(const RValue* args) { return Gamepad_Get(VXGI32(args, 0)); }

void Text(RValue& result, const std::string& text)
{
    // The result may already hold a value, so it is released and its flags cleared before the new
    // string is set.
    Value_Release(&result);
    result.flags = 0;
    Value_InitString(&result, text.c_str());
}

void F_IsSupported(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Gamepad_Supported() ? 1 : 0); }
void F_GetDeviceCount(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Gamepad_SlotCount()); }

void F_IsConnected(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    Builtin_SetNumber(result, pad != nullptr && pad->IsConnected() ? 1 : 0);
}

void F_GetDescription(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    // A missing pad gives an empty string.
    Text(result, pad != nullptr ? pad->description : "");
}

void F_GetButtonThreshold(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    Builtin_SetNumber(result, pad != nullptr ? pad->threshold : 0.0);
}

void F_GetAxisDeadzone(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    Builtin_SetNumber(result, pad != nullptr ? pad->deadZone : 0.0);
}

// A value outside 0-1 is refused with the message and changes nothing.
void SetRanged(Args args, float CGamepad::*field, const char* message)
{
    CGamepad* pad = Pad(args);
    const double value = VXGR(args, 1);
    // The range test comes before the pad test, so a value such as 1.5 shows the message even for
    // a missing pad. Both 0 and 1 are accepted, and the value is narrowed to float.
    if (value < 0.0 || value > 1.0) {
        Error_ShowMessage(message, false);
        return;
    }
    if (pad != nullptr)
        pad->*field = float(value);
}

void F_SetButtonThreshold(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The member pointer picks which float field SetRanged writes.
    SetRanged(args, &CGamepad::threshold, "Button threshold is outside the accepted range");
}

void F_SetAxisDeadzone(RValue&, CInstance*, CInstance*, int, Args args)
{
    SetRanged(args, &CGamepad::deadZone, "Axis dead zone is outside the accepted range");
}

// Instantiated with a count method for buttons, axes and hats in the table; a missing pad counts
// 0.
template <int32_t (CGamepad::*Count)() const>
void F_Count(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    Builtin_SetNumber(result, pad != nullptr ? (pad->*Count)() : 0);
}

enum class ButtonQuery { Down, Pressed, Released, Value };

template <ButtonQuery Query>
void F_Button(RValue& result, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    const CGamepad* pad = Pad(args);
    double answer = 0.0;
    if (pad != nullptr) {
        // The script's button number is mapped through ResolveButton before any query. Value
        // returns ButtonValue's number as is, while the other three return 1 or 0.
        const int32_t button = pad->ResolveButton(VXGI32(args, 1));
        switch (Query) {
        case ButtonQuery::Down: answer = pad->ButtonDown(button) ? 1 : 0; break;
        case ButtonQuery::Pressed: answer = pad->ButtonPressed(button) ? 1 : 0; break;
        case ButtonQuery::Released: answer = pad->ButtonReleased(button) ? 1 : 0; break;
        case ButtonQuery::Value: answer = pad->ButtonValue(button); break;
        }
    }
    Builtin_SetNumber(result, answer);
}

void F_AxisValue(RValue& result, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    const CGamepad* pad = Pad(args);
    // The axis number is resolved too, while the hat query below passes its index through
    // unresolved.
    Builtin_SetNumber(result, pad != nullptr ? pad->AxisValue(pad->ResolveAxis(VXGI32(args, 1))) : 0.0);
}

void F_HatValue(RValue& result, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    const CGamepad* pad = Pad(args);
    Builtin_SetNumber(result, pad != nullptr ? pad->HatValue(VXGI32(args, 1)) : 0);
}

void F_RemoveMapping(RValue&, CInstance*, CInstance*, int, Args args)
{
    // With no pad nothing happens and the result is untouched; the same holds for test_mapping and
    // set_vibration.
    if (CGamepad* pad = Pad(args))
        pad->ClearMapping();
}

void F_TestMapping(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CGamepad* pad = Pad(args))
        pad->SetMappingFromString(VXGS(args, 1));
}

void F_GetMapping(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    // An out-of-range slot and a pad with no mapping each get their own fixed text.
    if (pad == nullptr)
        Text(result, "device index out of range");
    else
        Text(result, pad->mapping != nullptr ? Mapping_ToString(pad->mapping) : "no mapping");
}

void F_GetGuid(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CGamepad* pad = Pad(args);
    if (pad == nullptr)
        Text(result, "device index out of range");
    else
        Text(result, pad->guid.empty() ? "none" : pad->guid);
}

void F_SetVibration(RValue&, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    if (CGamepad* pad = Pad(args))
        pad->SetVibration(VXGF(args, 1), VXGF(args, 2));
}

// Added to the database, so that a device found later is mapped by it.
void F_AddMappingFromString(RValue&, CInstance*, CInstance*, int, Args args)
{
    const char* text = VXGS(args, 0);
    // A failed parse only logs the text (empty if null) and adds nothing.
    GamepadMapping* mapping = Mapping_Parse(text);
    if (mapping == nullptr) {
        MainConsole->Output("Unable to parse mapping string - %s\n", text != nullptr ? text : "");
        return;
    }
    Mapping_Add(mapping);
}

void F_AddMappingFromFile(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Returns whatever Mapping_LoadFile returns.
    Builtin_SetNumber(result, Mapping_LoadFile(VXGS(args, 0)));
}

void F_GetHardwareMappings(RValue& result, CInstance*, CInstance*, int, Args) { Text(result, Mapping_ListAll()); }

void F_SetColour(RValue&, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    // Only logs, without touching any pad: it keeps the low 24 bits and sets bit 24, so 0x12345678
    // prints as 0x1345678.
    MainConsole->Output("setting pad color to 0x%x\n", (VXGU32(args, 1) & 0xFFFFFFu) | 0x1000000u);
}

void F_SetOption(RValue& result, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    const char* name = VXGS(args, 1);
    // Setting an option always logs a failure and returns 0.
    MainConsole->Output("Failed to set option '%s' for gamepad %d.\n", name != nullptr ? name : "", VXGI32(args, 0));
    Builtin_SetNumber(result, 0.0);
}

void F_GetOption(RValue& result, CInstance*, CInstance*, int, Args args)
{
    NeedsSupport();
    const char* name = VXGS(args, 1);
    MainConsole->Output("Could not get option '%s' for gamepad %d.\n", name != nullptr ? name : "", VXGI32(args, 0));
    Value_Release(&result);
    // Getting an option always logs and leaves result undefined.
    result.kind = VALUE_UNDEFINED;
}

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// gamepad_set_color and gamepad_set_colour share one handler, and the three count rows are one
// template on different methods.
const Row kRows[] = {
    {"gamepad_is_supported", F_IsSupported, 0},
    {"gamepad_get_device_count", F_GetDeviceCount, 0},
    {"gamepad_is_connected", F_IsConnected, 1},
    {"gamepad_get_description", F_GetDescription, 1},
    {"gamepad_get_button_threshold", F_GetButtonThreshold, 1},
    {"gamepad_set_button_threshold", F_SetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", F_GetAxisDeadzone, 1},
    {"gamepad_set_axis_deadzone", F_SetAxisDeadzone, 2},
    {"gamepad_button_count", F_Count<&CGamepad::GetButtonCount>, 1},
    {"gamepad_button_check", F_Button<ButtonQuery::Down>, 2},
    {"gamepad_button_check_pressed", F_Button<ButtonQuery::Pressed>, 2},
    {"gamepad_button_check_released", F_Button<ButtonQuery::Released>, 2},
    {"gamepad_button_value", F_Button<ButtonQuery::Value>, 2},
    {"gamepad_axis_count", F_Count<&CGamepad::GetAxisCount>, 1},
    {"gamepad_axis_value", F_AxisValue, 2},
    {"gamepad_hat_value", F_HatValue, 2},
    {"gamepad_hat_count", F_Count<&CGamepad::GetHatCount>, 1},
    {"gamepad_remove_mapping", F_RemoveMapping, 1},
    {"gamepad_test_mapping", F_TestMapping, 2},
    {"gamepad_get_mapping", F_GetMapping, 1},
    {"gamepad_get_guid", F_GetGuid, 1},
    {"gamepad_set_vibration", F_SetVibration, 3},
    {"gamepad_add_hardware_mapping_from_string", F_AddMappingFromString, 1},
    {"gamepad_add_hardware_mapping_from_file", F_AddMappingFromFile, 1},
    {"gamepad_get_hardware_mappings", F_GetHardwareMappings, 0},
    {"gamepad_set_color", F_SetColour, 2},
    {"gamepad_set_colour", F_SetColour, 2},
    {"gamepad_set_option", F_SetOption, 3},
    {"gamepad_get_option", F_GetOption, 2},
};

}  // namespace
}  // namespace gamepad_builtins

void Gamepad_RegisterBuiltins()
{
    for (const gamepad_builtins::Row& row : gamepad_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
    // The database is loaded only after every name has been registered.
    Gamepad_LoadDatabase();
}
