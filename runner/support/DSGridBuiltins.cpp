// The ds_grid_* built-ins. The grid id, coordinates and other integers are
// read as int32, centres and radii as reals; an id that names no grid gets
// the missing-structure report and the result stays as it was preset.

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DsTextForm.h"

namespace {

// The grid named by argument `index`, or null after the report.
CDS_Grid* GridArgument(const RValue* args, int index, int32_t* id = nullptr)
{
    // The id is handed back even when no grid is found, so a caller can still use it, for example
    // to name the grid in a message.
    const int32_t value = VXGI32(args, index);
    if (id != nullptr)
        *id = value;
    CDS_Grid* grid = DsGrid_Get(value);
    if (grid == nullptr)
        Ds_ReportMissing();
    return grid;
}

void GridSetReal(RValue& result, double value)
{
    // Whatever the result held before is released before the real is stored.
    Value_Release(&result);
    result.val = value;
    result.kind = VALUE_NUMBER;
}

void F_DsGridCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    // Each built-in reads its arguments from the array Ds_PadArguments returns, giving it `spare`
    // for as many entries as it reads. Here a refused size comes back as -1.0.
    args = Ds_PadArguments(argc, args, 2, spare);
    GridSetReal(result, double(DsGrid_Create(VXGI32(args, 0), VXGI32(args, 1))));
}

void F_DsGridDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    int32_t id = -1;
    // The id is needed because the table slot is freed by id before the object is deleted.
    CDS_Grid* grid = GridArgument(args, 0, &id);
    if (grid == nullptr)
        return;
    DsTable_Free(&DsGridTable, id);
    delete grid;
}

void GridTooLarge(int32_t width, int32_t height)
{
    // The message is prefixed with the current built-in's name from Function_CurrentName, so a
    // refused resize names the built-in that refused it.
    char text[160];
    std::snprintf(text, sizeof text, "%s - a grid of %d x %d cells is too large", Function_CurrentName(), width,
                  height);
    Error_Show(text, false);
}

void F_DsGridResize(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    CDS_Grid* grid = GridArgument(args, 0);
    // The report shows the sizes as they were requested, before negative sizes are clamped; the
    // grid itself keeps its cells.
    if (grid != nullptr && !grid->Resize(VXGI32(args, 1), VXGI32(args, 2)))
        GridTooLarge(VXGI32(args, 1), VXGI32(args, 2));
}

void F_DsGridCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    // Both grids are looked up without GridArgument, so a bad destination, a bad source or both
    // give a single report.
    CDS_Grid* destination = DsGrid_Get(VXGI32(args, 0));
    CDS_Grid* source = DsGrid_Get(VXGI32(args, 1));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    destination->Assign(source);
}

void F_DsGridWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    // The result is preset to 0, so an id that names no grid answers 0 after the report.
    GridSetReal(result, 0.0);
    if (CDS_Grid* grid = GridArgument(args, 0))
        GridSetReal(result, double(grid->GetWidth()));
}

void F_DsGridHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    GridSetReal(result, 0.0);
    if (CDS_Grid* grid = GridArgument(args, 0))
        GridSetReal(result, double(grid->GetHeight()));
}

void F_DsGridClear(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    // The value is passed on as it is; Clear takes its own copy before filling the grid.
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->Clear(&args[1]);
}

// The validated cell of a single-cell built-in, or null after the report or
// the out-of-bounds line.
RValue* CheckedCell(const RValue* args, CDS_Grid** gridOut = nullptr)
{
    // The id is kept so the out-of-bounds line can name the grid. `gridOut` is set only when a
    // cell is returned.
    int32_t id = -1;
    CDS_Grid* grid = GridArgument(args, 0, &id);
    if (grid == nullptr)
        return nullptr;
    const int32_t x = VXGI32(args, 1), y = VXGI32(args, 2);
    if (!grid->Contains(x, y)) {
        OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y,
                              grid->GetWidth(), grid->GetHeight());
        return nullptr;
    }
    if (gridOut != nullptr)
        *gridOut = grid;
    return grid->Cell(x, y);
}

// The cell of an unchecked built-in: nothing is reported, yet a missing grid
// or a cell outside it is still never touched.
RValue* QuietCell(const RValue* args)
{
    // Both the grid and the cell are tested, yet nothing is printed when either test fails.
    CDS_Grid* grid = DsGrid_Get(VXGI32(args, 0));
    const int32_t x = VXGI32(args, 1), y = VXGI32(args, 2);
    return grid != nullptr && grid->Contains(x, y) ? grid->Cell(x, y) : nullptr;
}

