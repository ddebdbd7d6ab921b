/*
 * Holds a grid's cells column by column in one vector and maps room rectangles and instance boxes
 * onto spans of cells through SpanOf. FindPath floods breadth first from the start cell with the
 * caller's queue, and Expand writes each distance into the cells themselves. On reaching the goal,
 * WalkBack and StepBack follow the distances down by one to collect cell centres back to the
 * start. Because the cells double as search state, every positive cell is reset before FindPath
 * returns.
 */
#include "runner/motion/MotionGrid.h"

#include <algorithm>

#include "runner/data/Path.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Primitive.h"
#include "runner/motion/GridSearchQueue.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"

namespace motion_grid {
namespace {

constexpr int32_t kFree = 0;
constexpr int32_t kForbidden = -1;
constexpr float kCentreSpeed = 100.0f;
constexpr uint32_t kForbiddenColour = 255;   // red
constexpr uint32_t kFreeColour = 32768;      // green 128

// The first and last cell of a span of room coordinates along one axis,
// clipped to the cells there are (last below first: none).
struct CellSpan {
    int64_t first;
    int64_t last;
};

// Example: origin 0, cell size 16 and coordinates 20 to 40 give cells 1 to 2; the ends are then
// clamped to 0 and cells - 1.
CellSpan SpanOf(int64_t low, int64_t high, int32_t origin, int32_t cellSize, int32_t cells)
{
    const int64_t first = std::max<int64_t>((low - origin) / cellSize, 0);
    const int64_t last = std::min<int64_t>((high - origin) / cellSize, int64_t(cells) - 1);
    return CellSpan{first, last};
}

}  // namespace
}  // namespace motion_grid

using namespace motion_grid;

bool MotionGrid_SizeFits(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
{
    if (cellWidth <= 0 || cellHeight <= 0 || columns < 0 || rows < 0)
        return false;
    // A count of 0 on either side passes and gives a grid with no cells.
    if (columns > MOTION_GRID_MAX_CELLS || rows > MOTION_GRID_MAX_CELLS)
        return false;
    return int64_t(columns) * int64_t(rows) <= MOTION_GRID_MAX_CELLS;
}

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
    : left_(left), top_(top), cellWidth_(cellWidth), cellHeight_(cellHeight), columns_(columns), rows_(rows),
      cells_(size_t(int64_t(columns) * rows), kFree)
{
}

void CGrid::ClearAll() { std::fill(cells_.begin(), cells_.end(), kFree); }

int32_t CGrid::GetCell(int32_t column, int32_t row) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return kForbidden;
    return cells_[size_t(int64_t(column) * rows_ + row)];
}

void CGrid::SetCell(int32_t column, int32_t row, int32_t value)
{
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return;
    cells_[size_t(int64_t(column) * rows_ + row)] = value;
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    const CellSpan across = SpanOf(std::min(x1, x2), std::max(x1, x2), left_, cellWidth_, columns_);
    const CellSpan down = SpanOf(std::min(y1, y2), std::max(y1, y2), top_, cellHeight_, rows_);
    if (across.last < across.first || down.last < down.first)
        return;
    // The rows of one column are adjacent in the vector, so each column's run is a single fill
    // from the first row to the last, inclusive.
    for (int64_t i = across.first; i <= across.last; ++i)
        std::fill(cells_.begin() + (i * rows_ + down.first), cells_.begin() + (i * rows_ + down.last + 1), value);
}

