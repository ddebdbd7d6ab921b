/*
 * Registers the miscellaneous built-ins and implements those that speak to the developer and the
 * platform. Function_Misc_Register walks kMiscRows in order, handing each row's name, function and
 * argument count to Function_Register, then adds the interpreter's own built-ins. debug_event logs
 * its text, then matches it by prefix against kDebugCommands; the matched action flips a
 * process-wide switch (break on error, byte-code trace, bad references, collector threading,
 * system debug output) or prints resource counts. Debug_ShowMessage turns any value into text and
 * splits long texts over several console writes, and Debug_BreakForTracer reads this switch state
 * when an error is shown.
 */
#include "runner/functions/DebugBuiltins.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/data/FontTable.h"
#include "runner/data/Path.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/TimeLine.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/DateBuiltins.h"
#include "runner/functions/EventBuiltins.h"
#include "runner/functions/ExternalBuiltins.h"
#include "runner/functions/GifBuiltins.h"
#include "runner/functions/VariableBuiltins.h"
#include "runner/graphics/Surface.h"
#include "runner/motion/MotionGridTable.h"
#include "runner/particles/ParticleEmitter.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"
#include "runner/platform/DesktopQueries.h"
#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/core/GameSpeed.h"
#include "runner/sound/AudioEmitters.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSList.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DSStack.h"
#include "runner/vm/VMBuiltins.h"
#include "runner/vm/VMDebug.h"

// Set only by the "BreakOnError" command and never cleared here; Debug_BreakForTracer reads it.
bool Debug_BreakOnError = false;

