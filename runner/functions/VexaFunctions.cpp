/*
 * Registers script built-ins by name with an argument count, from static tables of name, function
 * and count rows, and implements the ones answered in this file: pointer devices, virtual keys,
 * GUI size, application surface, operating-system queries and launching another game file.
 * VexaRegister feeds each table row by row to Function_Register. RegisterVexaFunctions and
 * RegisterWin8Functions each register several tables, and Function_Vexa_Register runs both;
 * InitPushFunctions registers its table separately. The built-ins share runner-wide state rather
 * than their own: GUI, IO_VirtualKeys, IO_Step, AppSurface, the Run_Launch values and the
 * release-mode flag. The achievement cache is initialised in RegisterVexaFunctions before any
 * achievement built-in is registered, and VexaFunctions_Shutdown saves it.
 */
#include "runner/functions/VexaFunctions.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AchievementCache.h"
#include "runner/functions/DigestBuiltins.h"
#include "runner/support/MachineId.h"
#include "runner/run/PauseEvent.h"
#include "runner/functions/ServiceBuiltins.h"
#include "runner/functions/UrlBuiltins.h"
#include "runner/functions/VertexBufferBuiltins.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/GuiView.h"
#include "runner/platform/DesktopQueries.h"
#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameLaunch.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/VirtualKeys.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSMap.h"
#include "runner/support/SaveSandbox.h"
#include "runner/vm/OperatorBuiltins.h"
#include "runner/support/SupportAbsent.h"

// Read here only by F_VxgPlayerRestarted, where it makes the answer 1 even on the first pass.
bool Vexa_Restarted = false;
// 1 means release mode, 0 means checked mode. Runner_SetReleaseMode writes it together with the
// grid and vertex-buffer switches, so the three stay in step whenever that function is the one
// changing it.
uint8_t Runner_ReleaseMode = 1;

// Flips the runner flag, the data-structure grid versions and the vertex-buffer writers in one
// call, so scripts never see the grids in one mode and the vertex writers in the other. The
// kwl_release_mode built-in is the script's way in.
void Runner_SetReleaseMode(bool on)
{
    Runner_ReleaseMode = on ? 1 : 0;
    DsGrid_UseReleaseVersions(on);
    VertexBuffer_UseFastWriters(on);
}

namespace {

// Length of the per-device window coordinate arrays in IO_Step; DeviceRaw and F_DeviceMouseToGui
// accept device indices 0 to 9 only and reject anything else before indexing.
constexpr int32_t kPointerDevices = 10;
// Written as the GUI x and y offset whenever a call supplies none. It equals 2^31, one past the
// largest int32, so it cannot collide with any offset an int32 coordinate could hold.
constexpr double kNoGuiOffset = 2147483648.0;

// One registration row. argc is the count handed to Function_Register; rows with -1 include
// winphone_tile_cycle_images, whose function itself accepts one to nine arguments.
struct VexaRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// A primary language identifier paired with one of its codes; rows sharing an id are aliases of
// one another.
struct LanguageCode {
    // Rows with equal id are looked up as one language, and OS_LanguageCodeFor answers with the
    // code of the first such row.
    int32_t id;
    const char* code;
};

// Primary language identifier and code, in search order: the first match
// wins, so 0x2e gives "dsb" and the second 0x03 row is never reached.
const LanguageCode kLanguageCodeTable[] = {
    {0x36, "af"}, {0x1c, "sq"}, {0x84, "gsw"}, {0x5e, "am"}, {0x01, "ar"}, {0x2b, "hy"}, {0x4d, "as"}, {0x2c, "az"},
    {0x6d, "ba"}, {0x2d, "eu"}, {0x23, "be"}, {0x45, "bn"}, {0x7e, "br"}, {0x02, "bg"}, {0x92, "ku"}, {0x5c, "chr"},
    {0x03, "ca"}, {0x04, "zh"}, {0x83, "co"}, {0x1a, "hr"}, {0x05, "cs"}, {0x06, "da"}, {0x8c, "prs"}, {0x65, "dv"},
    {0x13, "nl"}, {0x09, "en"}, {0x25, "et"}, {0x38, "fo"}, {0x64, "fil"}, {0x0b, "fi"}, {0x0c, "fr"}, {0x62, "fy"},
    {0x56, "gl"}, {0x37, "ka"}, {0x07, "de"}, {0x08, "el"}, {0x6f, "kl"}, {0x47, "gu"}, {0x68, "ha"}, {0x75, "haw"},
    {0x0d, "he"}, {0x39, "hi"}, {0x0e, "hu"}, {0x0f, "is"}, {0x70, "ig"}, {0x21, "id"}, {0x5d, "iu"}, {0x3c, "ga"},
    {0x34, "xh"}, {0x35, "zu"}, {0x10, "it"}, {0x11, "ja"}, {0x4b, "kn"}, {0x3f, "kk"}, {0x53, "kh"}, {0x86, "qut"},
    {0x87, "rw"}, {0x57, "kok"}, {0x12, "ko"}, {0x40, "ky"}, {0x54, "lo"}, {0x26, "lv"}, {0x27, "lt"}, {0x2e, "dsb"},
    {0x6e, "lb"}, {0x2f, "mk"}, {0x3e, "ms"}, {0x4c, "ml"}, {0x3a, "mt"}, {0x81, "mi"}, {0x7a, "arn"}, {0x4e, "mr"},
    {0x7c, "moh"}, {0x50, "mn"}, {0x61, "ne"}, {0x14, "no"}, {0x82, "oc"}, {0x48, "or"}, {0x63, "ps"}, {0x15, "pl"},
    {0x16, "pt"}, {0x67, "ff"}, {0x46, "pa"}, {0x6b, "quz"}, {0x18, "ro"}, {0x17, "rm"}, {0x19, "ru"}, {0x85, "sah"},
    {0x3b, "smn"}, {0x4f, "sa"}, {0x6c, "nso"}, {0x32, "tn"}, {0x5b, "si"}, {0x1b, "sk"}, {0x24, "sl"}, {0x0a, "es"},
    {0x41, "sw"}, {0x1d, "sv"}, {0x5a, "syr"}, {0x28, "tg"}, {0x5f, "tzm"}, {0x49, "ta"}, {0x44, "tt"}, {0x4a, "te"},
    {0x1e, "th"}, {0x51, "bo"}, {0x73, "ti"}, {0x1f, "tr"}, {0x42, "tk"}, {0x22, "uk"}, {0x2e, "hsb"}, {0x20, "ur"},
    {0x80, "ug"}, {0x43, "uz"}, {0x03, "ca"}, {0x2a, "vi"}, {0x52, "cy"}, {0x88, "wo"}, {0x78, "ii"}, {0x6a, "yo"},
};

// Replaces whatever result held with a copy of text. The old contents are released first, so a
// result that arrived holding a string or array is not leaked, and pString is cleared so no stale
// pointer stays in the value. A null text becomes the empty string.
void VexaString(RValue& result, const char* text)
{
    Value_Release(&result);
    result.pString = nullptr;
    result.kind = VALUE_STRING;
    Value_InitString(&result, text != nullptr ? text : "");
}

// Arguments as a built-in reads them: positions the call did not pass read
// as undefined.
struct VexaArgs {
    // Ds_PadArguments returns either the caller's args or a pointer into spare, so values may
    // point inside this object: it must outlive every read of values and must not be copied. Each
    // built-in declares it first and reads only through values.
    VexaArgs(int argc, RValue* args, int wanted) { values = Ds_PadArguments(argc, args, wanted, spare); }
    // Storage for positions the call did not pass; the padded entries read as undefined.
    RValue spare[4];
    RValue* values;
};

// Every row of kWin8Rows lands here whatever its arguments: the result is 0 and one console line
// is written per call.
void F_Win8NotSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, 0.0);
    MainConsole->Output("Windows8 functionality not supported\n");
}

// Every row of kUwpRows lands here: result 0 and one console line per call.
void F_UwpNotSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, 0.0);
    MainConsole->Output("Windows UWP functionality not supported\n");
}

