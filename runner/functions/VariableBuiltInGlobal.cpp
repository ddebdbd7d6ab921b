// The built-in variables of the game as a whole: script arguments, fixed
// values, the room and game state, input, folders, time, the current event
// and errors. They ignore the instance they are called with.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/data/FontTable.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/DateTime.h"
#include "runner/core/Utf8.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/functions/VariableBuiltInRules.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Frame.h"
#include "runner/core/GameSpeed.h"
#include "runner/run/InputState.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/RoomSwitch.h"
#include "runner/core/StepClock.h"

// Display flags for score, lives and health; registration resets them to these same values.
bool Run_ShowScore = true;
bool Run_ShowLives = false;
bool Run_ShowHealth = false;
// Becomes true on any script write of show_score and goes back to false at registration.
bool Run_ShowScoreSet = false;

namespace global_vars {
namespace {

using Self = CInstance*;
using Out = RValue*;
using In = const RValue*;

// Reads the value as a real through BuiltinVar_Real, then rounds it to an int32 with
// BuiltinVar_Rounded.
int32_t Rounded(In value) { return BuiltinVar_Rounded(BuiltinVar_Real(value)); }

// Bounds the index used by the plain "argument" setter; the argumentN rows cover slots 0 to 15.
constexpr int32_t kArgumentSlots = 16;

// Reading past the arguments a script got is a fault of the script: it is
// reported and reads undefined, never a value beyond the list.
bool ReadArgument(int32_t index, Out out)
{
    const ScriptArguments& args = VM_CurrentArguments;
    // Both the range and a null list are checked: with a count of 2, index 2 shows the error and
    // reads undefined, as does any index when the script got no list.
    if (index < 0 || index >= args.count || args.values == nullptr) {
        Error_Show("illegal access of argument, argument is not provided to script", true);
        return BuiltinVar_SetUndefined(out);
    }
    // The old content of out is released before the argument is written over it.
    Value_Release(out);
    *out = args.values[index];
    return true;
}

// An argument can only be written where the script has one: the list is
// the caller's, and a slot past its count does not exist.
bool WriteArgument(int32_t slot, In value, int32_t arrayIndex)
{
    const ScriptArguments& args = VM_CurrentArguments;
    if (slot < 0 || slot >= args.count || args.values == nullptr) {
        char message[96];
        snprintf(message, sizeof(message), "argument%d is not provided to script: it cannot be set", int(slot));
        Error_Show(message, false);
        return false;
    }
    // arrayIndex lets argumentN[i] set one element, while ARRAY_INDEX_NONE from the plain
    // "argument" setter assigns the whole slot.
    Value_AssignIndexed(&args.values[slot], value, arrayIndex);
    return true;
}

bool ReadArgumentN(int32_t slot, int32_t arrayIndex, Out out)
{
    const ScriptArguments& args = VM_CurrentArguments;
    // Unlike ReadArgument, a slot past the count reads undefined with no error shown; slot is
    // never negative because it comes from GetArg's template value.
    if (args.count <= slot || args.values == nullptr)
        return BuiltinVar_SetUndefined(out);
    Value_Release(out);
    Value_GetArrayElement(out, &args.values[slot], arrayIndex);
    return true;
}

// Binds the slot at compile time, so each argumentN row gets its own plain function; the index the
// variable system passes is the element inside that argument.
template <int N>
bool GetArg(Self, int32_t index, Out out)
{
    return ReadArgumentN(N, index, out);
}
template <int N>
bool SetArg(Self, int32_t index, In value)
{
    return WriteArgument(N, value, index);
}

bool SetPointer(Out out, uintptr_t pointer)
{
    Value_Release(out);
    out->kind = VALUE_PTR;
    // The pointer value is stored as given, with nothing allocated or owned.
    out->ptr = reinterpret_cast<void*>(pointer);
    return true;
}

bool WriteLives(In value)
{
    // The old value is kept so that the event runs only on the crossing: lives set from 1 to 0
    // calls PerformEventForAll(7, 6), while a change from 0 to -1 does not.
    const double before = Run_Lives;
    Run_Lives = Rounded(value);
    if (before > 0 && Run_Lives <= 0)
        PerformEventForAll(7, 6);
    return true;
}

bool WriteHealth(In value)
{
    // Same crossing rule as lives, but the value is stored unrounded, so a change from 0.5 to -0.1
    // still calls PerformEventForAll(7, 9).
    const double before = Run_Health;
    Run_Health = BuiltinVar_Real(value);
    if (before > 0 && Run_Health <= 0)
        PerformEventForAll(7, 9);
    return true;
}

bool WriteTransitionKind(In value)
{
    Run_TransitionKind = Rounded(value);
    MainConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Run_TransitionKind = 0;
    return true;
}

// Folders end in '/', the separator of this platform.
bool SetFolder(Out out, std::string folder)
{
    // Either slash counts as an ending, so "/tmp" becomes "/tmp/" while "C:\data\" is kept as it
    // is.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder.push_back('/');
    return BuiltinVar_SetText(out, folder.c_str());
}

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return tmp != nullptr && tmp[0] != '\0' ? std::string(tmp) : std::string("/tmp");
}

std::string ProgramFolder()
{
    const std::string& path = GetExecutablePath();
    // Cuts the executable's name off its path, so "/opt/game/runner" gives "/opt/game"; a path
    // with no '/' gives an empty folder.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool ReadInstanceId(int32_t index, Out out)
{
    CRoom* room = Room_GetCurrent();
    // -4 is the result when no room is current or when the index is outside 0 to count - 1.
    int32_t id = -4;
    if (room != nullptr && index >= 0 && index < room->active.count) {
        CInstance* instance = room->active.first;
        // The active list is walked from its first instance, one next per step, so index 2 gives
        // the third instance; a list shorter than its count leaves -4.
        for (int32_t i = 0; i < index && instance != nullptr; ++i)
            instance = instance->next;
        if (instance != nullptr)
            id = instance->id;
    }
    return BuiltinVar_SetReal(out, id);
}

// The last character as text, in UTF-8.
bool ReadLastChar(Out out)
{
    // The buffer is zeroed, so the text ends after the written bytes; eight bytes hold any UTF-8
    // character plus its terminator. A character of 0 leaves the text empty.
    char text[8] = {};
    char* cursor = text;
    const int32_t character = IO_GetLastChar();
    if (character != 0)
        UTF8_WriteChar(&cursor, static_cast<uint32_t>(character));
    return BuiltinVar_SetText(out, text);
}

// The first character of the text, whole: a character of several bytes is
// kept as one code point rather than cut to its lead byte (which is all
// `IO_SetLastChar` keeps), on both sides of the input state.
bool WriteLastChar(In value)
{
    // A non-string or empty write leaves the last character unchanged.
    if (Value_Kind(value) != VALUE_STRING)
        return true;
    const char* text = Value_GetCString(value);
    if (text == nullptr || text[0] == '\0')
        return true;
    // The step and live input states both get the same code point, so neither copy keeps the older
    // character.
    IO_Step.lastChar = IO_Live.lastChar = static_cast<int32_t>(UTF8_ReadChar(&text));
    return true;
}

bool WriteKeyboardString(In value)
{
    const char* text = Value_Kind(value) == VALUE_STRING ? Value_GetCString(value) : nullptr;
    // Non-string and empty text both pass nullptr to IO_SetKeyboardString.
    IO_SetKeyboardString(text != nullptr && text[0] != '\0' ? text : nullptr);
    return true;
}

// Captions before any text reads as their start text; a non-string write
// keeps the caption.
bool WriteCaption(std::string* caption, In value)
{
    if (Value_Kind(value) == VALUE_STRING) {
        const char* text = Value_GetCString(value);
        *caption = text != nullptr ? text : "";
    }
    return true;
}

bool ReadErrorLast(Out out)
{
    // With no last error, or one without text, the variable reads as empty text.
    return BuiltinVar_SetText(out, Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "");
}

bool WriteErrorLast(In value)
{
    // Non-string writes are ignored and leave the last error as it is.
    if (Value_Kind(value) != VALUE_STRING || value->pString == nullptr)
        return true;
    // The new string's count is raised before the old one is dropped, so writing error_last back
    // to itself does not free the string before it is stored.
    value->pString->IncRef();
    RefString_Drop(Error_Last);
    Error_Last = value->pString;
    return true;
}

// One field of the clock broken down by the dates' timezone setting.
bool ReadDate(Out out, int field)
{
    const struct tm parts = Date_GetCurrentTm();
    // struct tm counts years from 1900 and months from 0, hence the two offsets; the weekday
    // passes unchanged, with 0 for Sunday. field must be 0 to 6, a position in values.
    const int values[] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    return BuiltinVar_SetReal(out, values[field]);
}

// The frame rate the last step's time gives.
double RealFrameRate() { return Step_DeltaTime > 0 ? 1000000.0 / double(Step_DeltaTime) : 0.0; }

// The lambdas capture nothing, so they convert to the plain function pointers that Row holds; GET
// ignores the index it is passed.
#define GET(expr) [](Self, int32_t index, Out out) -> bool { (void)index; return expr; }
// SET runs a statement and always reports success, while SET_B returns the helper's own result.
#define SET(stmt) [](Self, int32_t index, In value) -> bool { (void)index; (void)value; stmt; return true; }
#define SET_B(expr) [](Self, int32_t index, In value) -> bool { (void)index; return expr; }

// One built-in variable: its name, its getter and its setter, which is nullptr in rows that cannot
// be written.
struct Row {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

// From argument_relative (87) to instance_id.
const Row kHeadRows[] = {
    {"argument_relative", GET(BuiltinVar_SetReal(out, Argument_Relative ? 1.0 : 0.0)), nullptr},
    {"argument", GET(ReadArgument(index, out)),
     SET_B(WriteArgument(index >= 0 && index < kArgumentSlots ? index : 0, value, ARRAY_INDEX_NONE))},
    {"argument0", GetArg<0>, SetArg<0>},
    {"argument1", GetArg<1>, SetArg<1>},
    {"argument2", GetArg<2>, SetArg<2>},
    {"argument3", GetArg<3>, SetArg<3>},
    {"argument4", GetArg<4>, SetArg<4>},
    {"argument5", GetArg<5>, SetArg<5>},
    {"argument6", GetArg<6>, SetArg<6>},
    {"argument7", GetArg<7>, SetArg<7>},
    {"argument8", GetArg<8>, SetArg<8>},
    {"argument9", GetArg<9>, SetArg<9>},
    {"argument10", GetArg<10>, SetArg<10>},
    {"argument11", GetArg<11>, SetArg<11>},
    {"argument12", GetArg<12>, SetArg<12>},
    {"argument13", GetArg<13>, SetArg<13>},
    {"argument14", GetArg<14>, SetArg<14>},
    {"argument15", GetArg<15>, SetArg<15>},
    {"argument_count", GET(BuiltinVar_SetReal(out, VM_CurrentArguments.count)), nullptr},
    {"debug_mode", GET(BuiltinVar_SetReal(out, (GameHeader.debugByte & 1) == 0 ? 1.0 : 0.0)), nullptr},
    {"pointer_invalid", GET(SetPointer(out, 0xFFFFFFFFu)), nullptr},
    {"pointer_null", GET(SetPointer(out, 0)), nullptr},
    {"undefined", GET(BuiltinVar_SetUndefined(out)), nullptr},
    {"NaN", GET(BuiltinVar_SetReal(out, std::nan(""))), nullptr},
    {"infinity", GET(BuiltinVar_SetReal(out, INFINITY)), nullptr},
    {"room", GET(BuiltinVar_SetReal(out, Run_CurrentRoomIndex)), SET(Command_RoomGoto(Rounded(value)))},
    {"room_first", GET(BuiltinVar_SetReal(out, Room_First())), nullptr},
    {"room_last", GET(BuiltinVar_SetReal(out, Room_Last())), nullptr},
    {"transition_kind", GET(BuiltinVar_SetReal(out, Run_TransitionKind)), SET_B(WriteTransitionKind(value))},
    {"transition_steps", GET(BuiltinVar_SetReal(out, 0.0)), SET((void)0)},
    {"score", GET(BuiltinVar_SetReal(out, Run_Score)), SET(Run_Score = Rounded(value))},
    {"lives", GET(BuiltinVar_SetReal(out, Run_Lives)), SET_B(WriteLives(value))},
    {"health", GET(BuiltinVar_SetReal(out, Run_Health)), SET_B(WriteHealth(value))},
    {"game_id", GET(BuiltinVar_SetReal(out, GameHeader.gameId)), nullptr},
    {"game_guid", GET(BuiltinVar_SetText(out, nullptr)), nullptr},
    {"game_display_name", GET(BuiltinVar_SetText(out, GameHeader.displayName)), nullptr},
    {"game_project_name", GET(BuiltinVar_SetText(out, GameHeader.projectName)), nullptr},
    {"game_save_id", GET(BuiltinVar_SetText(out, GetSavePrePend().c_str())), nullptr},
    {"working_directory", GET(SetFolder(out, GetGameDirectory())), nullptr},
    {"temp_directory", GET(SetFolder(out, TempFolder())), nullptr},
    {"program_directory", GET(SetFolder(out, ProgramFolder())), nullptr},
    {"instance_count",
     GET(BuiltinVar_SetReal(out, Room_GetCurrent() != nullptr ? Room_GetCurrent()->active.count : 0)), nullptr},
    {"instance_id", GET(ReadInstanceId(index, out)), nullptr},
};

// From mouse_x to font_texture_page_size (206).
const Row kTailRows[] = {
    {"mouse_x", GET(BuiltinVar_SetReal(out, Device_MouseRoomX(0))), nullptr},
    {"mouse_y", GET(BuiltinVar_SetReal(out, Device_MouseRoomY(0))), nullptr},
    {"mouse_button", GET(BuiltinVar_SetReal(out, IO_GetMouseButton(0))), SET(IO_SetMouseButton(Rounded(value), 0))},
    {"mouse_lastbutton", GET(BuiltinVar_SetReal(out, IO_GetLastButton(0))),
     SET(IO_SetLastButton(Rounded(value), 0))},
    {"keyboard_key", GET(BuiltinVar_SetReal(out, IO_GetCurrentKey())), SET(IO_SetCurrentKey(Rounded(value)))},
    {"keyboard_lastkey", GET(BuiltinVar_SetReal(out, IO_GetLastKey())), SET(IO_SetLastKey(Rounded(value)))},
    {"keyboard_lastchar", GET(ReadLastChar(out)), SET_B(WriteLastChar(value))},
    {"keyboard_string", GET(BuiltinVar_SetText(out, IO_GetKeyboardString())), SET_B(WriteKeyboardString(value))},
    {"cursor_sprite", GET(BuiltinVar_SetReal(out, Run_CursorSprite)), SET(Run_CursorSprite = Rounded(value))},
    {"show_score", GET(BuiltinVar_SetReal(out, Run_ShowScore)),
     SET(Run_ShowScore = BuiltinVar_PositiveFlag(value); Run_ShowScoreSet = true)},
    {"show_lives", GET(BuiltinVar_SetReal(out, Run_ShowLives)), SET(Run_ShowLives = BuiltinVar_PositiveFlag(value))},
    {"show_health", GET(BuiltinVar_SetReal(out, Run_ShowHealth)),
     SET(Run_ShowHealth = BuiltinVar_PositiveFlag(value))},
    {"caption_score", GET(BuiltinVar_SetText(out, Run_CaptionScore.c_str())),
     SET_B(WriteCaption(&Run_CaptionScore, value))},
    {"caption_lives", GET(BuiltinVar_SetText(out, Run_CaptionLives.c_str())),
     SET_B(WriteCaption(&Run_CaptionLives, value))},
    {"caption_health", GET(BuiltinVar_SetText(out, Run_CaptionHealth.c_str())),
     SET_B(WriteCaption(&Run_CaptionHealth, value))},
    {"fps", GET(BuiltinVar_SetReal(out, Frame.fps)), nullptr},
    {"fps_real", GET(BuiltinVar_SetReal(out, static_cast<float>(RealFrameRate()))), nullptr},
    {"current_time", GET(BuiltinVar_SetReal(out, double(Timing_GameTime() / 1000))), nullptr},
    {"current_year", GET(ReadDate(out, 0)), nullptr},
    {"current_month", GET(ReadDate(out, 1)), nullptr},
    {"current_day", GET(ReadDate(out, 2)), nullptr},
    {"current_weekday", GET(ReadDate(out, 3)), nullptr},
    {"current_hour", GET(ReadDate(out, 4)), nullptr},
    {"current_minute", GET(ReadDate(out, 5)), nullptr},
    {"current_second", GET(ReadDate(out, 6)), nullptr},
    {"event_type", GET(BuiltinVar_SetReal(out, CurrentEvent_Type)), nullptr},
    {"event_number", GET(BuiltinVar_SetReal(out, CurrentEvent_Number)), nullptr},
    {"event_object", GET(BuiltinVar_SetReal(out, CurrentEvent_Object)), nullptr},
    {"event_action", GET(BuiltinVar_SetReal(out, 0.0)), nullptr},
    {"secure_mode", GET(BuiltinVar_SetReal(out, 0.0)), nullptr},
    {"error_occurred", GET(BuiltinVar_SetReal(out, Error_Occurred)),
     SET(Error_Occurred = BuiltinVar_Real(value) >= 0.5)},
    {"error_last", GET(ReadErrorLast(out)), SET_B(WriteErrorLast(value))},
    {"application_surface", GET(BuiltinVar_SetReal(out, Surface_GetApplicationSurface())), nullptr},
    {"font_texture_page_size", GET(BuiltinVar_SetReal(out, Font_TexturePageSize)),
     SET(Font_TexturePageSize = VXGI32(value, 0))},
};

#undef GET
#undef SET
#undef SET_B

void AddRows(const Row* rows, size_t count)
{
    // Each row goes to Variable_BuiltIn_Add with its getter and setter as they stand.
    for (size_t i = 0; i < count; ++i)
        Variable_BuiltIn_Add(rows[i].name, rows[i].getter, rows[i].setter);
}

}  // namespace
}  // namespace global_vars

void Variable_BuiltIn_RegisterGlobalGroup()
{
    using namespace global_vars;
    // The display flags and the texture page size are reset each time the group is registered, so
    // earlier script writes do not carry over.
    Run_ShowScore = true;
    Run_ShowLives = false;
    Run_ShowHealth = false;
    Run_ShowScoreSet = false;
    Font_TexturePageSize = 1024;
    // The room group is added between the two tables, which keeps its rows between instance_id and
    // mouse_x, where the tables' comments place them.
    AddRows(kHeadRows, sizeof(kHeadRows) / sizeof(kHeadRows[0]));
    Variable_BuiltIn_RegisterRoomRows();
    AddRows(kTailRows, sizeof(kTailRows) / sizeof(kTailRows[0]));
}