namespace {

// The longest text Debug_ShowMessage writes as a single line.
constexpr size_t kDebugLine = 1024;
// Size of each piece a longer text is cut into. Only the last piece carries the newline, so the
// pieces join back into one line on the console.
constexpr size_t kDebugPiece = 1023;

// Counts the table's slots that hold an entry. Freed slots stay in the table as null, so `count`
// alone would overstate how many are in use.
int32_t DebugTableUsed(const DsTable& table)
{
    int32_t used = 0;
    for (int32_t id = 0; id < table.count; ++id)
        used += table.slots[id] != nullptr ? 1 : 0;
    return used;
}

// Prints one line per resource kind to the main console, in a fixed order. Lists and maps are
// counted here from their slot tables; every other kind reports its own count.
void ResourceCounts()
{
    MainConsole->Output("Resource Counts\n");
    MainConsole->Output("DS Lists: %d\n", DebugTableUsed(DsListTable));
    MainConsole->Output("DS Maps: %d\n", DebugTableUsed(DsMapTable));
    MainConsole->Output("DS Queues: %d\n", DsQueue_CountUsed());
    MainConsole->Output("DS Grids: %d\n", DsGrid_CountUsed());
    MainConsole->Output("DS Priority: %d\n", DsPriority_CountUsed());
    MainConsole->Output("DS Stacks: %d\n", DsStack_CountUsed());
    MainConsole->Output("MP Grids: %d\n", MPGrid_CountUsed());
    // With no current room the instance count prints as 0 rather than reading through a null room.
    const CRoom* room = Room_GetCurrent();
    MainConsole->Output("Instances: %d\n", room != nullptr ? room->active.count : 0);
    MainConsole->Output("Sprites: %d\n", Sprite_CountUsed());
    MainConsole->Output("Surfaces: %d\n", Surface_CountUsed());
    MainConsole->Output("Paths: %d\n", Path_CountUsed());
    MainConsole->Output("Buffers: %d\n", Buffer_CountInUse());
    MainConsole->Output("Fonts: %d\n", Font_CountUsed());
    MainConsole->Output("Rooms: %d\n", Room_CountLive());
    MainConsole->Output("Timelines: %d\n", TimeLine_CountUsed());
    MainConsole->Output("Audio Emitters: %d\n", Audio_CountEmitters());
    MainConsole->Output("Particle Systems: %d\n", ParticleSystem_CountUsed());
    MainConsole->Output("Particle Types: %d\n", ParticleType_CountUsed());
    MainConsole->Output("Particle Emitters: %d\n", ParticleEmitter_CountUsed());
}

// The command words, compared by prefix in this order; the first match acts.
enum class DebugAction {
    DumpMemory, TraceOn, TraceOff, BadRefsIgnore, BadRefsCrash, GCOn, GCOff, OutputOn, OutputOff, BreakOnError,
    ResourceCounts
};

// One row of the command table: the word, how many of its leading characters must match, and the
// action taken.
struct DebugCommand {
    const char* word;
    size_t compared;  // characters compared (the word's length unless shorter)
    DebugAction action;
};

// strncmp over `compared` characters makes each row a prefix test, so trailing text is ignored:
// "VMTraceOnNow" still acts as VMTraceOn. The counts keep the pairs apart: "VMTraceOn" (9) does
// not match "VMTraceOff", whose ninth character is 'f', and "MultithreadGCOn" and
// "MultithreadGCOff" differ within their first 15. "DumpMemory" needs only "DumpMe".
const DebugCommand kDebugCommands[] = {
    {"DumpMemory", 6, DebugAction::DumpMemory},
    {"VMTraceOn", 9, DebugAction::TraceOn},
    {"VMTraceOff", 10, DebugAction::TraceOff},
    {"VMBadRefsIgnore", 15, DebugAction::BadRefsIgnore},
    {"VMBadRefsCrash", 14, DebugAction::BadRefsCrash},
    {"MultithreadGCOn", 15, DebugAction::GCOn},
    {"MultithreadGCOff", 15, DebugAction::GCOff},
    {"OutputDebugOn", 13, DebugAction::OutputOn},
    {"OutputDebugOff", 14, DebugAction::OutputOff},
    {"BreakOnError", 12, DebugAction::BreakOnError},
    {"ResourceCounts", 14, DebugAction::ResourceCounts},
};

// Carries out one matched command. Each case is a single call or flag write with no undo, so
// giving the same command twice has the same effect as giving it once.
void DebugAct(DebugAction action)
{
    switch (action) {
    case DebugAction::DumpMemory: MemoryManager_ReportTotal(); break;
    case DebugAction::TraceOn: CommandLine_Options.codeTrace = true; break;
    case DebugAction::TraceOff: CommandLine_Options.codeTrace = false; break;
    case DebugAction::BadRefsIgnore: Debug_IgnoreBadRefs = true; break;
    case DebugAction::BadRefsCrash: Debug_IgnoreBadRefs = false; break;
    case DebugAction::GCOn: GC_SetMultithreaded(true); break;
    case DebugAction::GCOff: GC_SetMultithreaded(false); break;
    case DebugAction::OutputOn: Console_SetSystemDebugOutput(true); break;
    case DebugAction::OutputOff: Console_SetSystemDebugOutput(false); break;
    case DebugAction::BreakOnError: Debug_BreakOnError = true; break;
    case DebugAction::ResourceCounts: ResourceCounts(); break;
    }
}

// show_debug_message: pads the arguments to one so that calling it with none still reads a slot,
// then hands off to Debug_ShowMessage.
void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    Debug_ShowMessage(&args[0]);
}

void F_ShowDebugOverlay(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    // Only bit 2 of the overlay flags is set or cleared; every other bit keeps its value.
    if (VXGB(args, 0))
        CommandLine_Options.debugOverlayFlags |= 2;
    else
        CommandLine_Options.debugOverlayFlags &= ~2;
}

// debug_event: every text, command or not, goes to the memory manager's event log first. A null
// text is read as empty, and an empty text matches no row because each row compares at least six
// characters. The loop stops at the first match, so at most one action runs per call.
void F_DebugEvent(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const char* text = VXGS(args, 0);
    if (text == nullptr)
        text = "";
    MemoryManager_LogEvent("%s", text);
    for (const DebugCommand& command : kDebugCommands)
        if (std::strncmp(text, command.word, command.compared) == 0) {
            DebugAct(command.action);
            break;
        }
}

// set_program_priority: maps the script's level (-3 to 3) to a nice value and applies it to the
// whole process.
void F_SetProgramPriority(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    // Raising the priority needs rights the process may not have: a refusal
    // leaves it as it was.
    (void)setpriority(PRIO_PROCESS, 0, Debug_NiceForLevel(VXGI32(args, 0)));
}

// A missing or non-text title becomes an empty title rather than a null pointer.
void F_SetApplicationTitle(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const char* title = VXGS(args, 0);
    SDLWindow_SetTitle(title != nullptr ? title : "");
}

