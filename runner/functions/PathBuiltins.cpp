// The path built-ins: scripts make, query and change paths by index. A
// missing path makes the queries answer -1 and the changes do nothing.
#include "runner/functions/ResourceBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Path.h"
#include "runner/core/BuiltinResult.h"

namespace path_builtins {
namespace {

using Args = RValue*;

// Every built-in in this file names its path by the first argument, and the null answer of this
// lookup is what `Query`, `Change` and `F_PathGetClosed` test for a missing path.
CPath* PathArg(Args args) { return Path_Get(VXGI32(args, 0)); }

// A query of the path named by the first argument; -1 for a missing path.
template <typename F>
void Query(RValue& result, Args args, F read)
{
    // The read is not called for a missing path, so a lambda may dereference the path freely; its
    // answer is widened to double, e.g. a count of 3 becomes 3.0.
    const CPath* path = PathArg(args);
    Builtin_SetNumber(result, path != nullptr ? double(read(path, args)) : -1.0);
}

// A change of the path named by the first argument; nothing for a missing one.
template <typename F>
void Change(Args args, F change)
{
    // Only a found path reaches the change, so a script that changes a deleted path gets no error
    // and no result.
    CPath* path = PathArg(args);
    if (path != nullptr)
        change(path, args);
}

// The lambda captures nothing and receives the arguments as `a`; `(void)a` keeps queries that read
// only the path, such as the length, free of an unused-parameter warning.
#define QUERY(name, expr)                                                                  \
    void name(RValue& result, CInstance*, CInstance*, int, Args args)                      \
    {                                                                                      \
        Query(result, args, [](const CPath* path, Args a) -> double { (void)a; return expr; }); \
    }
// Same shape as `QUERY`, but no result is set, so the caller's result is left untouched.
#define CHANGE(name, stmt)                                                          \
    void name(RValue&, CInstance*, CInstance*, int, Args args)                      \
    {                                                                               \
        Change(args, [](CPath* path, Args a) { (void)a; stmt; });                   \
    }

// Extra arguments start at index 1. `path_get_time` multiplies the path's time by the second
// argument, so an argument of 2 gives twice `GetTime()`, and the point queries take the point
// index from argument 1.
QUERY(F_PathGetLength, path->GetLength())
QUERY(F_PathGetTime, path->GetTime() * VXGF(a, 1))
QUERY(F_PathGetKind, path->GetKind())
QUERY(F_PathGetPrecision, path->GetPrecision())
QUERY(F_PathGetNumber, path->GetCount())
QUERY(F_PathGetPointX, path->GetPoint(VXGI32(a, 1)).x)
QUERY(F_PathGetPointY, path->GetPoint(VXGI32(a, 1)).y)
QUERY(F_PathGetPointSpeed, path->GetPoint(VXGI32(a, 1)).speed)

// One component of the point at t.
template <int Component>
void PositionComponent(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // `GetPosition` fills x, y and speed in that order, so `Component` must stay 0, 1 or 2 to
    // index inside the three floats; each of the three built-ins evaluates the whole position and
    // keeps one value.
    Query(result, args, [](const CPath* path, Args a) -> double {
        float xyz[3];
        path->GetPosition(VXGF(a, 1), &xyz[0], &xyz[1], &xyz[2]);
        return xyz[Component];
    });
}

// Each change reads its values from index 1 on; for example `path_insert_point` takes the point
// index from argument 1 and three numbers from arguments 2 to 4, which is why it is registered
// with 5.
CHANGE(F_PathSetKind, path->SetKind(VXGI32(a, 1)))
CHANGE(F_PathSetClosed, path->SetClosed(VXGB(a, 1)))
CHANGE(F_PathSetPrecision, path->SetPrecision(VXGI32(a, 1)))
CHANGE(F_PathAddPoint, path->AddPoint(VXGF(a, 1), VXGF(a, 2), VXGF(a, 3)))
CHANGE(F_PathInsertPoint, path->InsertPoint(VXGI32(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4)))
CHANGE(F_PathChangePoint, path->ChangePoint(VXGI32(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4)))
CHANGE(F_PathDeletePoint, path->DeletePoint(VXGI32(a, 1)))
CHANGE(F_PathClearPoints, path->Clear())
CHANGE(F_PathReverse, path->Reverse())
CHANGE(F_PathMirror, path->Mirror())
CHANGE(F_PathFlip, path->Flip())
CHANGE(F_PathRotate, path->Rotate(VXGF(a, 1)))
CHANGE(F_PathRescale, path->Rescale(VXGF(a, 1), VXGF(a, 2)))
CHANGE(F_PathShift, path->Shift(VXGF(a, 1), VXGF(a, 2)))

#undef QUERY
#undef CHANGE

void F_PathName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // There is no missing-path test here; whatever `Path_GetName` answers for the index becomes
    // the string result.
    Value_SetString(&result, Path_GetName(VXGI32(args, 0)));
}

void F_PathExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The existence test becomes 1 or 0 rather than a boolean value.
    Builtin_SetNumber(result, Path_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_PathGetClosed(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CPath* path = PathArg(args);
    // A missing path reads as not closed, so this query answers 0 for it, unlike the -1 that
    // `Query` gives.
    Builtin_SetNumber(result, path != nullptr && path->GetClosed() ? 1.0 : 0.0);
}

// The new path's index is the result; no argument is read.
void F_PathAdd(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Path_Add()); }

// A missing path is reported and answers -1: no path was made.
void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The index is returned even when negative, so scripts can test the answer after the error
    // message.
    const int32_t copy = Path_Duplicate(VXGI32(args, 0));
    if (copy < 0)
        Error_Show("Trying to duplicate non-existing path.", false);
    Builtin_SetNumber(result, copy);
}

