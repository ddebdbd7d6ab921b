#pragma once
// A motion-planning grid: a rectangle of the room cut into equal cells,
// each free (0) or forbidden (-1), and the breadth-first path search over
// its free cells in which a diagonal step costs as much as a straight one.
//
// Cell (column i, row j) is element i * rows + j (column by column). While
// a search runs, visited cells hold their distance from the start (the
// start 1); every positive value is 0 again before the search returns, so
// between searches only 0 and -1 occur. Divisions of room coordinates by
// cell sizes truncate toward zero; room coordinates are worked in 64 bits
// so that no grid placement overflows. Main thread only.

#include <cstdint>
#include <vector>

class CInstance;
class CPath;
class GridSearchQueue;
struct PathControlPoint;

class CGrid {
public:
    // Sizes must have been checked (`MotionGrid_SizeFits`); every cell 0.
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);

    void ClearAll();
    // Cells outside the grid answer -1 and are not changed.
    int32_t GetCell(int32_t column, int32_t row) const;
    void SetCell(int32_t column, int32_t row, int32_t value);
    // Every cell whose column and row ranges cover the room rectangle
    // (corners in any order), clipped to the grid.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Forbids the cells under the instance's bounding box: all of them, or,
    // when the instance's own sprite is its precise mask or `precise` is
    // set, those whose rectangle its mask overlaps.
    void AddInstance(CInstance* instance, bool precise);
    // Writes a path from the start through the centres of the cells
    // between to the goal into `path` (straight, open, speed 100) and
    // answers true; false, leaving the path alone, when the start or the
    // goal lies outside the grid or on a forbidden cell or no route exists.
    // `points` is scratch storage the caller keeps between searches.
    bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal,
                  GridSearchQueue& queue, std::vector<PathControlPoint>& points);
    // Each cell as a filled rectangle: red for forbidden, green 128 for free.
    void Draw() const;

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }

private:
    // The column or row of a room coordinate, or -1 outside the grid.
    int32_t ColumnAt(int32_t x) const;
    int32_t RowAt(int32_t y) const;
    // Pushes the unvisited free neighbours of cell `c` with distance w.
    void Expand(int32_t c, bool diagonal, GridSearchQueue& queue);
    // The goal and the cell centres back to the start, then the start,
    // in path order.
    void WalkBack(int32_t start, int32_t goal, bool diagonal, std::vector<PathControlPoint>& points) const;
    // The neighbour of `c` holding `value` (first of west, east, north,
    // south and with diagonals south-west, south-east, north-west,
    // north-east), or -1.
    int32_t StepBack(int32_t c, int32_t value, bool diagonal) const;
    float CentreX(int32_t column) const;
    float CentreY(int32_t row) const;

    int32_t left_, top_;
    int32_t cellWidth_, cellHeight_;
    int32_t columns_, rows_;
    std::vector<int32_t> cells_;
};

// The most cells a grid may hold (each side on its own too): beyond it
// creation is refused rather than attempted.
constexpr int64_t MOTION_GRID_MAX_CELLS = 134217727;

// Whether a grid of these sizes can be made: cell sizes above 0, cell
// counts of 0 or more, neither side nor their product (in 64 bits) past
// `MOTION_GRID_MAX_CELLS`.
bool MotionGrid_SizeFits(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