// Stores a raw pointer as the result. The old contents are released first so that any string or
// reference the result held is not lost when it is overwritten.
void SetPointer(RValue& result, void* pointer)
{
    Value_Release(&result);
    result.ptr = pointer;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_WindowHandle(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetPointer(result, Window_GetSDLWindow());
}

void F_WindowDevice(RValue& result, CInstance*, CInstance*, int, RValue*) { SetPointer(result, Desktop_GLContext()); }

// Answers 1 or 0 as a number, not a boolean value.
void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, Desktop_ClipboardHasText() ? 1.0 : 0.0);
}

// The result is released and marked as a string with a null text before the clipboard's text is
// set into it.
void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Value_Release(&result);
    result.pString = nullptr;
    result.kind = VALUE_STRING;
    Value_InitString(&result, Desktop_ClipboardText().c_str());
}

// With no text argument the result is 0 and the clipboard is left alone; after a successful set
// the result is not written.
void F_ClipboardSetText(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const char* text = VXGS(args, 0);
    if (text == nullptr) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    Desktop_SetClipboardText(text);
}

// game_set_speed(value, kind): kind 0 takes frames per second, kind 1 microseconds per frame,
// converted as 1000000 / value, so 16666 gives about 60 fps. A value of 0 sets 0 fps whatever the
// kind; any other kind with a positive value leaves the speed unchanged.
void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    const double value = VXGR(args, 0);
    const int32_t kind = VXGI32(args, 1);
    // A negative speed shows a non-fatal error and changes nothing.
    if (value < 0.0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (value == 0.0)
        GameSpeed.SetFPS(0.0);
    else if (kind == 0)
        GameSpeed.SetFPS(value);
    else if (kind == 1)
        GameSpeed.SetFPS(1000000.0 / value);
}

// game_get_speed(kind): kind 0 returns fps, any other kind microseconds per frame; at 60 fps that
// is 1000000 / 60 ≈ 16666.67.
void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const double fps = GameSpeed.fps;
    // A rate of zero, or one that is not a number, answers 0 instead of dividing by it.
    if (!(fps > 0.0)) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    Builtin_SetNumber(result, VXGI32(args, 0) == 0 ? fps : 1000000.0 / fps);
}