void F_PathAssign(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Assignment failure only shows a message; no result is set either way.
    if (!Path_Assign(VXGI32(args, 0), VXGI32(args, 1)))
        Error_Show("Error assigning a path.", false);
}

void F_PathAppend(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Both paths are looked up before either is tested, and the destination is checked first, so
    // with both missing only the destination message appears.
    CPath* destination = Path_Get(VXGI32(args, 0));
    const CPath* source = Path_Get(VXGI32(args, 1));
    if (destination == nullptr)
        Error_Show("Appending to non-existing path.", false);
    else if (source == nullptr)
        Error_Show("Appending a non-existing path.", false);
    else
        destination->Append(source);
}

void F_PathDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The message does not stop the deletion: `Path_Delete` is still called and its success, 1 or
    // 0, becomes the result.
    const int32_t index = VXGI32(args, 0);
    if (!Path_Exists(index))
        Error_Show("Trying to delete non-existing path.", false);
    Builtin_SetNumber(result, Path_Delete(index) ? 1.0 : 0.0);
}

// One registration entry; `argc` is the count of arguments the handler reads, one past its highest
// index.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// `path_name` and `path_get_name` share one handler; each count matches its handler, e.g.
// `path_rescale` reads indices 0 to 2 and is registered with 3.
const Row kRows[] = {
    {"path_name", F_PathName, 1},
    {"path_exists", F_PathExists, 1},
    {"path_get_name", F_PathName, 1},
    {"path_get_length", F_PathGetLength, 1},
    {"path_get_time", F_PathGetTime, 2},
    {"path_get_kind", F_PathGetKind, 1},
    {"path_get_closed", F_PathGetClosed, 1},
    {"path_get_precision", F_PathGetPrecision, 1},
    {"path_get_number", F_PathGetNumber, 1},
    {"path_get_point_x", F_PathGetPointX, 2},
    {"path_get_point_y", F_PathGetPointY, 2},
    {"path_get_point_speed", F_PathGetPointSpeed, 2},
    {"path_get_x", PositionComponent<0>, 2},
    {"path_get_y", PositionComponent<1>, 2},
    {"path_get_speed", PositionComponent<2>, 2},
    {"path_set_kind", F_PathSetKind, 2},
    {"path_set_closed", F_PathSetClosed, 2},
    {"path_set_precision", F_PathSetPrecision, 2},
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_add_point", F_PathAddPoint, 4},
    {"path_insert_point", F_PathInsertPoint, 5},
    {"path_change_point", F_PathChangePoint, 5},
    {"path_delete_point", F_PathDeletePoint, 2},
    {"path_clear_points", F_PathClearPoints, 1},
    {"path_reverse", F_PathReverse, 1},
    {"path_mirror", F_PathMirror, 1},
    {"path_flip", F_PathFlip, 1},
    {"path_rotate", F_PathRotate, 2},
    {"path_rescale", F_PathRescale, 3},
    {"path_shift", F_PathShift, 3},
};

}  // namespace
}  // namespace path_builtins

// Registers the rows in table order under their script names.
void Resource_RegisterPathBuiltins()
{
    for (const path_builtins::Row& row : path_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
