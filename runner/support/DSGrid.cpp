/*
 * Implements grid storage, the per-cell operations and the table entry points. A grid keeps its
 * cells in one memory-manager block that is set to real 0 when made. SetSize throws away the old
 * contents before building a new block. Resize detaches the old block and copies the overlap into
 * the new one before freeing it. Every Op* method passes each visited cell to DsGrid_CellOp. The
 * table functions find grids in DsGridTable by id. DsGrid_RuntimeChecks decides whether DsGrid_Set
 * reports problems or skips bad cells quietly.
 */
#include "runner/support/DSGrid.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"

// Read by DsGrid_Set on each call to choose its path; DsGrid_UseReleaseVersions writes it.
bool DsGrid_RuntimeChecks = true;

namespace {

// Every cell of a fresh block goes through here, so ReleaseCells can later release every cell
// without meeting uninitialised memory.
void GridCellZero(RValue* cell)
{
    cell->val = 0.0;
    cell->flags = 0;
    cell->kind = VALUE_NUMBER;
}

// Callers pass a count that has passed SizeFits, so cells times sizeof(RValue) stays within the
// 32-bit size this cast keeps.
RValue* GridNewBlock(int64_t cells)
{
    auto* block = static_cast<RValue*>(
        MemoryManager_Alloc(uint32_t(cells * int64_t(sizeof(RValue))), __FILE__, __LINE__, false));
    for (int64_t i = 0; i < cells; ++i)
        GridCellZero(&block[i]);
    return block;
}

// A negative side counts as empty: -3 becomes 0, and 7 stays 7.
int32_t GridClampSize(int32_t size) { return size < 0 ? 0 : size; }

int32_t GridMax(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t GridMin(int32_t a, int32_t b) { return a < b ? a : b; }

// Reads an operand of add or multiply as a real: numbers as they are, other
// kinds through the value conversion, which reports what it cannot convert.
double GridOperandReal(const RValue* value)
{
    return Value_Kind(value) == VALUE_NUMBER ? value->val : Value_ToReal(value);
}

}  // namespace

// Any operation code other than set, add or multiply leaves the cell as it is.
void DsGrid_CellOp(int32_t operation, RValue* cell, const RValue* value)
{
    const bool cellText = Value_Kind(cell) == VALUE_STRING;
    const bool valueText = Value_Kind(value) == VALUE_STRING;
    switch (operation) {
    case DS_GRID_SET:
        *cell = *value;
        return;
    case DS_GRID_ADD:
        // Both texts: "ab" and "cd" give "abcd". A null text on either side counts as empty.
        if (cellText && valueText) {
            // Joined at full length: the text grows as needed.
            std::string joined = Value_GetCString(cell) != nullptr ? Value_GetCString(cell) : "";
            if (Value_GetCString(value) != nullptr)
                joined += Value_GetCString(value);
            // The joined text is built before this release because the release may free the cell's
            // text that was just read. The pointer is cleared so the cell no longer refers to the
            // old text when the new one is stored.
            Value_Release(cell);
            cell->pString = nullptr;
            cell->kind = VALUE_STRING;
            Value_InitString(cell, joined.c_str());
        } else if (cellText || valueText) {
            *cell = *value;
        } else {
            // Only one side is text, so the cell takes the value: cell 5 with value "x" becomes
            // "x", and cell "x" with value 5 becomes 5.
            double sum = GridOperandReal(cell) + GridOperandReal(value);
            Value_Release(cell);
            cell->val = sum;
            cell->kind = VALUE_NUMBER;
        }
        return;
    case DS_GRID_MULTIPLY:
        // Both operands are read before the release clears the cell: 2 add 3 gives 5.
        if (cellText || valueText)
            return;
        {
            double product = GridOperandReal(cell) * GridOperandReal(value);
            Value_Release(cell);
            cell->val = product;
            cell->kind = VALUE_NUMBER;
        }
        return;
    default:
        return;
    }
}

// The members start null and 0, so the ReleaseCells inside SetSize walks no cells on this first
// call.
CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

// SetSize(0, 0) releases every value and leaves no block behind.
CDS_Grid::~CDS_Grid() { SetSize(0, 0); }

// Grid objects themselves come from the memory manager, and the matching operator delete returns
// them there.
void* CDS_Grid::operator new(std::size_t size) { return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true); }

void CDS_Grid::operator delete(void* p) { MemoryManager_Free(p); }