// One registration row: the script name, the function, and the argument count passed to
// Function_Register.
struct MiscRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Registered in this order by Function_Misc_Register. Each name must match what scripts call, and
// each count must fit the function: the padded built-ins above read as many slots as they pad to.
const MiscRow kMiscRows[] = {
    {"event_inherited", event_builtins::F_EventInherited, 0},       {"event_perform", event_builtins::F_EventPerform, 2},       {"event_user", event_builtins::F_EventUser, 1},
    {"event_perform_object", event_builtins::F_EventPerformObject, 3},  {"external_define", external_builtins::F_ExternalDefine, -1},    {"external_call", external_builtins::F_ExternalCall, -1},
    {"external_free", external_builtins::F_ExternalFree, 1},         {"external_define0", external_builtins::F_ExternalDefine0, 3},    {"external_call0", external_builtins::F_ExternalCall0, 1},
    {"external_define1", external_builtins::F_ExternalDefine1, 4},      {"external_call1", external_builtins::F_ExternalCall1, 2},      {"external_define2", external_builtins::F_ExternalDefine2, 5},
    {"external_call2", external_builtins::F_ExternalCall2, 3},        {"external_define3", external_builtins::F_ExternalDefine3, 6},    {"external_call3", external_builtins::F_ExternalCall3, 4},
    {"external_define4", external_builtins::F_ExternalDefine4, 7},      {"external_call4", external_builtins::F_ExternalCall4, 5},      {"external_define5", external_builtins::F_ExternalDefine5, 3},
    {"external_call5", external_builtins::F_ExternalCall5, 6},        {"external_define6", external_builtins::F_ExternalDefine6, 3},    {"external_call6", external_builtins::F_ExternalCall6, 7},
    {"external_define7", external_builtins::F_ExternalDefine7, 3},      {"external_call7", external_builtins::F_ExternalCall7, 8},      {"external_define8", external_builtins::F_ExternalDefine8, 3},
    {"external_call8", external_builtins::F_ExternalCall8, 9},        {"window_handle", F_WindowHandle, 0}, {"window_device", F_WindowDevice, 0},
    {"show_debug_message", F_ShowDebugMessage, 1}, {"show_debug_overlay", F_ShowDebugOverlay, 1},
    {"debug_event", F_DebugEvent, 1},     {"debug_get_callstack", F_DebugGetCallstack, 0},
    {"set_program_priority", F_SetProgramPriority, 1}, {"set_application_title", F_SetApplicationTitle, 1},
    {"gif_add_surface", gif_builtins::F_GifAddSurface, 3}, {"gif_save", gif_builtins::F_GifSave, 2},
    {"gif_save_buffer", gif_builtins::F_GifSaveBuffer, 1}, {"gif_open", gif_builtins::F_GifOpen, -1},             {"alarm_set", event_builtins::F_AlarmSet, 2},           {"alarm_get", event_builtins::F_AlarmGet, 1},
    {"variable_global_exists", variable_builtins::F_VariableGlobalExists, 1}, {"variable_global_get", variable_builtins::F_VariableGlobalGet, 1}, {"variable_global_set", variable_builtins::F_VariableGlobalSet, 2},
    {"variable_instance_exists", variable_builtins::F_VariableInstanceExists, 2}, {"variable_instance_get", variable_builtins::F_VariableInstanceGet, 2},
    {"variable_instance_set", variable_builtins::F_VariableInstanceSet, 3}, {"variable_instance_get_names", variable_builtins::F_VariableInstanceGetNames, 1},
    {"variable_instance_names_count", variable_builtins::F_VariableInstanceNamesCount, 1}, {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1}, {"clipboard_get_text", F_ClipboardGetText, 0},
    {"date_current_datetime", date_builtins::F_DateCurrentDatetime, 0}, {"date_current_date", date_builtins::F_DateCurrentDate, 0}, {"date_current_time", date_builtins::F_DateCurrentTime, 0},
    {"date_create_datetime", date_builtins::F_DateCreateDatetime, 6},  {"date_create_date", date_builtins::F_DateCreateDate, 3},    {"date_create_time", date_builtins::F_DateCreateTime, 3},
    {"date_valid_datetime", date_builtins::F_DateValidDatetime, 6},   {"date_valid_date", date_builtins::F_DateValidDate, 3},     {"date_valid_time", date_builtins::F_DateValidTime, 3},
    {"date_inc_year", date_builtins::F_DateIncYear, 2},         {"date_inc_month", date_builtins::F_DateIncMonth, 2},      {"date_inc_week", date_builtins::F_DateIncWeek, 2},
    {"date_inc_day", date_builtins::F_DateIncDay, 2},          {"date_inc_hour", date_builtins::F_DateIncHour, 2},       {"date_inc_minute", date_builtins::F_DateIncMinute, 2},
    {"date_inc_second", date_builtins::F_DateIncSecond, 2},       {"date_get_year", date_builtins::F_DateGetYear, 1},       {"date_get_month", date_builtins::F_DateGetMonth, 1},
    {"date_get_week", date_builtins::F_DateGetWeek, 1},         {"date_get_day", date_builtins::F_DateGetDay, 1},        {"date_get_hour", date_builtins::F_DateGetHour, 1},
    {"date_get_minute", date_builtins::F_DateGetMinute, 1},       {"date_get_second", date_builtins::F_DateGetSecond, 1},     {"date_get_weekday", date_builtins::F_DateGetWeekday, 1},
    {"date_get_day_of_year", date_builtins::F_DateGetDayOfYear, 1},  {"date_get_hour_of_year", date_builtins::F_DateGetHourOfYear, 1}, {"date_get_minute_of_year", date_builtins::F_DateGetMinuteOfYear, 1},
    {"date_get_second_of_year", date_builtins::F_DateGetSecondOfYear, 1}, {"date_year_span", date_builtins::F_DateYearSpan, 2},    {"date_month_span", date_builtins::F_DateMonthSpan, 2},
    {"date_week_span", date_builtins::F_DateWeekSpan, 2},        {"date_day_span", date_builtins::F_DateDaySpan, 2},       {"date_hour_span", date_builtins::F_DateHourSpan, 2},
    {"date_minute_span", date_builtins::F_DateMinuteSpan, 2},      {"date_second_span", date_builtins::F_DateSecondSpan, 2},    {"date_compare_datetime", date_builtins::F_DateCompareDatetime, 2},
    {"date_compare_date", date_builtins::F_DateCompareDate, 2},     {"date_compare_time", date_builtins::F_DateCompareTime, 2},   {"date_date_of", date_builtins::F_DateDateOf, 1},
    {"date_time_of", date_builtins::F_DateTimeOf, 1},          {"date_datetime_string", date_builtins::F_DateDatetimeString, 1}, {"date_date_string", date_builtins::F_DateDateString, 1},
    {"date_time_string", date_builtins::F_DateTimeString, 1},      {"date_days_in_month", date_builtins::F_DateDaysInMonth, 1},  {"date_days_in_year", date_builtins::F_DateDaysInYear, 1},
    {"date_leap_year", date_builtins::F_DateLeapYear, 1},        {"date_is_today", date_builtins::F_DateIsToday, 1},       {"date_set_timezone", date_builtins::F_DateSetTimezone, 1},
    {"date_get_timezone", date_builtins::F_DateGetTimezone, 0},     {"game_set_speed", F_GameSetSpeed, 2}, {"game_get_speed", F_GameGetSpeed, 2},
    {"extension_get_string", external_builtins::F_ExtensionGetString, 2},
};

}  // namespace

