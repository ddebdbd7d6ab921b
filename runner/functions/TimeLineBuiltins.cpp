// The timeline built-ins: scripts make, query and change timelines by
// index; only deleting a missing timeline is reported.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/object/TimeLine.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"

namespace timeline_builtins {
namespace {

using Args = RValue*;

// Serves both timeline_name and timeline_get_name; the first argument is read as a 32-bit index
// and TimeLine_GetName supplies the text.
void F_TimeLineName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Value_SetString(&result, TimeLine_GetName(VXGI32(args, 0)));
}

// Scripts get 1.0 or 0.0, not a bool value.
void F_TimeLineExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, TimeLine_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

// The result is the index that TimeLine_Add returns; no argument is read.
void F_TimeLineAdd(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, TimeLine_Add()); }

void F_TimeLineDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    // Existence is checked first, so a missing index shows a non-fatal error and reads 0;
    // otherwise the delete's own success gives 1 or 0.
    if (!TimeLine_Exists(index)) {
        Error_Show("Trying to delete non-existing timeline.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    Builtin_SetNumber(result, TimeLine_Delete(index) ? 1.0 : 0.0);
}

void F_TimeLineMomentClear(RValue&, CInstance*, CInstance*, int, Args args)
{
    // A missing timeline is skipped with no message; the second argument picks the moment's step.
    CTimeLine* timeline = TimeLine_Get(VXGI32(args, 0));
    if (timeline != nullptr)
        timeline->DeleteMoment(VXGI32(args, 1));
}

void F_TimeLineClear(RValue&, CInstance*, CInstance*, int, Args args)
{
    CTimeLine* timeline = TimeLine_Get(VXGI32(args, 0));
    if (timeline != nullptr)
        timeline->Clear();
}

// Registered with three arguments, but it only writes a console line and leaves the result
// untouched.
void F_TimeLineMomentAdd(RValue&, CInstance*, CInstance*, int, Args)
{
    DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

// A step that already has a moment keeps it as it is.
void F_TimeLineMomentAddScript(RValue&, CInstance*, CInstance*, int, Args args)
{
    CTimeLine* timeline = TimeLine_Get(VXGI32(args, 0));
    if (timeline != nullptr)
        timeline->AddScriptMoment(VXGI32(args, 1), VXGI32(args, 2));
}

void F_TimeLineSize(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CTimeLine* timeline = TimeLine_Get(VXGI32(args, 0));
    // -1 marks a missing timeline, so an existing empty one reads 0, not -1.
    Builtin_SetNumber(result, timeline != nullptr ? timeline->GetMomentCount() : -1);
}

void F_TimeLineMaxMoment(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CTimeLine* timeline = TimeLine_Get(VXGI32(args, 0));
    if (timeline == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    // With three moments, the time at position 2 is read; no moments gives 0.
    const int32_t count = timeline->GetMomentCount();
    Builtin_SetNumber(result, count > 0 ? timeline->GetMomentTime(count - 1) : 0);
}

// One registration entry: the script name, its handler and the argument count passed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

const Row kRows[] = {
    {"timeline_name", F_TimeLineName, 1},
    {"timeline_exists", F_TimeLineExists, 1},
    {"timeline_get_name", F_TimeLineName, 1},
    {"timeline_add", F_TimeLineAdd, 0},
    {"timeline_delete", F_TimeLineDelete, 1},
    {"timeline_moment_clear", F_TimeLineMomentClear, 2},
    {"timeline_clear", F_TimeLineClear, 1},
    {"timeline_moment_add", F_TimeLineMomentAdd, 3},
    {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3},
    {"timeline_size", F_TimeLineSize, 1},
    {"timeline_max_moment", F_TimeLineMaxMoment, 1},
};

}  // namespace
}  // namespace timeline_builtins

void Resource_RegisterTimeLineBuiltins()
{
    for (const timeline_builtins::Row& row : timeline_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