// The product is taken in 64 bits: 70000 x 70000 is 4.9 billion, which would wrap in 32 bits but
// here simply fails the cap.
bool CDS_Grid::SizeFits(int32_t width, int32_t height)
{
    width = GridClampSize(width);
    height = GridClampSize(height);
    return width <= DS_GRID_MAX_SIDE && height <= DS_GRID_MAX_SIDE &&
           int64_t(width) * int64_t(height) <= DS_GRID_MAX_CELLS;
}

void CDS_Grid::ReleaseCells()
{
    const int64_t cells = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i)
        Value_Release(&m_cells[i]);
}

// The old contents are dropped before the size is tested, which is why a size past the cap leaves
// an empty grid. A side of 0 makes no block but keeps the other side: 0 x 5 has height 5 and a
// null block, and Contains rejects every cell of it.
bool CDS_Grid::SetSize(int32_t width, int32_t height)
{
    ReleaseCells();
    MemoryManager_Free(m_cells);
    m_cells = nullptr;
    m_width = 0;
    m_height = 0;
    width = GridClampSize(width);
    height = GridClampSize(height);
    if (!SizeFits(width, height))
        return false;
    if (width != 0 && height != 0)
        m_cells = GridNewBlock(int64_t(width) * height);
    m_width = width;
    m_height = height;
    return true;
}

// The size is tested before anything is touched, so a failure keeps the old cells. Clearing the
// members hands the old block to this method, so SetSize neither releases nor frees it. The
// overlap is then copied with the old stride: going from 3x2 to 2x4, cell (1,1) is read at 1 + 1*3
// and written at 1 + 1*2, and rows 2 and 3 stay real 0. All old cells are released afterwards and
// the old block is freed.
bool CDS_Grid::Resize(int32_t width, int32_t height)
{
    width = GridClampSize(width);
    height = GridClampSize(height);
    if (!SizeFits(width, height))
        return false;
    RValue* oldCells = m_cells;
    const int32_t oldWidth = m_width;
    const int32_t oldHeight = m_height;
    m_cells = nullptr;
    m_width = 0;
    m_height = 0;
    SetSize(width, height);
    for (int32_t y = 0; y < height && y < oldHeight; ++y)
        for (int32_t x = 0; x < width && x < oldWidth; ++x)
            SetCell(x, y, &oldCells[int64_t(x) + int64_t(y) * oldWidth]);
    const int64_t oldCount = int64_t(oldWidth) * oldHeight;
    for (int64_t i = 0; i < oldCount; ++i)
        Value_Release(&oldCells[i]);
    MemoryManager_Free(oldCells);
    return true;
}

// Without this test, SetSize would release this grid's cells, which are the very cells being
// copied from.
void CDS_Grid::Assign(const CDS_Grid* source)
{
    if (source == this)
        return;
    SetSize(source->m_width, source->m_height);
    // After SetSize both grids have the same width, so the cells can be copied in plain block
    // order.
    const int64_t cells = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i)
        m_cells[i] = source->m_cells[i];
}

void CDS_Grid::Clear(const RValue* value)
{
    // A copy first: the value may be one of this grid's own cells.
    RValue copy = *value;
    // The m_height test stops the walk over columns of a grid with no rows, such as one that is
    // very wide with a height of 0.
    for (int32_t x = 0; x < m_width && m_height > 0; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            SetCell(x, y, &copy);
    Value_Release(&copy);
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue* value) { *Cell(x, y) = *value; }

void CDS_Grid::OpCell(int32_t id, int32_t operation, int32_t x, int32_t y, const RValue* value)
{
    // A cell outside the grid is left unchanged and only the console line is written, whatever the
    // operation.
    if (!Contains(x, y)) {
        OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, m_width,
                              m_height);
        return;
    }
    DsGrid_CellOp(operation, Cell(x, y), value);
}

void CDS_Grid::OpRegion(int32_t operation, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    // The value is copied first because it may be one of this grid's cells, and the walk changes
    // those cells as it goes.
    RValue copy = *value;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        DsGrid_CellOp(operation, Cell(x, y), &copy);
        return true;
    });
    Value_Release(&copy);
}

void CDS_Grid::OpDisk(int32_t operation, double cx, double cy, double radius, const RValue* value)
{
    // A negative radius touches nothing. Radius 1 at (2,2) visits the box from 1 to 3 on each axis
    // but changes only five cells, because the corners lie at a distance of about 1.41.
    if (radius < 0.0)
        return;
    RValue copy = *value;
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        DsGrid_CellOp(operation, Cell(x, y), &copy);
        return true;
    });
    Value_Release(&copy);
}

