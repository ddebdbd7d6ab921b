// Grid statistics, value searches, shuffle and sort.

#include <cstring>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Random.h"
#include "runner/support/DSGrid.h"

namespace {

void StatsSetReal(RValue& result, double value)
{
    Value_Release(&result);
    result.val = value;
    result.kind = VALUE_NUMBER;
}

// The best cell of an area for the largest (sign -1) or smallest (sign +1)
// query; the mixed-kind mark is set when strings and other kinds meet.
struct BestCell {
    const RValue* best = nullptr;
    bool mixed = false;

    void Offer(const RValue* cell, int sign)
    {
        if (best == nullptr) {
            best = cell;
            return;
        }
        // Only when runtime checks are on: one string meeting one non-string is enough to set the
        // mark, and the mark stays set for the rest of the query.
        if (DsGrid_RuntimeChecks && ((Value_Kind(best) == VALUE_STRING) != (Value_Kind(cell) == VALUE_STRING)))
            mixed = true;
        if (Ds_Compare(best, cell) == sign)
            best = cell;
    }

    void Answer(RValue& result, const char* name) const
    {
        if (best == nullptr)
            return;
        if (mixed)
            OutputConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", name);
        // The result receives the best cell's value only after the walk, so the cells themselves
        // are read in place and never copied during it.
        result = *best;
    }
};

}  // namespace

void CDS_Grid::GetMax(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // BestCell keeps the first cell it is offered and replaces it only when Ds_Compare answers
    // exactly the sign. Ties keep the earliest cell in walk order, and an empty area leaves the
    // result untouched.
    BestCell best;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        best.Offer(Cell(x, y), -1);
        return true;
    });
    best.Answer(result, "ds_grid_get_max");
}

void CDS_Grid::GetMin(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    BestCell best;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        best.Offer(Cell(x, y), 1);
        return true;
    });
    best.Answer(result, "ds_grid_get_min");
}

void CDS_Grid::GetDiskMax(RValue& result, double cx, double cy, double radius) const
{
    BestCell best;
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        best.Offer(Cell(x, y), -1);
        return true;
    });
    best.Answer(result, "ds_grid_get_max");
}

void CDS_Grid::GetDiskMin(RValue& result, double cx, double cy, double radius) const
{
    BestCell best;
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        best.Offer(Cell(x, y), 1);
        return true;
    });
    best.Answer(result, "ds_grid_get_disk_min");
}

void CDS_Grid::GetMean(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    int64_t count = 0;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        if (Value_Kind(Cell(x, y)) == VALUE_NUMBER) {
            sum += Cell(x, y)->val;
            ++count;
        }
        return true;
    });
    // With no numeric cells, the sum is still 0, so an empty area or an all-string area yields 0.
    // Three numbers 2, 4 and 9 give 15 / 3 = 5.
    StatsSetReal(result, count > 0 ? sum / double(count) : sum);
}

void CDS_Grid::GetDiskMean(RValue& result, double cx, double cy, double radius) const
{
    double sum = 0.0;
    int64_t count = 0;
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        if (Value_Kind(Cell(x, y)) == VALUE_NUMBER) {
            sum += Cell(x, y)->val;
            ++count;
        }
        return true;
    });
    StatsSetReal(result, count > 0 ? sum / double(count) : sum);
}

void CDS_Grid::GetSum(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // The result is set to 0 before the walk, so it already holds a number if reading a cell
    // raises the argument error partway through.
    StatsSetReal(result, 0.0);
    double sum = 0.0;
    // Each cell is read as a real argument is, so a cell that cannot be
    // read raises the argument error naming the built-in.
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        sum += VXGR(Cell(x, y), 0);
        return true;
    });
    StatsSetReal(result, sum);
}

void CDS_Grid::GetDiskSum(RValue& result, double cx, double cy, double radius) const
{
    double sum = 0.0;
    // Unlike the rectangular sum, a disk cell that is not a number is skipped instead of being
    // read as a real argument.
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        if (Value_Kind(Cell(x, y)) == VALUE_NUMBER)
            sum += Cell(x, y)->val;
        return true;
    });
    StatsSetReal(result, sum);
}