void CGrid::AddInstance(CInstance* instance, bool precise)
{
    // The box is brought up to date first, since both spans come from it.
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    const CellSpan across = SpanOf(instance->bbox_left, instance->bbox_right, left_, cellWidth_, columns_);
    const CellSpan down = SpanOf(instance->bbox_top, instance->bbox_bottom, top_, cellHeight_, rows_);
    if (across.last < across.first || down.last < down.first)
        return;
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    const bool test = precise || (instance->mask_index < 0 && sprite != nullptr && sprite->precise);
    // Without the precise test every cell in the spans is forbidden. With it, cells already
    // forbidden are skipped, saving a collision check, and each other cell is tested against its
    // rectangle with inclusive corners: cell 0 with width 16 covers x 0 to 15.
    for (int64_t i = across.first; i <= across.last; ++i) {
        for (int64_t j = down.first; j <= down.last; ++j) {
            int32_t& cell = cells_[size_t(i * rows_ + j)];
            if (!test) {
                cell = kForbidden;
                continue;
            }
            if (cell == kForbidden)
                continue;
            const int64_t x1 = left_ + i * cellWidth_, y1 = top_ + j * cellHeight_;
            if (Instance_CollisionRectangle(instance, float(x1), float(y1), float(x1 + cellWidth_ - 1),
                                            float(y1 + cellHeight_ - 1), true))
                cell = kForbidden;
        }
    }
}

int32_t CGrid::ColumnAt(int32_t x) const
{
    const int64_t offset = int64_t(x) - left_;
    // Example: left 32, cell width 16 and 4 columns give -1 for x 31, column 0 for 32, column 3
    // for 95, and -1 again for 96.
    if (offset < 0 || offset >= int64_t(columns_) * cellWidth_)
        return -1;
    return int32_t(offset / cellWidth_);
}

int32_t CGrid::RowAt(int32_t y) const
{
    const int64_t offset = int64_t(y) - top_;
    if (offset < 0 || offset >= int64_t(rows_) * cellHeight_)
        return -1;
    return int32_t(offset / cellHeight_);
}

bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal,
                     GridSearchQueue& queue, std::vector<PathControlPoint>& points)
{
    if (path == nullptr)
        return false;
    // Reset drops anything an earlier search left in the shared queue when it stopped at its goal.
    queue.Reset();
    const int32_t startColumn = ColumnAt(xs), startRow = RowAt(ys);
    // Between searches cells hold only 0 or -1, so a negative value here means the start is
    // forbidden.
    if (startColumn < 0 || startRow < 0 || GetCell(startColumn, startRow) < 0)
        return false;
    const int32_t goalColumn = ColumnAt(xg), goalRow = RowAt(yg);
    if (goalColumn < 0 || goalRow < 0 || GetCell(goalColumn, goalRow) < 0)
        return false;
    const int32_t start = startColumn * rows_ + startRow;
    const int32_t goal = goalColumn * rows_ + goalRow;
    // The start is marked before it is pushed, so Expand, which takes only cells equal to 0, never
    // queues it again.
    cells_[size_t(start)] = 1;
    queue.Push(start);
    bool found = false;
    while (!queue.Empty()) {
        const int32_t c = queue.Pop();
        if (c == goal) {
            // Points are gathered goal first and then reversed so the start leads. When start and
            // goal share one cell, WalkBack adds nothing and the path is just the start point,
            // then the goal point.
            points.clear();
            points.push_back(PathControlPoint{float(xg), float(yg), kCentreSpeed});
            WalkBack(start, goal, diagonal, points);
            points.push_back(PathControlPoint{float(xs), float(ys), kCentreSpeed});
            std::reverse(points.begin(), points.end());
            path->SetPoints(0, false, points.data(), int32_t(points.size()));
            found = true;
            break;
        }
        Expand(c, diagonal, queue);
    }
    // This runs whether or not the goal was found: Expand treats only 0 as free, so distances left
    // behind would block the next search. Forbidden cells keep -1.
    for (int32_t& cell : cells_)
        cell = cell > 0 ? kFree : cell;
    return found;
}

