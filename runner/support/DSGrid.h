#pragma once
// The script grid: a two-dimensional table of script values.
//
// Cell (x, y) is element x + y * width of one contiguous block, so a row is
// contiguous. Every cell always holds a value (real 0 when the grid made
// it) and the grid owns its values. Region and disk operations visit only
// their clipped bounding box; coordinates outside the grid are clipped or
// skipped silently. Main thread only; no lock.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

// The cell operations.
enum DsGridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// Sizes are computed in 64 bits; a grid never holds more cells than this
// (the block must fit the allocator's 32-bit sizes).
constexpr int64_t DS_GRID_MAX_CELLS = 0x7FFFFFFF / int64_t(sizeof(RValue));
// Each side on its own is held to the same number: a grid of no cells but a
// side of two billion would still be walked column by column.
constexpr int32_t DS_GRID_MAX_SIDE = int32_t(DS_GRID_MAX_CELLS);

// The cell operation on one cell: set stores a copy; add joins two strings,
// takes the value when exactly one of the two is a string and adds the two
// as reals otherwise; multiply leaves strings alone and multiplies reals.
void DsGrid_CellOp(int32_t operation, RValue* cell, const RValue* value);

class CDS_Grid {
public:
    // A grid of that size; see `SetSize`.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Whether a grid of that size can be held: negative sizes count as 0,
    // neither side may pass `DS_GRID_MAX_SIDE` and the cell count must not
    // pass `DS_GRID_MAX_CELLS`.
    static bool SizeFits(int32_t width, int32_t height);
    // Drops every value and makes a grid of real 0 cells (negative sizes are
    // 0). False, leaving an empty grid, for a size past the cap.
    bool SetSize(int32_t width, int32_t height);
    // Keeps the cells inside both the old and the new size; new cells are
    // real 0. False, changing nothing, for a size past the cap.
    bool Resize(int32_t width, int32_t height);
    // Becomes a copy of `source`; copying a grid onto itself changes nothing.
    void Assign(const CDS_Grid* source);
    // A copy of the value into every cell.
    void Clear(const RValue* value);

    // No bounds test: callers test (`Contains`).
    void SetCell(int32_t x, int32_t y, const RValue* value);
    RValue* Cell(int32_t x, int32_t y) const { return &m_cells[int64_t(x) + int64_t(y) * m_width]; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

    // The operation on cell (x, y) when it is inside the grid; else the
    // out-of-bounds line (naming grid `id`) on the second console.
    void OpCell(int32_t id, int32_t operation, int32_t x, int32_t y, const RValue* value);
    void OpRegion(int32_t operation, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void OpDisk(int32_t operation, double x, double y, double radius, const RValue* value);
    // The rectangle of `source` placed with its corner at (x, y), in an
    // order that reads every source cell before it can be overwritten, so
    // the source may be this grid.
    void OpGridRegion(int32_t operation, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t x, int32_t y);

    // Statistics and searches over a rectangle or a disk (columns outer,
    // rows inner). Each writes `result` as its built-in answers.
    void GetMax(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetSum(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue& result, double x, double y, double radius) const;
    void GetDiskMin(RValue& result, double x, double y, double radius) const;
    void GetDiskMean(RValue& result, double x, double y, double radius) const;
    void GetDiskSum(RValue& result, double x, double y, double radius) const;
    // What: 0 exists (1 or 0), 1 the column, 2 the row of the first equal
    // cell (-1 when none).
    void ValueFind(RValue& result, int32_t what, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const RValue* value) const;
    void ValueDiskFind(RValue& result, int32_t what, double x, double y, double radius, const RValue* value) const;
    // width * height * 8 random swaps of two cells.
    void Shuffle();
    // Orders the rows by their cell in `column` (direction +1 ascending, -1
    // descending); nothing for a column outside the grid. A merge sort: any
    // comparison answers (mixed kinds do not form a strict order) keep it
    // inside the grid.
    void Sort(int32_t column, int32_t direction);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // Every cell, row by row.
    void VisitValues(DsValueVisitor visit, void* context) const;

    // The text form (grid marks 601 and 602).
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text, bool legacy);

private:
    // Calls `cell` for each cell of the clipped rectangle or disk, columns
    // outer, until it answers false.
    template <typename Visit>
    void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& cell) const;
    template <typename Visit>
    void ForDisk(double x, double y, double radius, Visit&& cell) const;
    void ReleaseCells();

    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The visitors are templates used by both grid source files, so they live here.
template <typename Visit>
inline void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& cell) const
{
    const int32_t xs = std::max(0, std::min(x1, x2));
    const int32_t xe = std::min(m_width - 1, std::max(x1, x2));
    const int32_t ys = std::max(0, std::min(y1, y2));
    const int32_t ye = std::min(m_height - 1, std::max(y1, y2));
    if (ys > ye)
        return;
    for (int32_t x = xs; x <= xe; ++x)
        for (int32_t y = ys; y <= ye; ++y)
            if (!cell(x, y))
                return;
}

template <typename Visit>
inline void CDS_Grid::ForDisk(double cx, double cy, double radius, Visit&& cell) const
{
    // The box is computed in doubles; a NaN or huge corner clips to nothing
    // or to the grid's edge.
    const double left = std::floor(cx - radius), right = std::ceil(cx + radius);
    const double top = std::floor(cy - radius), bottom = std::ceil(cy + radius);
    if (!(left <= right) || !(top <= bottom))
        return;
    const int32_t xs = left < 0.0 ? 0 : left > double(m_width) ? m_width : int32_t(left);
    const int32_t xe = right >= double(m_width - 1) ? m_width - 1 : right < 0.0 ? -1 : int32_t(right);
    const int32_t ys = top < 0.0 ? 0 : top > double(m_height) ? m_height : int32_t(top);
    const int32_t ye = bottom >= double(m_height - 1) ? m_height - 1 : bottom < 0.0 ? -1 : int32_t(bottom);
    const double r2 = radius * radius;
    if (ys > ye)
        return;
    for (int32_t x = xs; x <= xe; ++x)
        for (int32_t y = ys; y <= ye; ++y) {
            const double dx = double(x) - cx, dy = double(y) - cy;
            if (dx * dx + dy * dy <= r2 && !cell(x, y))
                return;
        }
}

// Table operations and entry points for engine code.
//
// A new grid's id; -1 (with a report) for a size past the cap.
int32_t DsGrid_Create(int32_t width, int32_t height);
// The grid of a valid id, else null (no report).
CDS_Grid* DsGrid_Get(int32_t id);
// Stores a copy of the value into a cell; false for a missing grid or a
// cell outside it (nothing reported).
bool DsGrid_SetCell(int32_t grid, int32_t column, int32_t row, const RValue* value);
// What compiled code stores into a cell through: checked (missing grid
// reported, the out-of-bounds line) while runtime checks are on.
void DsGrid_Set(int32_t id, int32_t x, int32_t y, const RValue* value);
// The runtime-checks switch: on at start. Off, `ds_grid_set` and
// `ds_grid_get` skip their validation and the mixed-kind warnings of the
// largest and smallest queries are not printed.
extern bool DsGrid_RuntimeChecks;
// Release versions on (runtime checks off) or off.
void DsGrid_UseReleaseVersions(bool on);
// Occupied slots of the grid table.
int32_t DsGrid_CountUsed();

extern const DsBuiltinGroup DsGridBuiltins;