// The Windows Phone tile names: one line naming the platform; the names
// that take one text first check that exactly one string was passed.
void F_WinPhoneTile(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // One function serves every row of kWinPhoneRows, so the name the script called is fetched at
    // call time and the behaviour below is chosen by comparing against it.
    const char* name = Function_CurrentName();
    struct Check {
        const char* name;
        const char* what;
    };
    // Names that take a single string argument; count, both background colour spellings and
    // wide_content are absent and so go unchecked.
    static const Check kChecked[] = {
        {"winphone_tile_title", "title"},
        {"winphone_tile_back_title", "title"},
        {"winphone_tile_back_content", "content"},
        {"winphone_tile_back_content_wide", "content"},
        {"winphone_tile_front_image", "filename"},
        {"winphone_tile_front_image_small", "filename"},
        {"winphone_tile_front_image_wide", "filename"},
        {"winphone_tile_back_image", "filename"},
        {"winphone_tile_back_image_wide", "filename"},
        {"winphone_tile_icon_image", "filename"},
        {"winphone_tile_small_icon_image", "filename"},
        {"winphone_tile_small_background_image", "filename"},
    };
    // A checked name called with a wrong count or a non-string first argument reports the
    // parameter name, sets 0 and returns before the platform message. Example:
    // winphone_tile_title(5) prints "incorrect arguments to winphone_tile_title( title )". The
    // argc test comes first, so args[0] is read only when exactly one argument exists.
    for (const Check& check : kChecked)
        if (std::strcmp(name, check.name) == 0 && (argc != 1 || Value_Kind(&args[0]) != VALUE_STRING)) {
            MainConsole->Output("incorrect arguments to %s( %s )\n", name, check.what);
            Builtin_SetNumber(result, 0.0);
            return;
        }
    // cycle_images accepts one to nine arguments and checks only that the first is a string. A bad
    // call shows "Illegal argument count" and returns with the result left as it arrived; argc is
    // tested before args[0] is read, so zero arguments never touch args.
    if (std::strcmp(name, "winphone_tile_cycle_images") == 0
        && (argc < 1 || argc > 9 || Value_Kind(&args[0]) != VALUE_STRING)) {
        MainConsole->Output(
            "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
        Error_Show("Illegal argument count", false);
        return;
    }
    // Every call that passed its checks, and every unchecked name, reaches this message.
    MainConsole->Output("Windows Phone functionality not supported on this platform\n");
    // The count and both background colour names leave the result as it arrived; every other name
    // sets 0.
    if (std::strcmp(name, "winphone_tile_count") != 0 && std::strcmp(name, "winphone_tile_background_color") != 0
        && std::strcmp(name, "winphone_tile_background_colour") != 0)
        Builtin_SetNumber(result, 0.0);
}

// Only this push row prints; the other rows of kPushRows answer -1 through Stub_ReturnMinusOne
// without output.
void F_PushLocalNotification(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, 0.0);
    MainConsole->Output("Push notification functionality not supported on this platform\n");
}

// ---- Pointer devices ----

template <IOEdge Edge>
void F_DeviceMouseCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Script order is (device, button) and IO_MouseCheck receives the second argument first, then
    // the first. The Edge template argument picks held, pressed or released, so each registration
    // row gets its own instantiation. Missing arguments read as undefined through the padding.
    VexaArgs a(argc, args, 2);
    Builtin_SetNumber(result, IO_MouseCheck(VXGI32(a.values, 1), VXGI32(a.values, 0), Edge) ? 1.0 : 0.0);
}

void F_DeviceMouseX(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // Position of the given device in room coordinates, as Device_MouseRoomX reports it, widened
    // to a number.
    Builtin_SetNumber(result, double(Device_MouseRoomX(VXGI32(a.values, 0))));
}

void F_DeviceMouseY(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    Builtin_SetNumber(result, double(Device_MouseRoomY(VXGI32(a.values, 0))));
}

// Window coordinates of a device from this step's input snapshot. An index outside 0 to 9 answers
// 0 instead of reading past the arrays: device 10 gives 0, as does -1.
int32_t DeviceRaw(int32_t device, bool vertical)
{
    if (device < 0 || device >= kPointerDevices)
        return 0;
    return vertical ? IO_Step.windowY[device] : IO_Step.windowX[device];
}

void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    Builtin_SetNumber(result, double(DeviceRaw(VXGI32(a.values, 0), false)));
}

void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    Builtin_SetNumber(result, double(DeviceRaw(VXGI32(a.values, 0), true)));
}

template <bool Vertical>
void F_DeviceMouseToGui(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // Casting to unsigned turns a negative device such as -1 into 4294967295, so one comparison
    // rejects both ends of the range. On a rejected device the result is left as it arrived.
    const uint32_t device = uint32_t(VXGI32(a.values, 0));
    if (device >= uint32_t(kPointerDevices))
        return;
    const float rx = float(DeviceRaw(int32_t(device), false)), ry = float(DeviceRaw(int32_t(device), true));
    const float* m = GUI.inverseView;
    // Maps the raw window point (rx, ry, 0, 1) through the inverse GUI view matrix: the terms at
    // 12 and 13 are added without a factor, as the translation. Example: an identity matrix with
    // m[12] = -10 turns raw x 100 into 90. The floor then gives whole GUI units, so 90.7 becomes
    // 90 and -0.5 becomes -1.
    const float gui = Vertical ? rx * m[1] + ry * m[5] + m[13] : rx * m[0] + ry * m[4] + m[12];
    Builtin_SetNumber(result, std::floor(double(gui)));
}

void F_Zero(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, 0.0); }
void F_One(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, 1.0); }
void F_MinusOneReal(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, -1.0); }
// Leaves the result exactly as the caller passed it in.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_EmptyString(RValue& result, CInstance*, CInstance*, int, RValue*) { VexaString(result, ""); }

// ---- Virtual keys ----

void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 5);
    // A negative slot means every virtual key slot is taken; the script then gets -1 and no slot
    // changes.
    const int32_t slot = IO_FindFreeVirtualKey();
    if (slot < 0) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    VirtualKeySlot& key = IO_VirtualKeys[slot];
    // Arguments in order: left, top, width, height and the key code the area stands for.
    key.left = VXGI32(a.values, 0);
    key.top = VXGI32(a.values, 1);
    key.width = VXGI32(a.values, 2);
    key.height = VXGI32(a.values, 3);
    key.key = VXGI32(a.values, 4);
    // Wrapping, not overflow, for sizes no screen has.
    key.right = int32_t(uint32_t(key.left) + uint32_t(key.width));
    key.bottom = int32_t(uint32_t(key.top) + uint32_t(key.height));
    // The flags are replaced, not merged, so a new key starts with only the in-use bit, not shown
    // until virtual_key_show. u, v and button are cleared so nothing from an earlier occupant of
    // the slot carries over.
    key.flags = VIRTUAL_KEY_IN_USE;
    key.u = key.v = 0;
    key.button = 0;
    // The handle is slot plus one, so handle 0 never names a slot: slot 0 gives handle 1, and
    // VirtualKeyHandle subtracts the one again.
    Builtin_SetNumber(result, double(slot + 1));
}

// The slot of a handle argument, or -1 after "Illegal virtual key handle".
int32_t VirtualKeyHandle(int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // Handle 0 or an undefined argument gives slot -1 and the error; so does a handle of
    // VIRTUAL_KEY_COUNT + 1. Handle 1 gives slot 0.
    const int32_t slot = VXGI32(a.values, 0) - 1;
    if (slot < 0 || slot >= VIRTUAL_KEY_COUNT) {
        Error_Show("Illegal virtual key handle", false);
        return -1;
    }
    return slot;
}

void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // After a bad handle the error has already been shown, so nothing more is done and the result
    // is left untouched.
    const int32_t slot = VirtualKeyHandle(argc, args);
    if (slot >= 0)
        IO_DeleteVirtualKey(slot);
}

void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t slot = VirtualKeyHandle(argc, args);
    // Sets only the shown bit; the in-use bit and any other bits keep their values.
    if (slot >= 0)
        IO_VirtualKeys[slot].flags |= VIRTUAL_KEY_SHOWN;
}

void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t slot = VirtualKeyHandle(argc, args);
    // The complement is cast to uint16_t before the and, so only the shown bit is cleared and the
    // other bits survive.
    if (slot >= 0)
        IO_VirtualKeys[slot].flags &= uint16_t(~VIRTUAL_KEY_SHOWN);
}

// ---- Display and application surface ----

int32_t BackBufferWidth() { return GameWindow.clientWidth; }
// Both back-buffer sizes are the game window's client area; they serve as the GUI size when none
// is set and as the far corner in application_get_position.
int32_t BackBufferHeight() { return GameWindow.clientHeight; }

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(Desktop_DpiX()));
}

void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(Desktop_DpiY()));
}

// Before a graphics device exists the GUI fields are only stored and the view is not rebuilt.
void RebuildGuiView()
{
    if (Graphics_Device() != nullptr)
        Graphics_SetGUIView();
}

void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 2);
    // An explicit size turns maximising off and resets offsets to kNoGuiOffset and scales to 1, so
    // nothing from an earlier display_set_gui_maximise remains.
    GUI.width = VXGI32(a.values, 0);
    GUI.height = VXGI32(a.values, 1);
    GUI.maximise = false;
    GUI.xoffset = GUI.yoffset = kNoGuiOffset;
    GUI.xscale = GUI.yscale = 1.0f;
    RebuildGuiView();
    Builtin_SetNumber(result, 0.0);
}

void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // A negative width, as maximising leaves it, means the GUI follows the back buffer: after
    // display_set_gui_maximise in a 1280-wide window the answer is 1280.
    Builtin_SetNumber(result, double(GUI.width >= 0 ? GUI.width : BackBufferWidth()));
}

void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(GUI.height >= 0 ? GUI.height : BackBufferHeight()));
}