void CGrid::Expand(int32_t c, bool diagonal, GridSearchQueue& queue)
{
    // Neighbours come from index arithmetic; the has tests stop c - 1 or c + 1 from running into
    // the last or first row of the next column.
    const int32_t column = c / rows_, row = c % rows_;
    // Example: a cell at distance 3 gives each new neighbour 4, whether the step is straight or
    // diagonal.
    const int32_t w = cells_[size_t(c)] + 1;
    const bool hasWest = column > 0, hasEast = column + 1 < columns_;
    const bool hasNorth = row > 0, hasSouth = row + 1 < rows_;
    auto freeAt = [this](bool inside, int32_t index) { return inside && cells_[size_t(index)] == kFree; };
    // Every note is taken before any cell is set.
    const bool west = freeAt(hasWest, c - rows_), east = freeAt(hasEast, c + rows_);
    const bool north = freeAt(hasNorth, c - 1), south = freeAt(hasSouth, c + 1);
    const bool southWest = freeAt(hasWest && hasSouth, c - rows_ + 1);
    const bool northWest = freeAt(hasWest && hasNorth, c - rows_ - 1);
    const bool southEast = freeAt(hasEast && hasSouth, c + rows_ + 1);
    const bool northEast = freeAt(hasEast && hasNorth, c + rows_ - 1);
    auto visit = [&](bool noted, int32_t index) {
        if (!noted)
            return;
        cells_[size_t(index)] = w;
        queue.Push(index);
    };
    visit(west, c - rows_);
    visit(east, c + rows_);
    visit(north, c - 1);
    visit(south, c + 1);
    if (!diagonal)
        return;
    // A diagonal only past two free, unvisited side cells: no corner of a
    // forbidden cell is cut.
    visit(southWest && south && west, c - rows_ + 1);
    visit(northWest && north && west, c - rows_ - 1);
    visit(southEast && south && east, c + rows_ + 1);
    visit(northEast && north && east, c + rows_ - 1);
}

int32_t CGrid::StepBack(int32_t c, int32_t value, bool diagonal) const
{
    const int32_t column = c / rows_, row = c % rows_;
    // The order of these tables decides which of several equal neighbours is taken, and so which
    // of the equally short routes the path follows.
    const int32_t straight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int32_t slanted[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int32_t k = 0; k < (diagonal ? 8 : 4); ++k) {
        const int32_t* d = k < 4 ? straight[k] : slanted[k - 4];
        const int32_t i = column + d[0], j = row + d[1];
        if (i >= 0 && i < columns_ && j >= 0 && j < rows_ && cells_[size_t(i * rows_ + j)] == value)
            return i * rows_ + j;
    }
    return -1;
}

void CGrid::WalkBack(int32_t start, int32_t goal, bool diagonal, std::vector<PathControlPoint>& points) const
{
    int32_t c = goal;
    while (c != start) {
        // Example: with the start at 1, cell a at 2 and the goal at 3, the walk finds a from the
        // goal and adds its centre, then finds the start and ends without adding it.
        c = StepBack(c, cells_[size_t(c)] - 1, diagonal);
        if (c < 0 || c == start)
            return;
        points.push_back(PathControlPoint{CentreX(c / rows_), CentreY(c % rows_), kCentreSpeed});
    }
}

float CGrid::CentreX(int32_t column) const
{
    // Half the cell size is truncated: left 0, width 15 and column 2 give 0 + 30 + 7 = 37.
    return float(left_) + float(int64_t(column) * cellWidth_) + float(cellWidth_ / 2);
}

float CGrid::CentreY(int32_t row) const
{
    return float(top_) + float(int64_t(row) * cellHeight_) + float(cellHeight_ / 2);
}

void CGrid::Draw() const
{
    for (int32_t i = 0; i < columns_; ++i) {
        for (int32_t j = 0; j < rows_; ++j) {
            // Any negative cell draws red; no positive value is present here, since FindPath
            // clears them before returning.
            const uint32_t colour = cells_[size_t(int64_t(i) * rows_ + j)] < 0 ? kForbiddenColour : kFreeColour;
            const int64_t x = left_ + int64_t(i) * cellWidth_, y = top_ + int64_t(j) * cellHeight_;
            Draw_RectangleColour(float(x), float(y), float(x + cellWidth_), float(y + cellHeight_), colour, colour,
                                 colour, colour, false);
        }
    }
}