void F_DsGridSet(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    // A missing grid or a bad cell leaves everything as it was, after the report or the console
    // line.
    if (RValue* cell = CheckedCell(args))
        *cell = args[3];
}

void F_DsGridSetUnchecked(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    if (RValue* cell = QuietCell(args))
        *cell = args[3];
}

void F_DsGridGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    // This early return leaves the result untouched for a missing grid. A cell outside the grid
    // releases the result instead.
    int32_t id = VXGI32(args, 0);
    if (DsGrid_Get(id) == nullptr) {
        Ds_ReportMissing();
        return;
    }
    RValue* cell = CheckedCell(args);
    if (cell == nullptr) {
        Value_Release(&result);
        return;
    }
    result = *cell;
}

void F_DsGridGetUnchecked(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    // A bad id or cell leaves the result exactly as the caller passed it.
    if (RValue* cell = QuietCell(args))
        result = *cell;
}

void F_DsGridSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    // The result becomes the value just stored.
    if (RValue* cell = CheckedCell(args)) {
        *cell = args[3];
        result = args[3];
    }
}

void F_DsGridSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    // The old cell is read into the result before the cell is overwritten, so the result is the
    // value before the store.
    if (RValue* cell = CheckedCell(args)) {
        result = *cell;
        *cell = args[3];
    }
}

template <int32_t Operation>
void F_DsGridOpCell(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    int32_t id = -1;
    // The bounds test and the out-of-bounds line come from OpCell, which needs the id to name the
    // grid.
    if (CDS_Grid* grid = GridArgument(args, 0, &id))
        grid->OpCell(id, Operation, VXGI32(args, 1), VXGI32(args, 2), &args[3]);
}

template <int32_t Operation>
void F_DsGridOpRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[6];
    args = Ds_PadArguments(argc, args, 6, spare);
    // The rectangle corners are read as integers and may come in any order, since OpRegion orders
    // and clips them.
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->OpRegion(Operation, VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4), &args[5]);
}

template <int32_t Operation>
void F_DsGridOpDisk(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[5];
    args = Ds_PadArguments(argc, args, 5, spare);
    // The centre and radius are read as reals, so a disk may sit between cells.
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->OpDisk(Operation, VXGR(args, 1), VXGR(args, 2), VXGR(args, 3), &args[4]);
}

template <int32_t Operation>
void F_DsGridOpGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[8];
    args = Ds_PadArguments(argc, args, 8, spare);
    // The arguments are destination, source, then the source rectangle x1, y1, x2, y2, then the
    // destination corner x, y.
    CDS_Grid* destination = DsGrid_Get(VXGI32(args, 0));
    CDS_Grid* source = DsGrid_Get(VXGI32(args, 1));
    if (destination == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    destination->OpGridRegion(Operation, source, VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4),
                              VXGI32(args, 5), VXGI32(args, 6), VXGI32(args, 7));
}

// The statistics over a rectangle: id, x1, y1, x2, y2.
using GridRegionQuery = void (CDS_Grid::*)(RValue&, int32_t, int32_t, int32_t, int32_t) const;
// One function body serves all four rectangle statistics; the member pointer chosen in the table
// picks the statistic.
template <GridRegionQuery Query>
void F_DsGridRegionQuery(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[5];
    args = Ds_PadArguments(argc, args, 5, spare);
    if (CDS_Grid* grid = GridArgument(args, 0))
        (grid->*Query)(result, VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4));
}

// The statistics over a disk: id, x, y, radius.
using GridDiskQuery = void (CDS_Grid::*)(RValue&, double, double, double) const;
template <GridDiskQuery Query>
void F_DsGridDiskQuery(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[4];
    args = Ds_PadArguments(argc, args, 4, spare);
    if (CDS_Grid* grid = GridArgument(args, 0))
        (grid->*Query)(result, VXGR(args, 1), VXGR(args, 2), VXGR(args, 3));
}

// What selects the answer: 0 for whether the value exists, 1 for its column, 2 for its row.
template <int32_t What>
void F_DsGridValueFind(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[6];
    args = Ds_PadArguments(argc, args, 6, spare);
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->ValueFind(result, What, VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4), &args[5]);
}

template <int32_t What>
void F_DsGridValueDiskFind(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[5];
    args = Ds_PadArguments(argc, args, 5, spare);
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->ValueDiskFind(result, What, VXGR(args, 1), VXGR(args, 2), VXGR(args, 3), &args[4]);
}