// Registered with 2; reads up to four floats, as many as were passed.
void F_DisplaySetGuiMaximise(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // Starts from the defaults (no offsets, scale 1, size -1), then overrides them from the
    // arguments in order xscale, yscale, xoffset, yoffset. args is read directly, so only
    // positions below argc are touched: a call with one argument 2 gives xscale 2 and yscale 1.
    // The result is left untouched.
    GUI.maximise = true;
    GUI.xoffset = GUI.yoffset = kNoGuiOffset;
    GUI.xscale = GUI.yscale = 1.0f;
    GUI.width = GUI.height = -1;
    if (argc > 0)
        GUI.xscale = VXGF(args, 0);
    if (argc > 1)
        GUI.yscale = VXGF(args, 1);
    if (argc > 2)
        GUI.xoffset = double(VXGF(args, 2));
    if (argc > 3)
        GUI.yoffset = double(VXGF(args, 3));
    RebuildGuiView();
}

void F_ApplicationSurfaceEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // Values above 0.5 enable: 1 enables, while 0 and 0.5 disable.
    AppSurface_SetEnabled(VXGR(a.values, 0) > 0.5);
}

void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, AppSurface.enabled ? 1.0 : 0.0);
}

void F_ApplicationSurfaceDrawEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // Written straight into AppSurface, unlike enabling, which goes through AppSurface_SetEnabled.
    AppSurface.drawEnabled = VXGR(a.values, 0) > 0.5;
}

void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The application occupies the whole back buffer from the origin: a 1024 by 768 window gives
    // [0, 0, 1024, 768].
    const double corners[4] = {0.0, 0.0, double(BackBufferWidth()), double(BackBufferHeight())};
    // The old contents are released and the kind set to undefined, so Value_AssignIndexed builds a
    // new array rather than writing into what the result held.
    Value_Release(&result);
    result.kind = VALUE_UNDEFINED;
    for (int32_t i = 3; i >= 0; --i) {
        // Each element is a fresh plain number with flags 0.
        RValue number;
        number.val = corners[i];
        number.flags = 0;
        number.kind = VALUE_NUMBER;
        Value_AssignIndexed(&result, &number, i);
    }
}

// ---- Operating system and runner ----

void F_OsGetConfig(RValue& result, CInstance*, CInstance*, int, RValue*) { VexaString(result, GameHeader.configName); }

void F_OsGetLanguage(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The language code of the user's locale: LANG=de_DE.UTF-8 with no LC_ALL or LC_MESSAGES set
    // gives "de".
    VexaString(result, OS_LanguageCodeFor(OS_UserLocale().c_str()).c_str());
}

void F_OsGetRegion(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The region part of the same locale: de_DE.UTF-8 gives "DE", while a bare "de" gives the
    // empty string.
    VexaString(result, OS_RegionCodeFor(OS_UserLocale().c_str()).c_str());
}

// Builds a new ds_map of system details and returns its id as a number; the caller owns the map
// from then on.
void F_OsGetInfo(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    int32_t id;
    {
        // The lock covers only building the map; it is dropped before the machine id is read, and
        // the map is looked up again by id afterwards.
        DsLock lock;
        id = DsMap_CreateWithEntries(0);
        CDS_Map* map = DsMap_Get(id);
        // The description key holds empty text; the other adapter keys below get 0.0 and no text.
        map->AddEntry("video_adapter_description", 0.0, "");
        for (const char* key : {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid",
                                "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                                "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"})
            map->AddEntry(key, 0.0, nullptr);
        // Both device and context keys hold the same pointer, the one Desktop_GLContext returns.
        // The key value is released after Add; the pointer value is not.
        for (const char* key : {"video_d3d11_device", "video_d3d11_context"}) {
            RValue name = Ds_TextValue(key);
            RValue pointer;
            pointer.ptr = Desktop_GLContext();
            pointer.flags = 0;
            pointer.kind = VALUE_PTR;
            map->Add(&name, &pointer);
            Value_Release(&name);
        }
    }
    // The machine id is cut to at most 2047 characters before it goes into the map.
    const std::string udid = Device_GetMachineGuid().substr(0, 2047);
    DsLock lock;
    // The map is fetched again and checked, so the entry is added only if the id still names a
    // map.
    if (CDS_Map* map = DsMap_Get(id))
        map->AddEntry("udid", 0.0, udid.c_str());
    Builtin_SetNumber(result, double(id));
}

// Connected means at least one interface that is up, running, not loopback and has an address.
// With only the loopback interface up, the answer is 0; if getifaddrs fails the answer is 0 and
// there is no list to free.
void F_OsIsNetworkConnected(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    bool connected = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            const unsigned flags = entry->ifa_flags;
            if ((flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0
                && entry->ifa_addr != nullptr) {
                connected = true;
                break;
            }
        }
        freeifaddrs(list);
    }
    Builtin_SetNumber(result, connected ? 1.0 : 0.0);
}

// Paused means a pause event is registered, as Pause_EventRegistered reports.
void F_OsIsPaused(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, Pause_EventRegistered() ? 1.0 : 0.0);
}

void F_WindowHasFocus(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, Desktop_WindowHasFocus() ? 1.0 : 0.0);
}

// A positive argument allows only the first orientation; zero, negative or undefined allows all
// four. The result is always 0.
void F_OsLockOrientation(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    if (VXGI32(a.values, 0) > 0)
        Display_SetAllowedOrientations(true, false, false, false);
    else
        Display_SetAllowedOrientations(true, true, true, true);
    Builtin_SetNumber(result, 0.0);
}

void F_GetTimer(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(Timing_GameTime()));
}

void F_KwlReleaseMode(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 1);
    // The threshold here is 0.5 inclusive, unlike the surface built-ins' strict test:
    // kwl_release_mode(0.5) turns release mode on.
    Runner_SetReleaseMode(VXGR(a.values, 0) >= 0.5);
}

// True only for an existing regular file: a directory or a missing path gives false.
bool VexaIsFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The game file as the save area has it, else as the game's folder has it.
// Only a game file that exists there is launched: a script cannot make the
// runner start an arbitrary file.
bool VexaFindLaunchedGame(char* path, uint32_t size, const char* name)
{
    // The save area is looked at first, so a name present in both places launches the save-area
    // copy; there, ResolveSavePath must also succeed. Otherwise the read path must resolve and be
    // a regular file.
    if (File_ExistsSavePath(name) && ResolveSavePath(path, size, name))
        return true;
    return ResolveReadPath(path, size, name) && VexaIsFile(path);
}

// Reads two arguments, the game name and a save folder, although the row registers four.
void F_VxgPlayerRun(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    VexaArgs a(argc, args, 2);
    const char* game = VXGS(a.values, 0);
    // A missing or non-string argument gives a null pointer, which becomes the empty string here.
    const std::string gameName = game != nullptr ? game : "";
    const char* folder = VXGS(a.values, 1);
    const std::string folderName = folder != nullptr ? folder : "";
    char gamePath[1024], folderPath[1024], ownSavePath[1024];
    // An empty name or a game not found prints a console line and returns with none of the launch
    // values changed.
    if (gameName.empty() || !VexaFindLaunchedGame(gamePath, sizeof gamePath, gameName.c_str())) {
        MainConsole->Output("vxg_player_run: no game file %s\n", gameName.c_str());
        return;
    }
    // A folder that does not resolve becomes the empty path rather than stopping the launch; the
    // same holds for the runner's own save location below.
    if (!ResolveSavePath(folderPath, sizeof folderPath, folderName.c_str()))
        folderPath[0] = 0;
    if (!ResolveSavePath(ownSavePath, sizeof ownSavePath, GetSavePrePend().c_str()))
        ownSavePath[0] = 0;
    // The frame ends the run on it and the next pass starts that game.
    Run_LaunchGame = gamePath;
    Run_LaunchSaveFolder = folderPath;
    Run_LaunchingSaveFolder = ownSavePath;
    // The game to come back to is the one named on the command line when given, else the loaded
    // game file's name.
    Run_LaunchReturnGame = CommandLine_Options.gameFile.empty() ? Wad_GameFileName() : CommandLine_Options.gameFile;
    MainConsole->Output("Launching game from vxg_player_run..\n");
}

// Answers 0 only on the first pass of a process while Vexa_Restarted is still false.
void F_VxgPlayerRestarted(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Every pass after the first was started in this process by a launch
    // or the return from one.
    Builtin_SetNumber(result, Vexa_Restarted || !Run_FirstPass ? 1.0 : 0.0);
}

// The launch arguments text exactly as the command-line options hold it.
void F_VxgPlayerLaunchArgs(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    VexaString(result, CommandLine_Options.launchArguments.c_str());
}

