// The motion-planning built-ins: argument reading and results over the
// planners and the grid table of runner/motion.

#include "runner/functions/MotionPlanningBuiltins.h"

#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Path.h"
#include "runner/core/BuiltinResult.h"
#include "runner/motion/LinearMotion.h"
#include "runner/motion/MotionGridTable.h"
#include "runner/motion/PotentialMotion.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"

namespace motion_planning_builtins {
namespace {

using Args = RValue*;

// Built-in results are numbers, so every yes/no answer from the planners reaches the script as 1
// or 0.
void SetTruth(RValue& result, bool truth) { Builtin_SetNumber(result, truth ? 1.0 : 0.0); }

// The path of a path form, or null after the report.
CPath* PathToWrite(int32_t index)
{
    // The existence check runs first, so Path_Get is only asked for an index that exists; a
    // missing path gets the non-fatal report, and callers then leave the result as they received
    // it.
    if (!Path_Exists(index)) {
        Error_Show("Trying to assign to a non-existing path.", false);
        return nullptr;
    }
    return Path_Get(index);
}

// Step forms: (x, y, stepsize, checkall) against every instance, or
// (x, y, stepsize, obj) against the object's instances.
struct StepArgs {
    // The goal point and the distance moved per step.
    float x, y, stepSize;
    // An object index in the object forms, TARGET_ALL in the plain forms.
    int32_t target;
    // Forced true in the object forms; in the plain forms it is the script's fourth argument.
    bool checkAll;
};

StepArgs ReadStepArgs(Args a, bool byObject)
{
    // Argument 3 means two different things. In an object form it is the object, and checkAll is
    // forced true. In a plain form it is the checkall flag and the target is TARGET_ALL. For
    // example, mp_linear_step(100, 50, 4, false) gives {100, 50, 4, TARGET_ALL, false}.
    return {VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), byObject ? VXGI32(a, 3) : TARGET_ALL, byObject || VXGB(a, 3)};
}

// One template serves both registered names; ByObject picks the argument layout at compile time.
template <bool ByObject>
void F_LinearStep(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const StepArgs s = ReadStepArgs(a, ByObject);
    SetTruth(result, Motion_LinearStep(self, s.x, s.y, s.stepSize, s.target, s.checkAll));
}

template <bool ByObject>
void F_PotentialStep(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const StepArgs s = ReadStepArgs(a, ByObject);
    SetTruth(result, Motion_PotentialStep(self, s.x, s.y, s.stepSize, s.target, s.checkAll));
}

template <bool ByObject>
void F_LinearPath(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    // In the path forms the path index comes first, so every later argument sits one place after
    // its place in the step forms: the target or checkall flag is argument 4.
    const int32_t path = VXGI32(a, 0);
    const float x = VXGF(a, 1), y = VXGF(a, 2), stepSize = VXGF(a, 3);
    const int32_t target = ByObject ? VXGI32(a, 4) : TARGET_ALL;
    const bool checkAll = ByObject || VXGB(a, 4);
    // When the path does not exist, the planner is not run and the result is left unset.
    if (CPath* p = PathToWrite(path))
        SetTruth(result, Motion_LinearPath(self, p, x, y, stepSize, target, checkAll));
}

template <bool ByObject>
void F_PotentialPath(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const int32_t path = VXGI32(a, 0);
    // The extra factor argument pushes the target or checkall flag to argument 5.
    const float x = VXGF(a, 1), y = VXGF(a, 2), stepSize = VXGF(a, 3), factor = VXGF(a, 4);
    const int32_t target = ByObject ? VXGI32(a, 5) : TARGET_ALL;
    const bool checkAll = ByObject || VXGB(a, 5);
    if (CPath* p = PathToWrite(path))
        SetTruth(result, Motion_PotentialPath(self, p, x, y, stepSize, factor, target, checkAll));
}

void F_PotentialSettings(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The settings are not tied to the calling instance and give no result.
    Motion_SetPotentialSettings(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGB(a, 3));
}

void F_GridCreate(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // The six integers are passed in script order; the result is the number MPGrid_Create returns.
    Builtin_SetNumber(result, MPGrid_Create(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), VXGI32(a, 4),
                                            VXGI32(a, 5)));
}

void F_GridDestroy(RValue&, CInstance*, CInstance*, int, Args a) { MPGrid_Destroy(VXGI32(a, 0)); }