// Builds the text and writes it to the output console, cutting it into pieces when it is longer
// than kDebugLine.
void Debug_ShowMessage(const RValue* value)
{
    std::string text;
    // A string value is used as it is, and a null text becomes empty. Any other kind goes through
    // Value_AppendText.
    if (Value_Kind(value) == VALUE_STRING) {
        text = Value_GetCString(value) != nullptr ? Value_GetCString(value) : "";
    } else {
        // Value_AppendText gets the start, cursor and capacity by address so it can grow and move
        // the 256-byte buffer. The text is copied out before the buffer is freed.
        int32_t capacity = 256;
        char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
        char* cursor = start;
        Value_AppendText(&cursor, &start, &capacity, value);
        text = start;
        MemoryManager_Free(start);
    }
    if (text.size() <= kDebugLine) {
        OutputConsole->Output("%s\n", text.c_str());
        return;
    }
    // Counts the pieces written without a newline. For 1025 characters, (1025 - 1) / 1023 = 1: one
    // piece of 1023 characters, then the last 2 with the newline. At exactly 2046 characters the
    // count is also 1, so the newline comes after a full second piece rather than after an empty
    // one.
    const size_t pieces = (text.size() - 1) / kDebugPiece;
    for (size_t i = 0; i < pieces; ++i)
        OutputConsole->Output("%s", text.substr(i * kDebugPiece, kDebugPiece).c_str());
    OutputConsole->Output("%s\n", text.substr(pieces * kDebugPiece).c_str());
}

// Lower nice values mean higher priority: -3 gives 19, the lowest, and 3 gives -20. Level 0 and
// any level outside -3 to 3 give 0.
int Debug_NiceForLevel(int level)
{
    switch (level) {
    case -3:
        return 19;
    case -2:
        return 10;
    case -1:
        return 5;
    case 1:
        return -5;
    case 2:
        return -10;
    case 3:
        return -20;  // the highest level short of real time
    default:
        return 0;
    }
}

// Stops in a debugger only when BreakOnError was given and the process has a tracer; in every
// other case it returns without effect.
void Debug_BreakForTracer()
{
    if (!Debug_BreakOnError)
        return;
    // Only a process that is being traced stops: without a debugger the
    // trap would end the game.
    FILE* status = std::fopen("/proc/self/status", "r");
    // If the status file cannot be opened, the game goes on without stopping.
    if (status == nullptr)
        return;
    char line[256];
    int tracer = 0;
    // Reads line by line until the TracerPid line parses. If none does, `tracer` stays 0 and no
    // trap is raised; a nonzero pid means a tracer is attached.
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "TracerPid: %d", &tracer) == 1)
            break;
    std::fclose(status);
    if (tracer != 0)
        raise(SIGTRAP);
}

// Registers the table rows first and the interpreter's built-ins after them.
void Function_Misc_Register()
{
    for (const MiscRow& row : kMiscRows)
        Function_Register(row.name, row.function, row.argc, true);
    VM_RegisterBuiltins();
}