// Generated from the registration lists: name, answer, registered count.
const VexaRow kMinusOneRows[] = {
    {"ps4_share_screenshot_enable", Stub_ReturnMinusOne, 1}, {"ps4_share_video_enable", Stub_ReturnMinusOne, 1},
    {"ps4_touchpad_mouse_enable", Stub_ReturnMinusOne, 1}, {"xboxone_get_user_count", Stub_ReturnMinusOne, 0},
    {"xboxone_get_user", Stub_ReturnMinusOne, 1}, {"xboxone_get_activating_user", Stub_ReturnMinusOne, 1},
    {"xboxone_user_is_active", Stub_ReturnMinusOne, 1}, {"xboxone_user_is_guest", Stub_ReturnMinusOne, 1},
    {"xboxone_user_is_signed_in", Stub_ReturnMinusOne, 1}, {"xboxone_user_is_remote", Stub_ReturnMinusOne, 1},
    {"xboxone_gamedisplayname_for_user", Stub_ReturnMinusOne, 1}, {"xboxone_appdisplayname_for_user", Stub_ReturnMinusOne, 1},
    {"xboxone_user_id_for_user", Stub_ReturnMinusOne, 1}, {"xboxone_agegroup_for_user", Stub_ReturnMinusOne, 1},
    {"xboxone_gamerscore_for_user", Stub_ReturnMinusOne, 1}, {"xboxone_reputation_for_user", Stub_ReturnMinusOne, 1},
    {"xboxone_user_for_pad", Stub_ReturnMinusOne, 1}, {"xboxone_pad_count_for_user", Stub_ReturnMinusOne, 1},
    {"xboxone_pad_for_user", Stub_ReturnMinusOne, 2}, {"xboxone_sponsor_for_user", Stub_ReturnMinusOne, 2},
    {"xboxone_show_account_picker", Stub_ReturnMinusOne, 2}, {"xboxone_sprite_add_from_gamerpicture", Stub_ReturnMinusOne, 4},
    {"xboxone_show_profile_card_for_user", Stub_ReturnMinusOne, 2}, {"xboxone_generate_player_session_id", Stub_ReturnMinusOne, 0},
    {"xboxone_set_savedata_user", Stub_ReturnMinusOne, 1}, {"xboxone_get_savedata_user", Stub_ReturnMinusOne, 0},
    {"xboxone_get_file_error", Stub_ReturnMinusOne, 0}, {"xboxone_was_terminated", Stub_ReturnMinusOne, 0},
    {"xboxone_is_suspending", Stub_ReturnMinusOne, 0}, {"xboxone_is_constrained", Stub_ReturnMinusOne, 0},
    {"xboxone_suspend", Stub_ReturnMinusOne, 0}, {"xboxone_show_help", Stub_ReturnMinusOne, 1},
    {"xboxone_check_privilege", Stub_ReturnMinusOne, 3}, {"xboxone_fire_event", Stub_ReturnMinusOne, -1},
    {"xboxone_get_stats_for_user", Stub_ReturnMinusOne, -1}, {"xboxone_stats_setup", Stub_ReturnMinusOne, 2},
    {"xboxone_stats_set_stat_real", Stub_ReturnMinusOne, 3}, {"xboxone_stats_set_stat_int", Stub_ReturnMinusOne, 3},
    {"xboxone_stats_set_stat_string", Stub_ReturnMinusOne, 3}, {"xboxone_stats_delete_stat", Stub_ReturnMinusOne, 2},
    {"xboxone_stats_get_stat", Stub_ReturnMinusOne, 2}, {"xboxone_stats_get_stat_names", Stub_ReturnMinusOne, 1},
    {"xboxone_stats_add_user", Stub_ReturnMinusOne, 1}, {"xboxone_stats_remove_user", Stub_ReturnMinusOne, 1},
    {"xboxone_stats_flush_user", Stub_ReturnMinusOne, 2}, {"xboxone_stats_get_leaderboard", Stub_ReturnMinusOne, 6},
    {"xboxone_stats_get_social_leaderboard", Stub_ReturnMinusOne, 7}, {"xboxone_achievements_set_progress", Stub_ReturnMinusOne, 3},
    {"xboxone_set_rich_presence", Stub_ReturnMinusOne, 3}, {"xboxone_matchmaking_create", Stub_ReturnMinusOne, 4},
    {"xboxone_matchmaking_find", Stub_ReturnMinusOne, 3}, {"xboxone_matchmaking_start", Stub_ReturnMinusOne, 1},
    {"xboxone_matchmaking_stop", Stub_ReturnMinusOne, 1}, {"xboxone_matchmaking_session_get_users", Stub_ReturnMinusOne, 1},
    {"xboxone_matchmaking_session_leave", Stub_ReturnMinusOne, 1}, {"xboxone_matchmaking_send_invites", Stub_ReturnMinusOne, 3},
    {"xboxone_matchmaking_set_joinable_session", Stub_ReturnMinusOne, 2}, {"xboxone_matchmaking_join_invite", Stub_ReturnMinusOne, 4},
    {"xboxone_matchmaking_join_session", Stub_ReturnMinusOne, 3}, {"xboxone_matchmaking_set_find_timeout", Stub_ReturnMinusOne, 1},
    {"xboxone_chat_add_user_to_channel", Stub_ReturnMinusOne, 2}, {"xboxone_chat_remove_user_from_channel", Stub_ReturnMinusOne, 2},
    {"xboxone_chat_set_muted", Stub_ReturnMinusOne, 2}, {"xboxone_chat_get_muted", Stub_ReturnMinusOne, 1},
    {"xboxone_chat_add_user", Stub_ReturnMinusOne, 1}, {"xboxone_chat_remove_user", Stub_ReturnMinusOne, 1},
    {"xboxone_chat_set_communication_relationship", Stub_ReturnMinusOne, 3}, {"xboxone_set_service_configuration_id", Stub_ReturnMinusOne, 1},
    {"xboxone_read_player_leaderboard", Stub_ReturnMinusOne, 4}, {"xboxlive_get_user_count", Stub_ReturnMinusOne, 0},
    {"xboxlive_get_user", Stub_ReturnMinusOne, 1}, {"xboxlive_get_activating_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_user_is_active", Stub_ReturnMinusOne, 1}, {"xboxlive_user_is_guest", Stub_ReturnMinusOne, 1},
    {"xboxlive_user_is_signed_in", Stub_ReturnMinusOne, 1}, {"xboxlive_user_is_signing_in", Stub_ReturnMinusOne, 1},
    {"xboxlive_user_is_remote", Stub_ReturnMinusOne, 1}, {"xboxlive_gamedisplayname_for_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_appdisplayname_for_user", Stub_ReturnMinusOne, 1}, {"xboxlive_gamertag_for_user", Stub_ReturnMinusOne, -1},
    {"xboxlive_user_id_for_user", Stub_ReturnMinusOne, 1}, {"xboxlive_agegroup_for_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_gamerscore_for_user", Stub_ReturnMinusOne, 1}, {"xboxlive_reputation_for_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_user_for_pad", Stub_ReturnMinusOne, 1}, {"xboxlive_pad_count_for_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_pad_for_user", Stub_ReturnMinusOne, 2}, {"xboxlive_sponsor_for_user", Stub_ReturnMinusOne, 2},
    {"xboxlive_show_account_picker", Stub_ReturnMinusOne, 2}, {"xboxlive_sprite_add_from_gamerpicture", Stub_ReturnMinusOne, 4},
    {"xboxlive_show_profile_card_for_user", Stub_ReturnMinusOne, 2}, {"xboxlive_generate_player_session_id", Stub_ReturnMinusOne, 0},
    {"xboxlive_read_player_leaderboard", Stub_ReturnMinusOne, 4}, {"xboxlive_set_savedata_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_get_savedata_user", Stub_ReturnMinusOne, 0}, {"xboxlive_get_file_error", Stub_ReturnMinusOne, 0},
    {"uwp_was_terminated", Stub_ReturnMinusOne, 0}, {"uwp_is_suspending", Stub_ReturnMinusOne, 0},
    {"uwp_is_constrained", Stub_ReturnMinusOne, 0}, {"uwp_suspend", Stub_ReturnMinusOne, 0},
    {"uwp_show_help", Stub_ReturnMinusOne, 1}, {"uwp_check_privilege", Stub_ReturnMinusOne, 3},
    {"xboxlive_fire_event", Stub_ReturnMinusOne, -1}, {"xboxlive_get_stats_for_user", Stub_ReturnMinusOne, -1},
    {"xboxlive_stats_setup", Stub_ReturnMinusOne, 2}, {"xboxlive_stats_set_stat_real", Stub_ReturnMinusOne, 3},
    {"xboxlive_stats_set_stat_int", Stub_ReturnMinusOne, 3}, {"xboxlive_stats_set_stat_string", Stub_ReturnMinusOne, 3},
    {"xboxlive_stats_delete_stat", Stub_ReturnMinusOne, 2}, {"xboxlive_stats_get_stat", Stub_ReturnMinusOne, 2},
    {"xboxlive_stats_get_stat_names", Stub_ReturnMinusOne, 1}, {"xboxlive_stats_add_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_stats_remove_user", Stub_ReturnMinusOne, 1}, {"xboxlive_stats_flush_user", Stub_ReturnMinusOne, 2},
    {"xboxlive_stats_get_leaderboard", Stub_ReturnMinusOne, 6}, {"xboxlive_stats_get_social_leaderboard", Stub_ReturnMinusOne, 7},
    {"xboxlive_achievements_set_progress", Stub_ReturnMinusOne, 3}, {"xboxlive_set_rich_presence", Stub_ReturnMinusOne, 3},
    {"xboxlive_matchmaking_create", Stub_ReturnMinusOne, -1}, {"xboxlive_matchmaking_find", Stub_ReturnMinusOne, -1},
    {"xboxlive_matchmaking_start", Stub_ReturnMinusOne, 1}, {"xboxlive_matchmaking_stop", Stub_ReturnMinusOne, 1},
    {"xboxlive_matchmaking_session_get_users", Stub_ReturnMinusOne, 1}, {"xboxlive_matchmaking_session_leave", Stub_ReturnMinusOne, 1},
    {"xboxlive_matchmaking_send_invites", Stub_ReturnMinusOne, 3}, {"xboxlive_matchmaking_set_joinable_session", Stub_ReturnMinusOne, 2},
    {"xboxlive_matchmaking_join_invite", Stub_ReturnMinusOne, 4}, {"xboxlive_matchmaking_join_session", Stub_ReturnMinusOne, 3},
    {"xboxlive_matchmaking_set_find_timeout", Stub_ReturnMinusOne, 1}, {"xboxlive_chat_add_user_to_channel", Stub_ReturnMinusOne, 2},
    {"xboxlive_chat_remove_user_from_channel", Stub_ReturnMinusOne, 2}, {"xboxlive_chat_set_muted", Stub_ReturnMinusOne, 2},
    {"xboxlive_chat_get_muted", Stub_ReturnMinusOne, 1}, {"xboxlive_chat_add_user", Stub_ReturnMinusOne, 1},
    {"xboxlive_chat_remove_user", Stub_ReturnMinusOne, 1}, {"xboxlive_chat_set_communication_relationship", Stub_ReturnMinusOne, 3},
    {"xboxlive_set_service_configuration_id", Stub_ReturnMinusOne, 1}, {"psn_get_leaderboard_score_range", Stub_ReturnMinusOne, 4},
    {"psn_default_user_name", Stub_ReturnMinusOne, 0}, {"psn_name_for_pad", Stub_ReturnMinusOne, 1},
    {"psn_unlock_trophy", Stub_ReturnMinusOne, 2}, {"psn_get_trophy_unlock_state", Stub_ReturnMinusOne, 1},
    {"psn_init_np_libs", Stub_ReturnMinusOne, 3}, {"psn_exit_np_libs", Stub_ReturnMinusOne, 0},
    {"psn_get_leaderboard_score", Stub_ReturnMinusOne, 2}, {"psn_post_leaderboard_score", Stub_ReturnMinusOne, 3},
    {"psn_post_leaderboard_score_comment", Stub_ReturnMinusOne, 4}, {"psn_check_np_availability", Stub_ReturnMinusOne, 2},
    {"psn_tick_error_dialog", Stub_ReturnMinusOne, 0}, {"psn_get_friends_scores", Stub_ReturnMinusOne, 4},
    {"psn_name_for_user", Stub_ReturnMinusOne, 1}, {"psn_default_user", Stub_ReturnMinusOne, 0},
    {"psn_user_for_pad", Stub_ReturnMinusOne, 1}, {"matchmaking_reset_create_params", Stub_ReturnMinusOne, 0},
    {"matchmaking_add_create_param", Stub_ReturnMinusOne, 2}, {"matchmaking_session_create", Stub_ReturnMinusOne, 2},
    {"matchmaking_session_get_users", Stub_ReturnMinusOne, 1}, {"matchmaking_session_get_owner", Stub_ReturnMinusOne, 1},
    {"matchmaking_session_set_closed", Stub_ReturnMinusOne, 1}, {"matchmaking_session_set_open", Stub_ReturnMinusOne, 1},
    {"matchmaking_session_set_hidden", Stub_ReturnMinusOne, 1}, {"matchmaking_reset_find_params", Stub_ReturnMinusOne, 0},
    {"matchmaking_add_find_param", Stub_ReturnMinusOne, 3}, {"matchmaking_session_find", Stub_ReturnMinusOne, 0},
    {"matchmaking_session_join", Stub_ReturnMinusOne, 1}, {"matchmaking_session_leave", Stub_ReturnMinusOne, 1},
    {"matchmaking_session_update", Stub_ReturnMinusOne, 1}, {"matchmaking_start", Stub_ReturnMinusOne, 2},
    {"matchmaking_stop", Stub_ReturnMinusOne, 0}, {"matchmaking_session_invite_start", Stub_ReturnMinusOne, 1},
    {"matchmaking_send_invites_no_ui", Stub_ReturnMinusOne, 4}, {"matchmaking_send_invites", Stub_ReturnMinusOne, 3},
    {"matchmaking_tick_invites", Stub_ReturnMinusOne, 0}, {"matchmaking_join_invite", Stub_ReturnMinusOne, 1},
    {"psn_set_content_restriction", Stub_ReturnMinusOne, 1}, {"psn_load_modules", Stub_ReturnMinusOne, 0},
    {"psn_get_avatar_url", Stub_ReturnMinusOne, 1}, {"psn_get_tus_data", Stub_ReturnMinusOne, 2},
    {"psn_set_tus_data", Stub_ReturnMinusOne, 4}, {"psn_get_tus_variable", Stub_ReturnMinusOne, 2},
    {"psn_set_tus_variable", Stub_ReturnMinusOne, 3}, {"psn_delete_tus_data", Stub_ReturnMinusOne, 2},
    {"psn_content_restriction_add", Stub_ReturnMinusOne, 2}, {"psn_net_check", Stub_ReturnMinusOne, 1},
    {"psn_setup_trophies", Stub_ReturnMinusOne, 0}, {"psn_tick", Stub_ReturnMinusOne, 0},
    {"psn_init_trophy", Stub_ReturnMinusOne, 1}, {"psn_np_status", Stub_ReturnMinusOne, 1},
    {"psn_show_error_dialog", Stub_ReturnMinusOne, 1}, {"psn_check_free_space", Stub_ReturnMinusOne, 2},
    {"video_open", Stub_ReturnMinusOne, 1}, {"video_close", Stub_ReturnMinusOne, 0},
    {"video_draw", Stub_ReturnMinusOne, 0}, {"video_set_volume", Stub_ReturnMinusOne, 1},
    {"switch_get_operation_mode", Stub_ReturnMinusOne, 0}, {"switch_get_performance_mode", Stub_ReturnMinusOne, 0},
    {"switch_set_performance_config", Stub_ReturnMinusOne, 2}, {"switch_get_performance_config", Stub_ReturnMinusOne, 1},
    {"switch_language_get_desired_language", Stub_ReturnMinusOne, 0}, {"switch_set_local_network_mode", Stub_ReturnMinusOne, 1},
    {"switch_controller_vibration_permitted", Stub_ReturnMinusOne, 0}, {"switch_controller_show_strap_guide", Stub_ReturnMinusOne, 0},
    {"switch_controller_support_show", Stub_ReturnMinusOne, 0}, {"switch_controller_support_set_defaults", Stub_ReturnMinusOne, 0},
    {"switch_controller_support_set_all", Stub_ReturnMinusOne, 8}, {"switch_controller_support_set_identification_color", Stub_ReturnMinusOne, 2},
    {"switch_controller_support_set_identification_colour", Stub_ReturnMinusOne, 2}, {"switch_controller_support_set_show_explain_text", Stub_ReturnMinusOne, 1},
    {"switch_controller_support_set_show_identification_colors", Stub_ReturnMinusOne, 1}, {"switch_controller_support_set_show_identification_colours", Stub_ReturnMinusOne, 1},
    {"switch_controller_support_set_left_justify", Stub_ReturnMinusOne, 1}, {"switch_controller_support_set_permit_joycon_dual", Stub_ReturnMinusOne, 1},
    {"switch_controller_support_set_singleplayer_only", Stub_ReturnMinusOne, 1}, {"switch_controller_support_set_maintain_connections", Stub_ReturnMinusOne, 1},
    {"switch_controller_support_set_player_min", Stub_ReturnMinusOne, 1}, {"switch_controller_support_set_player_max", Stub_ReturnMinusOne, 1},
    {"switch_controller_support_set_explain_text", Stub_ReturnMinusOne, 2}, {"switch_controller_support_get_player_count", Stub_ReturnMinusOne, 0},
    {"switch_controller_support_get_selected_id", Stub_ReturnMinusOne, 0}, {"switch_controller_joycon_set_holdtype", Stub_ReturnMinusOne, 1},
    {"switch_controller_joycon_get_holdtype", Stub_ReturnMinusOne, 0}, {"switch_controller_joycon_left_connected", Stub_ReturnMinusOne, 1},
    {"switch_controller_joycon_right_connected", Stub_ReturnMinusOne, 1}, {"switch_controller_set_supported_styles", Stub_ReturnMinusOne, 1},
    {"switch_controller_get_supported_styles", Stub_ReturnMinusOne, 0}, {"switch_controller_set_handheld_activation_mode", Stub_ReturnMinusOne, 1},
    {"switch_controller_get_handheld_activation_mode", Stub_ReturnMinusOne, 0}, {"switch_controller_vibrate_hd", Stub_ReturnMinusOne, 6},
    {"switch_controller_acceleration", Stub_ReturnMinusOne, -1}, {"switch_controller_angular_velocity", Stub_ReturnMinusOne, -1},
    {"switch_controller_direction", Stub_ReturnMinusOne, -1}, {"switch_controller_angle", Stub_ReturnMinusOne, -1},
    {"switch_controller_is_at_rest", Stub_ReturnMinusOne, -1}, {"switch_controller_get_sixaxis_handle_count", Stub_ReturnMinusOne, 1},
    {"switch_controller_set_gyro_zero_drift_mode", Stub_ReturnMinusOne, 2}, {"switch_controller_get_gyro_zero_drift_mode", Stub_ReturnMinusOne, 3},
    {"switch_controller_is_sensor_fusion_enabled", Stub_ReturnMinusOne, 2}, {"switch_controller_enable_sensor_fusion", Stub_ReturnMinusOne, 3},
    {"switch_controller_set_sensor_fusion_params", Stub_ReturnMinusOne, 4}, {"switch_controller_get_sensor_fusion_params", Stub_ReturnMinusOne, 2},
    {"switch_controller_reset_sensor_fusion_params", Stub_ReturnMinusOne, 2}, {"switch_screenshot_disable", Stub_ReturnMinusOne, 0},
    {"switch_screenshot_enable", Stub_ReturnMinusOne, 0}, {"switch_screenshot_set_orientation", Stub_ReturnMinusOne, 1},
    {"switch_recording_enable", Stub_ReturnMinusOne, 0}, {"switch_recording_disable", Stub_ReturnMinusOne, 0},
    {"switch_save_data_mount", Stub_ReturnMinusOne, 1}, {"switch_save_data_commit", Stub_ReturnMinusOne, 0},
    {"switch_save_data_unmount", Stub_ReturnMinusOne, 0}, {"switch_theme_set", Stub_ReturnMinusOne, 1},
    {"switch_add_ssl_certificate", Stub_ReturnMinusOne, 2}, {"switch_accounts_get_accounts", Stub_ReturnMinusOne, 0},
    {"switch_accounts_get_nickname", Stub_ReturnMinusOne, 1}, {"switch_accounts_open_preselected_user", Stub_ReturnMinusOne, 0},
    {"switch_accounts_open_user", Stub_ReturnMinusOne, 1}, {"switch_accounts_close_user", Stub_ReturnMinusOne, 1},
    {"switch_accounts_login_user", Stub_ReturnMinusOne, 1}, {"switch_accounts_is_user_open", Stub_ReturnMinusOne, 1},
    {"switch_accounts_is_user_online", Stub_ReturnMinusOne, 1}, {"switch_accounts_select_account", Stub_ReturnMinusOne, 3},
    {"switch_accounts_get_online_token", Stub_ReturnMinusOne, 1}, {"switch_irsensor_get_mode", Stub_ReturnMinusOne, 1},
    {"switch_irsensor_set_mode", Stub_ReturnMinusOne, 2}, {"switch_irsensor_common_config_set_all", Stub_ReturnMinusOne, 5},
    {"switch_irsensor_common_config_set_exposure_time", Stub_ReturnMinusOne, 2}, {"switch_irsensor_common_config_set_light_target", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_common_config_set_gain", Stub_ReturnMinusOne, 2}, {"switch_irsensor_common_config_is_negative_image_used", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_cluster_config_set_defaults", Stub_ReturnMinusOne, 1}, {"switch_irsensor_cluster_config_set_window_of_interest", Stub_ReturnMinusOne, 5},
    {"switch_irsensor_cluster_config_set_object_pixel_count_min", Stub_ReturnMinusOne, 2}, {"switch_irsensor_cluster_config_set_object_pixel_count_max", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_cluster_config_set_object_intensity_min", Stub_ReturnMinusOne, 2}, {"switch_irsensor_cluster_config_set_external_light_filtering", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_cluster_create_state_buffer", Stub_ReturnMinusOne, 1}, {"switch_irsensor_moment_config_set_defaults", Stub_ReturnMinusOne, 1},
    {"switch_irsensor_moment_config_set_window_of_interest", Stub_ReturnMinusOne, 5}, {"switch_irsensor_moment_config_set_preprocess", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_moment_config_set_preprocess_intensity_threshold", Stub_ReturnMinusOne, 2}, {"switch_irsensor_moment_create_state_buffer", Stub_ReturnMinusOne, 1},
    {"switch_irsensor_image_config_set_defaults", Stub_ReturnMinusOne, 1}, {"switch_irsensor_image_config_set_format", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_image_config_set_orig_format", Stub_ReturnMinusOne, 2}, {"switch_irsensor_image_config_set_trimming_format", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_image_config_set_trimming_start", Stub_ReturnMinusOne, 3}, {"switch_irsensor_image_config_set_external_light_filtering", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_image_create_state_buffers", Stub_ReturnMinusOne, 1}, {"switch_irsensor_hand_config_set_mode", Stub_ReturnMinusOne, 2},
    {"switch_irsensor_hand_create_state_buffers", Stub_ReturnMinusOne, 1}, {"switch_bnvib_load", Stub_ReturnMinusOne, 1},
    {"switch_bnvib_unload", Stub_ReturnMinusOne, 1}, {"switch_bnvib_get_value", Stub_ReturnMinusOne, 2},
    {"switch_bnvib_is_looping", Stub_ReturnMinusOne, 1}, {"switch_bnvib_get_loop_end_position", Stub_ReturnMinusOne, 1},
    {"switch_bnvib_get_loop_interval", Stub_ReturnMinusOne, 1}, {"switch_bnvib_get_loop_start_position", Stub_ReturnMinusOne, 1},
    {"switch_bnvib_get_length", Stub_ReturnMinusOne, 1}, {"switch_bnvib_get_sampling_rate", Stub_ReturnMinusOne, 1},
    {"switch_matchmaking_start", Stub_ReturnMinusOne, 1}, {"switch_matchmaking_stop", Stub_ReturnMinusOne, 1},
    {"switch_matchmaking_session_create", Stub_ReturnMinusOne, 6}, {"switch_matchmaking_session_leave", Stub_ReturnMinusOne, 2},
    {"switch_matchmaking_session_find", Stub_ReturnMinusOne, 3}, {"switch_matchmaking_session_join", Stub_ReturnMinusOne, 2},
    {"switch_matchmaking_session_autojoin", Stub_ReturnMinusOne, 3}, {"switch_gameserver_login_user", Stub_ReturnMinusOne, 3},
    {"switch_gameserver_logout_user", Stub_ReturnMinusOne, 1}, {"switch_controller_get_default joycon_assignment", Stub_ReturnMinusOne, 0},
    {"switch_controller_set_default_joycon_assignment", Stub_ReturnMinusOne, 1}, {"switch_controller_start_lr_assignment", Stub_ReturnMinusOne, 0},
    {"switch_controller_stop_lr_assignment", Stub_ReturnMinusOne, 0}, {"switch_leaderboard_get_scores", Stub_ReturnMinusOne, -1},
    {"switch_leaderboard_post_score", Stub_ReturnMinusOne, 3}, {"switch_leaderboard_post_common_data", Stub_ReturnMinusOne, -1},
    {"switch_error_show_os_code", Stub_ReturnMinusOne, 1}, {"switch_error_get_os_code_info", Stub_ReturnMinusOne, 1},
    {"switch_error_begin", Stub_ReturnMinusOne, 0}, {"switch_error_end", Stub_ReturnMinusOne, 0},
    {"switch_error_set_application_code", Stub_ReturnMinusOne, 1}, {"switch_error_set_dialog_message", Stub_ReturnMinusOne, 1},
    {"switch_error_set_fullscreen_message", Stub_ReturnMinusOne, 1}, {"switch_error_set_language_code", Stub_ReturnMinusOne, 1},
};

// Every row answers through F_Win8NotSupported, so each call returns 0 and writes one console
// line.
const VexaRow kWin8Rows[] = {
    {"win8_livetile_tile_notification", F_Win8NotSupported, 4}, {"win8_livetile_tile_clear", F_Win8NotSupported, 0},
    {"win8_livetile_badge_notification", F_Win8NotSupported, 1}, {"win8_livetile_badge_clear", F_Win8NotSupported, 0},
    {"win8_livetile_queue_enable", F_Win8NotSupported, 1}, {"win8_appbar_enable", F_Win8NotSupported, 1},
    {"win8_appbar_add_element", F_Win8NotSupported, 6}, {"win8_appbar_remove_element", F_Win8NotSupported, 1},
    {"win8_share_image", F_Win8NotSupported, 3}, {"win8_share_screenshot", F_Win8NotSupported, 2},
    {"win8_share_file", F_Win8NotSupported, 3}, {"win8_share_url", F_Win8NotSupported, 3},
    {"win8_share_text", F_Win8NotSupported, 3}, {"win8_settingscharm_add_entry", F_Win8NotSupported, 2},
    {"win8_settingscharm_add_html_entry", F_Win8NotSupported, 3}, {"win8_settingscharm_add_xaml_entry", F_Win8NotSupported, 4},
    {"win8_settingscharm_set_xaml_property", F_Win8NotSupported, 4}, {"win8_settingscharm_get_xaml_property", F_Win8NotSupported, 3},
    {"win8_settingscharm_remove_entry", F_Win8NotSupported, 1}, {"win8_search_enable", F_Win8NotSupported, 1},
    {"win8_search_disable", F_Win8NotSupported, 0}, {"win8_search_add_suggestions", F_Win8NotSupported, 1},
    {"win8_device_touchscreen_available", F_Win8NotSupported, 0}, {"win8_secondarytile_pin", F_Win8NotSupported, 8},
    {"win8_secondarytile_delete", F_Win8NotSupported, 1}, {"win8_secondarytile_badge_notification", F_Win8NotSupported, 2},
    {"win8_livetile_notification_begin", F_Win8NotSupported, 1}, {"win8_livetile_notification_secondary_begin", F_Win8NotSupported, 2},
    {"win8_livetile_notification_expiry", F_Win8NotSupported, 1}, {"win8_livetile_notification_tag", F_Win8NotSupported, 1},
    {"win8_livetile_notification_text_add", F_Win8NotSupported, 1}, {"win8_livetile_notification_image_add", F_Win8NotSupported, 1},
    {"win8_livetile_notification_end", F_Win8NotSupported, 0},
};

// Every row answers through F_UwpNotSupported; these rows are registered only from
// RegisterWin8Functions, after the Win8 rows.
const VexaRow kUwpRows[] = {
    {"uwp_livetile_tile_clear", F_UwpNotSupported, 0}, {"uwp_livetile_badge_notification", F_UwpNotSupported, 1},
    {"uwp_livetile_badge_clear", F_UwpNotSupported, 0}, {"uwp_livetile_queue_enable", F_UwpNotSupported, 1},
    {"uwp_secondarytile_pin", F_UwpNotSupported, 8}, {"uwp_secondarytile_delete", F_UwpNotSupported, 1},
    {"uwp_secondarytile_badge_notification", F_UwpNotSupported, 2}, {"uwp_secondarytile_tile_clear", F_UwpNotSupported, 1},
    {"uwp_secondarytile_badge_clear", F_UwpNotSupported, 1}, {"uwp_livetile_notification_begin", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_secondary_begin", F_UwpNotSupported, 2}, {"uwp_livetile_notification_expiry", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_tag", F_UwpNotSupported, 1}, {"uwp_livetile_notification_text_add", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_image_add", F_UwpNotSupported, 1}, {"uwp_livetile_notification_end", F_UwpNotSupported, 0},
    {"uwp_livetile_notification_template_add", F_UwpNotSupported, 1}, {"uwp_appbar_enable", F_UwpNotSupported, 1},
    {"uwp_appbar_add_element", F_UwpNotSupported, 7}, {"uwp_appbar_remove_element", F_UwpNotSupported, 1},
    {"uwp_device_touchscreen_available", F_UwpNotSupported, 0},
};

// Each name maps to the same function, which decides per name at call time; the counts here are
// what registration sees, while cycle_images checks its own range.
const VexaRow kWinPhoneRows[] = {
    {"winphone_tile_title", F_WinPhoneTile, 1}, {"winphone_tile_count", F_WinPhoneTile, 1},
    {"winphone_tile_back_title", F_WinPhoneTile, 1}, {"winphone_tile_back_content", F_WinPhoneTile, 1},
    {"winphone_tile_back_content_wide", F_WinPhoneTile, 1}, {"winphone_tile_front_image", F_WinPhoneTile, 1},
    {"winphone_tile_front_image_small", F_WinPhoneTile, 1}, {"winphone_tile_front_image_wide", F_WinPhoneTile, 1},
    {"winphone_tile_back_image", F_WinPhoneTile, 1}, {"winphone_tile_back_image_wide", F_WinPhoneTile, 1},
    {"winphone_tile_background_color", F_WinPhoneTile, 1}, {"winphone_tile_background_colour", F_WinPhoneTile, 1},
    {"winphone_tile_icon_image", F_WinPhoneTile, 1}, {"winphone_tile_small_icon_image", F_WinPhoneTile, 1},
    {"winphone_tile_wide_content", F_WinPhoneTile, 2}, {"winphone_tile_cycle_images", F_WinPhoneTile, -1},
    {"winphone_tile_small_background_image", F_WinPhoneTile, 1},
};

// Registered only by InitPushFunctions, not by Function_Vexa_Register.
const VexaRow kPushRows[] = {
    {"push_local_notification", F_PushLocalNotification, 4},
    {"push_get_first_local_notification", Stub_ReturnMinusOne, 1},
    {"push_get_next_local_notification", Stub_ReturnMinusOne, 1},
    {"push_cancel_local_notification", Stub_ReturnMinusOne, 1},
    {"push_get_application_badge_number", Stub_ReturnMinusOne, 0},
    {"push_set_application_badge_number", Stub_ReturnMinusOne, 1},
};

// The group's own rows, groups 1 to 14 of its registration order; the stub
// rows follow.
const VexaRow kVexaRows[] = {
    // virtual keys
    {"Vexa_AddVirtualKey", F_VirtualKeyAdd, 5}, {"Vexa_DeleteVirtualKey", F_VirtualKeyDelete, 1},
    {"Vexa_ShowVirtualKey", F_VirtualKeyShow, 1}, {"Vexa_HideVirtualKey", F_VirtualKeyHide, 1},
    {"virtual_key_add", F_VirtualKeyAdd, 5}, {"virtual_key_delete", F_VirtualKeyDelete, 1},
    {"virtual_key_show", F_VirtualKeyShow, 1}, {"virtual_key_hide", F_VirtualKeyHide, 1},
    // achievements
    {"Vexa_LoginAchievements", F_ServiceNothing, 0}, {"Vexa_LogoutAchievements", F_ServiceNothing, 0},
    {"Vexa_PostAchievement", F_AchievementPost, 2}, {"Vexa_PostScore", F_AchievementPost, 2},
    {"Vexa_AchievementsAvailable", F_AchievementAvailable, 0}, {"achievement_available", F_AchievementAvailable, 0},
    {"achievement_post_score", F_AchievementPost, 2}, {"achievement_post", F_AchievementPost, 2},
    {"achievement_increment", F_AchievementPost, 2}, {"achievement_event", F_AchievementEvent, 1},
    {"achievement_login", F_ServiceNothing, 0}, {"achievement_logout", F_ServiceNothing, 0},
    // The desktop has no platform screen to open: a leaderboard or
    // achievement button's press ends in these two, silently.
    {"achievement_reset", F_ServiceNothing, 0}, {"achievement_show_achievements", F_ServiceNothing, 0},
    {"achievement_show", F_ServiceNothing, 2}, {"achievement_show_leaderboards", F_ServiceNothing, 0},
    {"achievement_load_friends", F_ServiceNothing, 0}, {"achievement_load_leaderboard", F_ServiceZero, 4},
    {"achievement_get_pic", F_ServiceNothing, 1}, {"achievement_get_info", F_ServiceZero, 1},
    {"achievement_load_progress", F_ServiceZero, 0}, {"achievement_send_challenge", F_ServiceZero, 5},
    {"achievement_get_challenges", F_ServiceNothing, 0}, {"achievement_show_challenge_notifications", F_ServiceNothing, 3},
    // cloud
    {"cloud_file_save", F_CloudFileSave, 2}, {"cloud_string_save", F_CloudStringSave, 2}, {"cloud_synchronise", F_CloudSynchronise, 0},
    // addresses
    {"Vexa_OpenURL", F_UrlOpen, 1}, {"Vexa_OpenURL_ext", F_UrlOpenExt, 2}, {"Vexa_OpenURL_full", F_UrlOpenExt, 3},
    {"url_open", F_UrlOpen, 1}, {"url_open_ext", F_UrlOpenExt, 2}, {"url_open_full", F_UrlOpenExt, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
    // advertising and rating
    {"Vexa_EnableAds", F_AdsEnable, 5}, {"Vexa_DisableAds", F_AdsDisable, 0}, {"Vexa_LeaveRating", F_ServiceNothing, 4},
    {"ads_enable", F_AdsEnable, 3}, {"ads_disable", F_AdsDisable, 1}, {"ads_event", F_ServiceNothing, 1},
    {"ads_event_preload", F_ServiceNothing, 1}, {"ads_get_display_width", F_AdsDisplaySize, 1},
    {"ads_get_display_height", F_AdsDisplaySize, 1},
    {"ads_move", F_AdsMove, 3}, {"ads_interstitial_available", F_ServiceZero, 0}, {"ads_interstitial_display", F_ServiceZero, 0},
    {"ads_engagement_available", F_ServiceZero, 1}, {"ads_engagement_launch", F_ServiceNothing, 1},
    {"ads_engagement_active", F_ServiceZero, 1}, {"ads_setup", F_ServiceNothing, 2}, {"ads_set_reward_callback", F_ServiceNothing, 1},
    // clickables and rating
    {"clickable_add", F_Nothing, 6}, {"clickable_add_ext", F_Nothing, 8}, {"clickable_change", F_Nothing, 4},
    {"clickable_change_ext", F_Nothing, 5}, {"clickable_delete", F_Nothing, 1}, {"clickable_exists", F_Nothing, 1},
    {"clickable_set_style", F_Nothing, 2}, {"shop_leave_rating", F_ServiceNothing, 4},
    // system
    {"Vexa_GetTimer", F_GetTimer, 0}, {"Vexa_GetPlatform", F_Zero, 0}, {"Vexa_GetDevice", F_MinusOneReal, 0},
    {"Vexa_GetCPUDetails", F_Zero, 0}, {"Vexa_GetConfig", F_OsGetConfig, 0}, {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OsGetConfig, 0}, {"os_get_info", F_OsGetInfo, 0}, {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0}, {"os_request_permission", F_Zero, 1}, {"os_check_permission", F_Zero, 1},
    {"code_is_compiled", F_One, 0}, {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0}, {"display_set_gui_size", F_DisplaySetGuiSize, 2},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0}, {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
    {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2},
    // the social-gaming service
    {"Vexa_OF_StartDashboard", F_ServiceNothing, 0}, {"Vexa_OF_AddAchievement", F_ServiceNothing, 2},
    {"Vexa_OF_AddLeaderboard", F_AchievementMapLeaderboard, 3}, {"Vexa_OF_SendChallenge", F_ServiceNothing, 3},
    {"Vexa_OF_SendInvite", F_ServiceNothing, 1}, {"Vexa_OF_SendSocial", F_ServiceNothing, 3},
    {"Vexa_OF_SetURL", F_ServiceNothing, 1},
    {"Vexa_OF_AcceptChallenge", F_ServiceEmptyText, 0}, {"Vexa_OF_IsOnline", F_ServiceZero, 0},
    {"Vexa_OF_SendChallengeResult", F_ServiceNothing, 2}, {"openfeint_start", F_ServiceNothing, 0},
    {"achievement_map_achievement", F_ServiceNothing, 2}, {"achievement_map_leaderboard", F_AchievementMapLeaderboard, 3},
    {"openfeint_send_challenge", F_ServiceNothing, 3}, {"openfeint_send_invite", F_ServiceNothing, 1},
    {"openfeint_send_social", F_ServiceNothing, 3}, {"openfeint_set_url", F_ServiceNothing, 1},
    {"openfeint_accept_challenge", F_ServiceEmptyText, 0}, {"achievement_login_status", F_ServiceZero, 0},
    {"openfeint_send_result", F_ServiceNothing, 2},
    // pointer devices
    {"Vexa_MouseCheckButton", F_DeviceMouseCheck<IOEdge::Down>, 2},
    {"Vexa_MouseCheckButtonPressed", F_DeviceMouseCheck<IOEdge::Pressed>, 2},
    {"Vexa_MouseCheckButtonReleased", F_DeviceMouseCheck<IOEdge::Released>, 2},
    {"Vexa_MouseX", F_DeviceMouseX, 1}, {"Vexa_MouseY", F_DeviceMouseY, 1},
    {"Vexa_MouseXRaw", F_DeviceMouseRawX, 1}, {"Vexa_MouseYRaw", F_DeviceMouseRawY, 1},
    {"Vexa_GetTiltX", F_Zero, 0}, {"Vexa_GetTiltY", F_Zero, 0}, {"Vexa_GetTiltZ", F_Zero, 0},
    {"Vexa_IsKeypadOpen", F_Zero, 0},
    {"device_mouse_check_button", F_DeviceMouseCheck<IOEdge::Down>, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheck<IOEdge::Pressed>, 2},
    {"device_mouse_check_button_released", F_DeviceMouseCheck<IOEdge::Released>, 2},
    {"device_mouse_x", F_DeviceMouseX, 1}, {"device_mouse_y", F_DeviceMouseY, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1}, {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
    {"device_mouse_x_to_gui", F_DeviceMouseToGui<false>, 1}, {"device_mouse_y_to_gui", F_DeviceMouseToGui<true>, 1},
    {"device_get_tilt_x", F_Zero, 0}, {"device_get_tilt_y", F_Zero, 0}, {"device_get_tilt_z", F_Zero, 0},
    {"device_is_keypad_open", F_Zero, 0},
    // pause and focus
    {"Vexa_OSPauseEvent", F_OsIsPaused, 0}, {"os_is_paused", F_OsIsPaused, 0},
    {"window_has_focus", F_WindowHasFocus, 0},
    // digests and base64
    {"base64_encode", F_Base64Encode, 1}, {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_MD5StringUnicode, 1}, {"md5_string_utf8", F_MD5StringUtf8, 1},
    {"md5_file", F_MD5File, 1}, {"sha1_string_unicode", F_SHA1StringUnicode, 1},
    {"sha1_string_utf8", F_SHA1StringUtf8, 1}, {"sha1_file", F_SHA1File, 1},
    // network, power, orientation, analytics
    {"os_is_network_connected", F_OsIsNetworkConnected, 0}, {"os_powersave_enable", F_Nothing, 1},
    {"os_lock_orientation", F_OsLockOrientation, 1}, {"analytics_event", F_AnalyticsEvent, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
};

// Runner-level rows. The two extension_stubfunc names answer 0 and the empty string;
// vxg_player_run registers four arguments but reads two.
const VexaRow kRunnerRows[] = {
    {"kwl_release_mode", F_KwlReleaseMode, 1}, {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0}, {"vxg_player_run", F_VxgPlayerRun, 4},
    {"vxg_player_restarted", F_VxgPlayerRestarted, 0}, {"vxg_player_launch_args", F_VxgPlayerLaunchArgs, 0},
    {"extension_stubfunc_real", F_Zero, 0}, {"extension_stubfunc_string", F_EmptyString, 0},
};

// The array size comes from the table's type, so adding a row needs no count kept elsewhere. Rows
// are registered in table order, each with the same final flag.
template <size_t N>
void VexaRegister(const VexaRow (&rows)[N])
{
    for (const VexaRow& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}

}  // namespace

// Outside the namespace, so it can be named by other files; it answers -1 for every row of
// kMinusOneRows and for five of the push rows.
void Stub_ReturnMinusOne(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, -1.0); }

// Takes the first of LC_ALL, LC_MESSAGES and LANG that is set and non-empty. Example: LC_ALL
// unset, LC_MESSAGES empty and LANG=fr_CA.UTF-8 gives "fr_CA.UTF-8". With none set the answer is
// the empty string.
std::string OS_UserLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0)
            return value;
    }
    return "";
}

std::string OS_LanguageCodeFor(const char* locale)
{
    // The language is everything before the first '_', '.' or '@', lowercased: "pt_BR.UTF-8" gives
    // "pt" and "C.UTF-8" gives "c". Each char goes through unsigned char before tolower, so bytes
    // above 127 are passed in range.
    std::string language;
    for (const char* c = locale; *c != 0 && *c != '_' && *c != '.' && *c != '@'; ++c)
        language.push_back(char(std::tolower(static_cast<unsigned char>(*c))));
    // An empty locale, as OS_UserLocale returns when nothing is set, and the C and POSIX locales
    // all answer "en".
    if (language.empty() || language == "c" || language == "posix")
        return "en";
    // The language names a primary language identifier, which the table
    // then answers for: the first row with that identifier wins.
    for (const LanguageCode& row : kLanguageCodeTable)
        if (language == row.code)
            for (const LanguageCode& answer : kLanguageCodeTable)
                if (answer.id == row.id)
                    return answer.code;
    // A language absent from the table, such as "xx", answers "--" rather than empty.
    return "--";
}

std::string OS_RegionCodeFor(const char* locale)
{
    // The region runs from after the first '_' to the first '.' or '@', with its case kept:
    // "en_GB.UTF-8" gives "GB", "de_DE@euro" gives "DE" and "en" gives the empty string.
    const char* underscore = std::strchr(locale, '_');
    if (underscore == nullptr)
        return "";
    std::string region;
    for (const char* c = underscore + 1; *c != 0 && *c != '.' && *c != '@'; ++c)
        region.push_back(*c);
    return region;
}

// Writes a progress line to the debug console, then registers the push rows.
void InitPushFunctions()
{
    DebugConsole->Output("InitPushFunctions...");
    VexaRegister(kPushRows);
}

// The cache is initialised and achievements marked unavailable before any achievement built-in is
// registered, so a script cannot reach them before that state exists. Tables go in the order
// shown, and the operator built-ins come last.
void RegisterVexaFunctions()
{
    AchievementCache_Init();
    Achievements_SetAvailable(false);
    VexaRegister(kVexaRows);
    VexaRegister(kWinPhoneRows);
    VexaRegister(kRunnerRows);
    VexaRegister(kMinusOneRows);
    InitJSOperatorFunctions();
}

// Both tables report every call as unsupported; the Win8 rows are registered before the UWP rows.
void RegisterWin8Functions()
{
    VexaRegister(kWin8Rows);
    VexaRegister(kUwpRows);
}

// Saves the achievement cache that RegisterVexaFunctions initialised.
void VexaFunctions_Shutdown() { AchievementCache_Save(); }

// Registers the main group and then the unsupported-platform group; the push rows need
// InitPushFunctions as well.
void Function_Vexa_Register()
{
    RegisterVexaFunctions();
    RegisterWin8Functions();
}