void CDS_Grid::OpGridRegion(int32_t operation, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, int32_t x, int32_t y)
{
    // 64-bit arithmetic: corners near the int32 limits must not overflow.
    int64_t xs = GridMax(0, GridMin(x1, x2));
    // A source with a side of 0 gives an end of -1 here, so the test below returns before any cell
    // is visited.
    int64_t xe = GridMin(source->m_width - 1, GridMax(x1, x2));
    int64_t ys = GridMax(0, GridMin(y1, y2));
    int64_t ye = GridMin(source->m_height - 1, GridMax(y1, y2));
    int64_t dx = x, dy = y;
    // A destination corner left of the grid drops source columns from the start: x = -2 with xs =
    // 0 makes xs = 2 and dx = 0.
    if (dx < 0) {
        xs -= dx;
        dx = 0;
    }
    if (dy < 0) {
        ys -= dy;
        dy = 0;
    }
    // The span is cut to the destination: with width 5, dx = 3 and a source span from 0 to 4, xe
    // becomes 0 + 5 - 1 - 3 = 1, so two columns remain.
    if (xe - xs + dx > m_width - 1)
        xe = xs + m_width - 1 - dx;
    if (ye - ys + dy > m_height - 1)
        ye = ys + m_height - 1 - dy;
    if (xs > xe || ys > ye)
        return;
    // The walk runs backwards along an axis when the target lies past the source start. On the
    // same grid, copying columns 0..2 to x = 1 reads 2, 1, 0 and writes 3, 2, 1, so each cell is
    // read before it is overwritten.
    const bool xDown = xs < dx;
    const bool yDown = ys < dy;
    for (int64_t i = 0; i <= xe - xs; ++i) {
        const int64_t sx = xDown ? xe - i : xs + i;
        for (int64_t j = 0; j <= ye - ys; ++j) {
            const int64_t sy = yDown ? ye - j : ys + j;
            const int64_t tx = sx - xs + dx, ty = sy - ys + dy;
            // Every index is tested again before it is used, so no clipping case can reach outside
            // either block.
            if (sx < 0 || sy < 0 || sx >= source->m_width || sy >= source->m_height || tx < 0 || ty < 0
                || tx >= m_width || ty >= m_height)
                continue;
            DsGrid_CellOp(operation, Cell(int32_t(tx), int32_t(ty)), source->Cell(int32_t(sx), int32_t(sy)));
        }
    }
}

// Walks the block in memory order. A grid with a side of 0 visits nothing.
void CDS_Grid::VisitValues(DsValueVisitor visit, void* context) const
{
    const int64_t cells = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i)
        visit(&m_cells[i], context);
}

int32_t DsGrid_Create(int32_t width, int32_t height)
{
    // The size is tested before a slot is reserved, so a refused grid takes no table slot.
    // snprintf cuts the message at 159 characters.
    if (!CDS_Grid::SizeFits(width, height)) {
        char text[160];
        std::snprintf(text, sizeof text, "ds_grid_create - a grid of %d x %d cells is too large", width, height);
        Error_Show(text, false);
        return -1;
    }
    int32_t id = DsTable_Reserve(&DsGridTable);
    DsGridTable.slots[id] = new CDS_Grid(width, height);
    return id;
}

CDS_Grid* DsGrid_Get(int32_t id) { return static_cast<CDS_Grid*>(DsTable_Get(&DsGridTable, id)); }

// Neither a missing grid nor a bad cell is reported here, unlike in DsGrid_Set.
bool DsGrid_SetCell(int32_t grid, int32_t column, int32_t row, const RValue* value)
{
    CDS_Grid* target = DsGrid_Get(grid);
    if (target == nullptr || !target->Contains(column, row))
        return false;
    target->SetCell(column, row, value);
    return true;
}

void DsGrid_Set(int32_t id, int32_t x, int32_t y, const RValue* value)
{
    CDS_Grid* grid = DsGrid_Get(id);
    // With the checks on, a missing grid gets the missing-structure report. Otherwise OpCell's set
    // writes the out-of-bounds line for a bad cell.
    if (!DsGrid_RuntimeChecks) {
        // Unchecked, but never outside the grid: a bad cell is skipped quietly.
        if (grid != nullptr && grid->Contains(x, y))
            grid->SetCell(x, y, value);
        return;
    }
    if (grid == nullptr) {
        Ds_ReportMissing();
        return;
    }
    grid->OpCell(id, DS_GRID_SET, x, y, value);
}

int32_t DsGrid_CountUsed()
{
    int32_t used = 0;
    // Only the first `count` slots are scanned, and any slot that holds a grid counts once.
    for (int32_t id = 0; id < DsGridTable.count; ++id)
        used += DsGridTable.slots[id] != nullptr ? 1 : 0;
    return used;
}