void CDS_Grid::ValueFind(RValue& result, int32_t what, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const RValue* value) const
{
    // The preset is the not-found answer: 0 when only existence is asked for (what 0), and -1 as
    // the coordinate otherwise.
    StatsSetReal(result, what == 0 ? 0.0 : -1.0);
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        if (Ds_Compare(Cell(x, y), value) != 0)
            return true;
        // what 0 answers 1, what 1 answers the column x, and any other value answers the row y.
        // The false return, unlike the true returned for every non-matching cell, marks the first
        // match as the end of the search.
        StatsSetReal(result, what == 0 ? 1.0 : what == 1 ? double(x) : double(y));
        return false;
    });
}

void CDS_Grid::ValueDiskFind(RValue& result, int32_t what, double cx, double cy, double radius,
                             const RValue* value) const
{
    StatsSetReal(result, what == 0 ? 0.0 : -1.0);
    ForDisk(cx, cy, radius, [&](int32_t x, int32_t y) {
        if (Ds_Compare(Cell(x, y), value) != 0)
            return true;
        StatsSetReal(result, what == 0 ? 1.0 : what == 1 ? double(x) : double(y));
        return false;
    });
}

void CDS_Grid::Shuffle()
{
    // The width is widened to int64 before multiplying, so a large grid cannot overflow int32. A 3
    // by 4 grid makes 96 draws.
    const int64_t rounds = int64_t(m_width) * m_height * 8;
    for (int64_t i = 0; i < rounds; ++i) {
        const int32_t x1 = int32_t(Random_Int(m_width));
        const int32_t x2 = int32_t(Random_Int(m_width));
        const int32_t y1 = int32_t(Random_Int(m_height));
        const int32_t y2 = int32_t(Random_Int(m_height));
        if (x1 == x2 && y1 == y2)
            continue;
        // held keeps the first cell's value while SetCell overwrites that cell with the second
        // cell's value, and held is released only after it has been stored into the second cell.
        RValue held = *Cell(x1, y1);
        SetCell(x1, y1, Cell(x2, y2));
        SetCell(x2, y2, &held);
        Value_Release(&held);
    }
}

void CDS_Grid::Sort(int32_t column, int32_t direction)
{
    // Nothing happens for a column outside the grid or a grid with fewer than two rows.
    if (column < 0 || column >= m_width || m_height < 2)
        return;
    // rows ends up as the order of source rows: rows[y] names the old row that becomes row y.
    std::vector<int32_t> rows(static_cast<size_t>(m_height));
    std::vector<int32_t> spare(static_cast<size_t>(m_height));
    for (int32_t i = 0; i < m_height; ++i)
        rows[size_t(i)] = i;
    auto before = [&](int32_t a, int32_t b) { return Ds_Compare(Cell(column, a), Cell(column, b)) * direction < 0; };
    // Bottom-up merge sort: every index it touches comes from the runs it
    // merges, whatever the comparisons answer.
    for (int32_t width = 1; width < m_height; width *= 2) {
        for (int32_t lo = 0; lo < m_height; lo += 2 * width) {
            const int32_t mid = lo + width < m_height ? lo + width : m_height;
            // With 5 rows and width 2, the runs are [0,2)+[2,4) and then [4,5)+empty; mid and hi
            // are clamped to the height.
            const int32_t hi = lo + 2 * width < m_height ? lo + 2 * width : m_height;
            int32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                spare[size_t(k++)] = before(rows[size_t(j)], rows[size_t(i)]) ? rows[size_t(j++)] : rows[size_t(i++)];
            while (i < mid)
                spare[size_t(k++)] = rows[size_t(i++)];
            while (j < hi)
                spare[size_t(k++)] = rows[size_t(j++)];
        }
        // After each pass the merged order becomes the input of the next, doubled width.
        rows.swap(spare);
    }
    // Rows move as they are: the values keep their references.
    const size_t rowBytes = size_t(m_width) * sizeof(RValue);
    const size_t total = rowBytes * size_t(m_height);
    // A byte snapshot of the whole grid, so rows can be gathered into place without overwriting a
    // source row before it has been read.
    auto* copy = static_cast<RValue*>(MemoryManager_Alloc(uint32_t(total), __FILE__, __LINE__, false));
    std::memcpy(static_cast<void*>(copy), m_cells, total);
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            std::memcpy(static_cast<void*>(Cell(x, y)), &copy[int64_t(x) + int64_t(rows[size_t(y)]) * m_width],
                        sizeof(RValue));
    // The snapshot is freed without releasing its values, because each value's bytes now live in
    // exactly one grid cell.
    MemoryManager_Free(copy);
}
