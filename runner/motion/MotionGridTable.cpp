/*
 * Keeps every motion grid in one table, built on first use and addressed by slot index, with one
 * search queue and one point buffer shared by all searches. Each MPGrid_ call goes through
 * MPGrid_Get, so a negative, out-of-range or destroyed index makes the call do nothing or answer
 * -1 or false. MPGrid_FreeAll gives all of it back.
 */
#include "runner/motion/MotionGridTable.h"

#include <memory>
#include <vector>

#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Path.h"
#include "runner/motion/GridSearchQueue.h"
#include "runner/motion/MotionGrid.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DataStructures.h"

namespace motion_grid_table {
namespace {

struct GridTable {
    std::vector<std::unique_ptr<CGrid>> slots;
    GridSearchQueue queue;
    std::vector<PathControlPoint> points;  // scratch of the path being written
};

GridTable& Table()
{
    static GridTable table;
    return table;
}

}  // namespace
}  // namespace motion_grid_table

using namespace motion_grid_table;

CGrid* MPGrid_Get(int32_t index)
{
    GridTable& table = Table();
    // A destroyed slot stays in the vector as null, so this answers null for it too.
    if (index < 0 || size_t(index) >= table.slots.size())
        return nullptr;
    return table.slots[size_t(index)].get();
}

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight)
{
    // A refused size leaves the table unchanged and answers -1.
    if (!MotionGrid_SizeFits(columns, rows, cellWidth, cellHeight))
        return -1;
    auto grid = std::make_unique<CGrid>(left, top, columns, rows, cellWidth, cellHeight);
    std::vector<std::unique_ptr<CGrid>>& slots = Table().slots;
    // The lowest empty slot is reused: with grids 0, 1 and 2 and grid 1 destroyed, the next grid
    // made gets index 1.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == nullptr) {
            slots[i] = std::move(grid);
            return int32_t(i);
        }
    }
    slots.push_back(std::move(grid));
    return int32_t(slots.size() - 1);
}

void MPGrid_Destroy(int32_t index)
{
    if (MPGrid_Get(index) != nullptr)
        Table().slots[size_t(index)].reset();
}

void MPGrid_ClearAll(int32_t index)
{
    if (CGrid* grid = MPGrid_Get(index))
        grid->ClearAll();
}

void MPGrid_AddCell(int32_t index, int32_t column, int32_t row)
{
    if (CGrid* grid = MPGrid_Get(index))
        grid->SetCell(column, row, -1);
}

void MPGrid_ClearCell(int32_t index, int32_t column, int32_t row)
{
    if (CGrid* grid = MPGrid_Get(index))
        grid->SetCell(column, row, 0);
}

int32_t MPGrid_GetCell(int32_t index, int32_t column, int32_t row)
{
    const CGrid* grid = MPGrid_Get(index);
    // An unknown grid answers -1, the same value as a forbidden cell.
    return grid != nullptr ? grid->GetCell(column, row) : -1;
}

void MPGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = MPGrid_Get(index))
        grid->SetRectangle(x1, y1, x2, y2, -1);
}

void MPGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = MPGrid_Get(index))
        grid->SetRectangle(x1, y1, x2, y2, 0);
}

void MPGrid_AddInstances(int32_t index, CInstance* instance, bool precise)
{
    CGrid* grid = MPGrid_Get(index);
    if (grid != nullptr && instance != nullptr)
        grid->AddInstance(instance, precise);
}

bool MPGrid_Path(int32_t index, int32_t path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal)
{
    CGrid* grid = MPGrid_Get(index);
    if (grid == nullptr)
        return false;
    GridTable& table = Table();
    // If Path_Get gives null, FindPath answers false before touching any cell.
    return grid->FindPath(Path_Get(path), xs, ys, xg, yg, diagonal, table.queue, table.points);
}

void MPGrid_Draw(int32_t index)
{
    if (const CGrid* grid = MPGrid_Get(index))
        grid->Draw();
}

void MPGrid_ToDsGrid(int32_t index, int32_t dsGrid)
{
    const CGrid* grid = MPGrid_Get(index);
    CDS_Grid* destination = static_cast<CDS_Grid*>(DsTable_Get(&DsGridTable, dsGrid));
    if (grid == nullptr || destination == nullptr) {
        Error_Show("Invalid source or destination grid", false);
        return;
    }
    if (destination->GetWidth() != grid->Columns() || destination->GetHeight() != grid->Rows()) {
        Error_Show("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    // Each cell becomes a plain number, -1 or 0, at the same column and row of the ds grid; on a
    // size mismatch nothing is copied.
    for (int32_t row = 0; row < grid->Rows(); ++row) {
        for (int32_t column = 0; column < grid->Columns(); ++column) {
            RValue value;
            value.val = double(grid->GetCell(column, row));
            value.flags = 0;
            value.kind = VALUE_NUMBER;
            destination->SetCell(column, row, &value);
        }
    }
}

int32_t MPGrid_CountUsed()
{
    int32_t used = 0;
    // This counts live grids, not slots, because destroyed slots stay in the vector.
    for (const std::unique_ptr<CGrid>& grid : Table().slots)
        used += grid != nullptr ? 1 : 0;
    return used;
}

void MPGrid_FreeAll()
{
    GridTable& table = Table();
    // Swapping with empty vectors releases their storage, not just their contents; every grid
    // index is invalid afterwards.
    std::vector<std::unique_ptr<CGrid>>().swap(table.slots);
    table.queue.Free();
    std::vector<PathControlPoint>().swap(table.points);
}