void F_GridClearAll(RValue&, CInstance*, CInstance*, int, Args a) { MPGrid_ClearAll(VXGI32(a, 0)); }

void F_GridDraw(RValue&, CInstance*, CInstance*, int, Args a) { MPGrid_Draw(VXGI32(a, 0)); }

void F_GridClearCell(RValue&, CInstance*, CInstance*, int, Args a)
{
    MPGrid_ClearCell(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2));
}

void F_GridAddCell(RValue&, CInstance*, CInstance*, int, Args a)
{
    MPGrid_AddCell(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2));
}

void F_GridClearRectangle(RValue&, CInstance*, CInstance*, int, Args a)
{
    MPGrid_ClearRectangle(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), VXGI32(a, 4));
}

void F_GridAddRectangle(RValue&, CInstance*, CInstance*, int, Args a)
{
    MPGrid_AddRectangle(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), VXGI32(a, 4));
}

void F_GridGetCell(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, MPGrid_GetCell(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2)));
}

void F_GridAddInstances(RValue&, CInstance* self, CInstance* other, int, Args a)
{
    const int32_t grid = VXGI32(a, 0), target = VXGI32(a, 1);
    const bool precise = VXGB(a, 2);
    // An unknown grid ends the call before any instance is visited.
    if (MPGrid_Get(grid) == nullptr)
        return;
    CInstanceIterator it;
    // Begin resolves the target with the caller's self and other; the loop stops when Current
    // gives null.
    for (it.Begin(target, self, other, false); CInstance* i = it.Current(); it.Next())
        if (i->IsLive())
            MPGrid_AddInstances(grid, i, precise);
}

void F_GridPath(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t grid = VXGI32(a, 0), path = VXGI32(a, 1);
    const int32_t xs = VXGI32(a, 2), ys = VXGI32(a, 3), xg = VXGI32(a, 4), yg = VXGI32(a, 5);
    const bool diagonal = VXGB(a, 6);
    // Only the path's existence is checked here; MPGrid_Path receives the index, not the CPath
    // pointer, and is not called for a missing path.
    if (PathToWrite(path) != nullptr)
        SetTruth(result, MPGrid_Path(grid, path, xs, ys, xg, yg, diagonal));
}

// Registered with one argument; a call with only the grid names no
// destination.
void F_GridToDsGrid(RValue&, CInstance*, CInstance*, int argc, Args a)
{
    // With one argument, -1 is passed as the destination.
    const int32_t grid = VXGI32(a, 0);
    MPGrid_ToDsGrid(grid, argc >= 2 ? VXGI32(a, 1) : -1);
}

// A registration entry: the script name, its handler, and the argument count handed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// The rows are registered in the order they are listed.
const Row kRows[] = {
    {"mp_linear_step", F_LinearStep<false>, 4},
    {"mp_linear_step_object", F_LinearStep<true>, 4},
    {"mp_linear_path", F_LinearPath<false>, 5},
    {"mp_linear_path_object", F_LinearPath<true>, 5},
    {"mp_potential_settings", F_PotentialSettings, 4},
    {"mp_potential_step", F_PotentialStep<false>, 4},
    {"mp_potential_step_object", F_PotentialStep<true>, 4},
    {"mp_potential_path", F_PotentialPath<false>, 6},
    {"mp_potential_path_object", F_PotentialPath<true>, 6},
    {"mp_grid_create", F_GridCreate, 6},
    {"mp_grid_destroy", F_GridDestroy, 1},
    {"mp_grid_clear_all", F_GridClearAll, 1},
    {"mp_grid_clear_cell", F_GridClearCell, 3},
    {"mp_grid_clear_rectangle", F_GridClearRectangle, 5},
    {"mp_grid_add_cell", F_GridAddCell, 3},
    {"mp_grid_add_rectangle", F_GridAddRectangle, 5},
    {"mp_grid_add_instances", F_GridAddInstances, 3},
    {"mp_grid_get_cell", F_GridGetCell, 3},
    {"mp_grid_path", F_GridPath, 7},
    {"mp_grid_draw", F_GridDraw, 1},
    {"mp_grid_to_ds_grid", F_GridToDsGrid, 1},
};

}  // namespace
}  // namespace motion_planning_builtins

void MotionPlanningBuiltins_Register()
{
    using namespace motion_planning_builtins;
    // Every row is registered with the final flag set to true.
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
}