void F_DsGridShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->Shuffle();
}

void F_DsGridSort(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[3];
    args = Ds_PadArguments(argc, args, 3, spare);
    // A true third argument sorts ascending (+1); anything else sorts descending (-1).
    if (CDS_Grid* grid = GridArgument(args, 0))
        grid->Sort(VXGI32(args, 1), VXGB(args, 2) ? 1 : -1);
}

void F_DsGridWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    CDS_Grid* grid = GridArgument(args, 0);
    if (grid == nullptr)
        return;
    // WriteToString fills `text`, which is then handed to DsText_SetResult to become the result.
    char* text = nullptr;
    grid->WriteToString(&text);
    DsText_SetResult(result, text);
}

void F_DsGridRead(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    CDS_Grid* grid = GridArgument(args, 0);
    if (grid == nullptr)
        return;
    // The `argc == 3` test comes first because padding covers only two arguments, so the third is
    // read only when it was really passed.
    const bool legacy = argc == 3 && VXGI32(args, 2) > 0;
    grid->ReadFromString(VXGS(args, 1), legacy);
}

// Each row gives a name, its function and a number that equals the argument count that function
// pads to, for example 8 for the grid-region operations.
const DsBuiltinEntry kGridRows[] = {
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridOpCell<DS_GRID_ADD>, 4},
    {"ds_grid_multiply", F_DsGridOpCell<DS_GRID_MULTIPLY>, 4},
    {"ds_grid_set_region", F_DsGridOpRegion<DS_GRID_SET>, 6},
    {"ds_grid_add_region", F_DsGridOpRegion<DS_GRID_ADD>, 6},
    {"ds_grid_multiply_region", F_DsGridOpRegion<DS_GRID_MULTIPLY>, 6},
    {"ds_grid_set_disk", F_DsGridOpDisk<DS_GRID_SET>, 5},
    {"ds_grid_add_disk", F_DsGridOpDisk<DS_GRID_ADD>, 5},
    {"ds_grid_multiply_disk", F_DsGridOpDisk<DS_GRID_MULTIPLY>, 5},
    {"ds_grid_set_grid_region", F_DsGridOpGridRegion<DS_GRID_SET>, 8},
    {"ds_grid_add_grid_region", F_DsGridOpGridRegion<DS_GRID_ADD>, 8},
    {"ds_grid_multiply_grid_region", F_DsGridOpGridRegion<DS_GRID_MULTIPLY>, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridRegionQuery<&CDS_Grid::GetSum>, 5},
    {"ds_grid_get_max", F_DsGridRegionQuery<&CDS_Grid::GetMax>, 5},
    {"ds_grid_get_min", F_DsGridRegionQuery<&CDS_Grid::GetMin>, 5},
    {"ds_grid_get_mean", F_DsGridRegionQuery<&CDS_Grid::GetMean>, 5},
    {"ds_grid_get_disk_sum", F_DsGridDiskQuery<&CDS_Grid::GetDiskSum>, 4},
    {"ds_grid_get_disk_max", F_DsGridDiskQuery<&CDS_Grid::GetDiskMax>, 4},
    {"ds_grid_get_disk_min", F_DsGridDiskQuery<&CDS_Grid::GetDiskMin>, 4},
    {"ds_grid_get_disk_mean", F_DsGridDiskQuery<&CDS_Grid::GetDiskMean>, 4},
    {"ds_grid_value_exists", F_DsGridValueFind<0>, 6},
    {"ds_grid_value_x", F_DsGridValueFind<1>, 6},
    {"ds_grid_value_y", F_DsGridValueFind<2>, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskFind<0>, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskFind<1>, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskFind<2>, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};

}  // namespace

// The row count comes from the array size, so adding a row needs no other change.
const DsBuiltinGroup DsGridBuiltins = {kGridRows, int32_t(sizeof(kGridRows) / sizeof(kGridRows[0]))};

void DsGrid_UseReleaseVersions(bool on)
{
    // The flag and the two functions change together. With `on`, ds_grid_set and ds_grid_get
    // become the quiet versions, which skip bad cells without any report.
    DsGrid_RuntimeChecks = !on;
    Function_Replace("ds_grid_set", on ? F_DsGridSetUnchecked : F_DsGridSet);
    Function_Replace("ds_grid_get", on ? F_DsGridGetUnchecked : F_DsGridGet);
}
