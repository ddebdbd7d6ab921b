// The mp_grid built-ins by name: the breadth-first search and the path it
// writes, marking cells by rectangle, the grid table and its refusals, the
// copy into a ds_grid and the reports of bad indexes.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "functions/BuiltinCalls.h"
#include "runner/data/Path.h"
#include "runner/functions/MotionPlanningBuiltins.h"
#include "runner/motion/MotionGridTable.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DataStructures.h"

namespace motion_grid_test {

using Points = std::vector<std::pair<float, float>>;

// Fixture calling the mp_grid built-ins by name through `calls`. TearDown frees every grid, resets
// the paths and frees every data structure, so the next test starts with no grid slot taken, as
// the tests expecting their first grid in slot 0 need.
class MotionGridBuiltins : public ::testing::Test {
protected:
    void TearDown() override
    {
        MPGrid_FreeAll();
        Path_Init();
        Ds_FreeAll();
    }

    // A 10 x 10 grid of 32-pixel cells at (0, 0).
    int32_t TenByTen() { return int32_t(calls.Number("mp_grid_create", {0, 0, 10, 10, 32, 32})); }

    // A path holding one marker point, to see whether a search wrote it.
    static int32_t MarkedPath()
    {
        const int32_t path = Path_Add();
        // The marker (-7, -7) lies in no cell of any grid here, so a path holding it alone after a
        // search shows the search neither cleared nor wrote the path.
        Path_Get(path)->AddPoint(-7, -7, 1);
        return path;
    }

    static Points PointsOf(int32_t path)
    {
        Points out;
        const CPath* p = Path_Get(path);
        for (int32_t i = 0; i < p->GetCount(); ++i)
            out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return out;
    }

    // The cells as a picture, row by row: '#' forbidden, '.' free, '?'
    // anything else.
    std::string Picture(int32_t grid, int32_t columns, int32_t rows)
    {
        std::string picture;
        for (int32_t j = 0; j < rows; ++j) {
            for (int32_t i = 0; i < columns; ++i) {
                const double v = calls.Number("mp_grid_get_cell", {double(grid), double(i), double(j)});
                // mp_grid_get_cell answers -1 for a forbidden cell and 0 for a free one; any other
                // value, such as a distance a search left in a cell, shows as '?' and so spoils a
                // comparison of pictures.
                picture += v == -1 ? '#' : v == 0 ? '.' : '?';
            }
            picture += '\n';
        }
        return picture;
    }

    BuiltinCalls calls{MotionPlanningBuiltins_Register};
};

// The loop condition follows the sign of stepX, so a negative step walks left until x passes toX.
// Row(16, 16, 304, 32) gives x = 16, 48, ..., 304: the ten cell centres of the top row.
Points Row(float y, float fromX, float toX, float stepX)
{
    Points out;
    for (float x = fromX; stepX > 0 ? x <= toX : x >= toX; x += stepX)
        out.emplace_back(x, y);
    return out;
}

// Centres of the diagonal cells (k, k) in 32-pixel steps; Diagonal(16, 304) gives ten points from
// (16, 16) to (304, 304).
Points Diagonal(float from, float to)
{
    Points out;
    for (float v = from; v <= to; v += 32)
        out.emplace_back(v, v);
    return out;
}

struct SearchCase {
    const char* what;
    std::vector<std::pair<int, int>> forbidden;  // cells
    int xs, ys, xg, yg;
    bool diagonal;
    Points expected;  // empty: no path, the old points stay
};

TEST_F(MotionGridBuiltins, SearchWritesStartCellCentresAndGoalOrFailsLeavingThePath)
{
    Points straight = Row(16, 16, 304, 32);
    // Cells cover pixels 0 to 319 on each axis, so x = 320 already lies outside. A diagonal step
    // needs both side cells free: with (1, 0) forbidden the way to (1, 1) goes down through (0, 1)
    // first, and with (0, 1) forbidden too no way exists. When start and goal share a cell only
    // the two exact positions are written.
    const SearchCase cases[] = {
        {"along the top row", {}, 16, 16, 304, 16, false, straight},
        {"exact start and goal, not their centres", {}, 3, 20, 310, 9, false,
         [] {
             // Start (3, 20) lies in cell (0, 0) and goal (310, 9) in cell (9, 0): the exact
             // positions take the places of those cells' centres, leaving the centres 48 to 272 of
             // cells 1 to 8 between them.
             Points p = Row(16, 48, 272, 32);
             p.insert(p.begin(), {3, 20});
             p.emplace_back(310, 9);
             return p;
         }()},
        {"diagonal run", {}, 16, 16, 304, 304, true, Diagonal(16, 304)},
        {"corner not cut past two forbidden sides", {{1, 0}, {0, 1}}, 16, 16, 48, 48, true, {}},
        {"corner not cut past one forbidden side", {{1, 0}}, 16, 16, 48, 48, true, {{16, 16}, {16, 48}, {48, 48}}},
        // Walking back from the goal, west is tried before north ...
        {"west before north", {}, 16, 16, 48, 48, false, {{16, 16}, {16, 48}, {48, 48}}},
        // ... and east before north.
        {"east before north", {}, 48, 16, 16, 48, false, {{48, 16}, {48, 48}, {16, 48}}},
        {"one cell", {}, 5, 5, 20, 25, false, {{5, 5}, {20, 25}}},
        {"start on the right edge is outside", {}, 320, 16, 16, 16, false, {}},
        {"start left of the grid", {}, -1, 16, 16, 16, false, {}},
        {"goal below the grid", {}, 16, 16, 16, 320, false, {}},
        {"goal forbidden", {{9, 0}}, 16, 16, 304, 16, false, {}},
        {"start forbidden", {{0, 0}}, 16, 16, 304, 16, false, {}},
        {"walled off", {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}},
         16, 16, 304, 16, true, {}},
    };
    // Every case gets a fresh grid, destroyed at the end of the body, because TearDown runs only
    // once after all the cases.
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t grid = TenByTen();
        for (const auto& [i, j] : c.forbidden)
            calls.Call("mp_grid_add_cell", {double(grid), double(i), double(j)});
        const std::string before = Picture(grid, 10, 10);
        const int32_t path = MarkedPath();
        const double found = calls.Number("mp_grid_path", {double(grid), double(path), double(c.xs), double(c.ys),
                                                           double(c.xg), double(c.yg), c.diagonal ? 1.0 : 0.0});
        EXPECT_EQ(found, c.expected.empty() ? 0 : 1);
        // A failed search leaves only the marker; a successful one replaces it with exactly the
        // expected points.
        EXPECT_EQ(PointsOf(path), c.expected.empty() ? Points({{-7, -7}}) : c.expected);
        if (!c.expected.empty()) {
            const CPath* p = Path_Get(path);
            // Every success case has at least two points, so point 1 exists; a written path is of
            // kind 0, open, and its points carry speed 100.
            EXPECT_EQ(p->GetKind(), 0);
            EXPECT_FALSE(p->GetClosed());
            EXPECT_EQ(p->GetPoint(1).speed, 100.0f);
        }
        // The distances of the search are gone, whichever way it ended.
        EXPECT_EQ(Picture(grid, 10, 10), before);
        calls.Call("mp_grid_destroy", {double(grid)});
    }
}

// Whether consecutive points of a path written on `grid` (32-pixel cells
// at (0, 0)) are neighbouring free cells and no diagonal step passes a
// forbidden side cell. The start and goal are exact positions, the rest
// cell centres.
::testing::AssertionResult ARoute(const Points& points, int32_t grid)
{
    // Integer division maps a pixel to its 32-pixel cell; every position in these tests is
    // non-negative, where the division rounds down.
    auto cellOf = [](const std::pair<float, float>& p) { return std::make_pair(int(p.first) / 32, int(p.second) / 32); };
    for (size_t k = 1; k < points.size(); ++k) {
        const auto [i0, j0] = cellOf(points[k - 1]);
        const auto [i1, j1] = cellOf(points[k]);
        const int di = i1 - i0, dj = j1 - j0;
        // A step may change column and row by at most one each, and must change at least one of
        // them.
        if (di < -1 || di > 1 || dj < -1 || dj > 1 || (di == 0 && dj == 0))
            return ::testing::AssertionFailure() << "jump at point " << k;
        if (MPGrid_GetCell(grid, i1, j1) != 0)
            return ::testing::AssertionFailure() << "forbidden cell at point " << k;
        // A diagonal step needs both side cells, (i0 + di, j0) and (i0, j0 + dj), free: the corner
        // rule the search test checks case by case.
        if (di != 0 && dj != 0 && (MPGrid_GetCell(grid, i0 + di, j0) != 0 || MPGrid_GetCell(grid, i0, j0 + dj) != 0))
            return ::testing::AssertionFailure() << "corner cut at point " << k;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MotionGridBuiltins, SearchFindsTheShortestWayRoundAWall)
{
    const int32_t grid = TenByTen();
    // Column 5 forbidden but for its bottom cell.
    calls.Call("mp_grid_add_rectangle", {double(grid), 160, 0, 191, 287});
    const int32_t path = MarkedPath();
    ASSERT_EQ(calls.Number("mp_grid_path", {double(grid), double(path), 16, 16, 304, 16, 0}), 1);
    const Points straight = PointsOf(path);
    // Down 9, across 9, up 9: 27 steps.
    EXPECT_EQ(straight.size(), 28u);
    EXPECT_TRUE(ARoute(straight, grid));
    // (176, 304) is the centre of cell (5, 9), the only gap in the wall, so every route must pass
    // it.
    EXPECT_NE(std::find(straight.begin(), straight.end(), std::make_pair(176.0f, 304.0f)), straight.end());
    // The same path is searched again with diagonals; its being shorter than the first shows the
    // new points replace the old rather than follow them.
    ASSERT_EQ(calls.Number("mp_grid_path", {double(grid), double(path), 16, 16, 304, 16, 1}), 1);
    const Points slanted = PointsOf(path);
    EXPECT_LT(slanted.size(), straight.size());
    EXPECT_TRUE(ARoute(slanted, grid));
    EXPECT_NE(std::find(slanted.begin(), slanted.end(), std::make_pair(176.0f, 304.0f)), slanted.end());
}

struct RectangleCase {
    const char* what;
    int x1, y1, x2, y2;
    const char* picture;  // the top-left 4 x 3 cells after marking
};

// The grid starts at (100, 50), so a pixel's column is (x - 100) / 10. The first case spans
// columns 0 to 2 and rows 0 to 1 whichever corner comes first; in the second (95 - 100) / 10 =
// -0.5 still marks column 0, while in the third (90 - 100) / 10 = -1 marks nothing.
TEST_F(MotionGridBuiltins, RectanglesMarkTheCellsTheyCoverClippedToTheGrid)
{
    // A grid of 10 x 10 cells of 10 pixels at (100, 50).
    const RectangleCase cases[] = {
        {"corners in any order", 125, 65, 105, 55, "###.\n###.\n....\n"},
        {"right edge less than a cell left still marks column 0", 80, 50, 95, 55, "#...\n....\n....\n"},
        {"a whole cell or more left marks nothing", 80, 50, 90, 55, "....\n....\n....\n"},
        {"the whole 32-bit plane", INT_MIN, INT_MIN, INT_MAX, INT_MAX, "####\n####\n####\n"},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t grid = int32_t(calls.Number("mp_grid_create", {100, 50, 10, 10, 10, 10}));
        calls.Call("mp_grid_add_rectangle", {double(grid), double(c.x1), double(c.y1), double(c.x2), double(c.y2)});
        EXPECT_EQ(Picture(grid, 4, 3), c.picture);
        calls.Call("mp_grid_destroy", {double(grid)});
    }
    const int32_t grid = int32_t(calls.Number("mp_grid_create", {100, 50, 10, 10, 10, 10}));
    // The corner (195, 69) falls in cell (9, 1), since (195 - 100) / 10 = 9.5 and (69 - 50) / 10 =
    // 1.9, and the far corner is clipped to (9, 9): only column 9 from row 1 down is marked.
    calls.Call("mp_grid_add_rectangle", {double(grid), 195, 69, 100000, 100000});
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {double(grid), 9, 1}), -1);
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {double(grid), 9, 0}), 0);
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {double(grid), 8, 9}), 0);
    calls.Call("mp_grid_add_rectangle", {double(grid), 0, 0, 1000, 1000});
    // Pixels 111 to 119 and 61 to 69 lie inside cell (1, 1), so only that cell is freed.
    calls.Call("mp_grid_clear_rectangle", {double(grid), 111, 61, 119, 69});
    EXPECT_EQ(Picture(grid, 4, 3), "####\n#.##\n####\n");
    calls.Call("mp_grid_clear_cell", {double(grid), 0, 0});
    calls.Call("mp_grid_add_cell", {double(grid), 1, 1});
    // Columns 10 and -1 lie outside the 10-column grid, so these two calls change no cell.
    calls.Call("mp_grid_add_cell", {double(grid), 10, 0});
    calls.Call("mp_grid_clear_cell", {double(grid), -1, 0});
    EXPECT_EQ(Picture(grid, 4, 3), ".###\n####\n####\n");
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {double(grid), 10, 0}), -1);
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {double(grid), 0, -1}), -1);
    calls.Call("mp_grid_clear_all", {double(grid)});
    std::string clear;
    for (int row = 0; row < 10; ++row)
        clear += "..........\n";
    EXPECT_EQ(Picture(grid, 10, 10), clear);
}

TEST_F(MotionGridBuiltins, SlotsAreReusedAndMissingGridsDoNothing)
{
    EXPECT_EQ(TenByTen(), 0);
    EXPECT_EQ(TenByTen(), 1);
    // Slot 0 is freed and the count drops to 1; the next create takes the freed slot 0, and the
    // one after that a new slot 2.
    calls.Call("mp_grid_destroy", {0});
    EXPECT_EQ(MPGrid_CountUsed(), 1);
    EXPECT_EQ(TenByTen(), 0);
    EXPECT_EQ(TenByTen(), 2);
    calls.Call("mp_grid_destroy", {1});
    const int32_t path = MarkedPath();
    // Slot 1 was destroyed, slot 3 was never made, and -1 and 1e9 name no slot: every call does
    // nothing, a read answers -1, a search answers 0 without touching the path, and none reports
    // an error.
    for (double missing : {1.0, -1.0, 3.0, 1e9}) {
        calls.Call("mp_grid_add_cell", {missing, 0, 0});
        calls.Call("mp_grid_add_rectangle", {missing, 0, 0, 100, 100});
        calls.Call("mp_grid_clear_all", {missing});
        calls.Call("mp_grid_draw", {missing});
        calls.Call("mp_grid_destroy", {missing});
        EXPECT_EQ(calls.Number("mp_grid_get_cell", {missing, 0, 0}), -1);
        EXPECT_EQ(calls.Number("mp_grid_path", {missing, double(path), 16, 16, 48, 16, 0}), 0);
    }
    EXPECT_EQ(PointsOf(path), (Points{{-7, -7}}));
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(MotionGridBuiltins, SizesThatCannotBeHeldAreRefusedWithoutTakingASlot)
{
    const std::vector<double> refused[] = {
        {0, 0, 10, 10, 0, 32},         {0, 0, 10, 10, 32, 0},
        {0, 0, 10, 10, -32, 32},       {0, 0, 10, 10, 32, -1},
        {0, 0, -1, 10, 32, 32},        {0, 0, 10, -5, 32, 32},
        {0, 0, 100000, 100000, 1, 1},  // 1e10 cells: past 32 bits
        {0, 0, 65536, 65536, 1, 1},    // 2^32 cells: 0 in 32 bits
        {0, 0, 2147483647, 1, 1, 1},   // one side past the limit
    };
    for (const std::vector<double>& args : refused)
        EXPECT_EQ(calls.Number("mp_grid_create", args), -1) << args[2] << " x " << args[3];
    EXPECT_EQ(MPGrid_CountUsed(), 0);
    EXPECT_EQ(TenByTen(), 0);
    // A grid of no cells is harmless: nothing lies inside it.
    const double empty = calls.Number("mp_grid_create", {0, 0, 0, 5, 32, 32});
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(calls.Number("mp_grid_get_cell", {empty, 0, 0}), -1);
    calls.Call("mp_grid_add_rectangle", {empty, INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    // Start and goal (0, 0) fall in no cell of a grid with no columns, so the search finds
    // nothing.
    EXPECT_EQ(calls.Number("mp_grid_path", {empty, double(MarkedPath()), 0, 0, 0, 0, 1}), 0);
}

TEST_F(MotionGridBuiltins, CopyIntoADsGridOfTheSameSizeElseReport)
{
    const int32_t grid = int32_t(calls.Number("mp_grid_create", {0, 0, 3, 2, 8, 8}));
    calls.Call("mp_grid_add_cell", {double(grid), 2, 1});
    const int32_t same = DsGrid_Create(3, 2);
    const int32_t other = DsGrid_Create(2, 3);
    RValue seven = Real(7);
    // Cell (0, 0) holds 7 before the copy, so reading 0 there shows the copy overwrote it.
    DsGrid_Set(same, 0, 0, &seven);
    calls.Call("mp_grid_to_ds_grid", {double(grid), double(same)});
    EXPECT_TRUE(calls.reports.empty());
    const CDS_Grid* copied = DsGrid_Get(same);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(copied->Cell(column, row)->val, column == 2 && row == 1 ? -1 : 0) << column << "," << row;

    // The 2 x 3 ds_grid has as many cells as the 3 x 2 grid but other sides, and the copy is
    // refused with a report. Its cell (1, 2) is the sixth cell row by row, where the forbidden (2,
    // 1) sits in the source, so a 0 there shows nothing was copied.
    calls.Call("mp_grid_to_ds_grid", {double(grid), double(other)});
    EXPECT_TRUE(calls.OnlyReport("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false));
    EXPECT_EQ(DsGrid_Get(other)->Cell(1, 2)->val, 0);
    // A missing ds_grid, a missing mp_grid and a call with only one argument each give the same
    // report.
    for (const std::vector<double>& args : {std::vector<double>{double(grid), 99}, {5, double(same)}, {double(grid)}}) {
        calls.Call("mp_grid_to_ds_grid", args);
        EXPECT_TRUE(calls.OnlyReport("Invalid source or destination grid", false)) << args.size();
    }
}

TEST_F(MotionGridBuiltins, APathThatDoesNotExistIsReportedAndGivesNoResult)
{
    const int32_t grid = TenByTen();
    // Path 42 was never added: the call gives an undefined result instead of 0 and reports the
    // missing path.
    RValue result = calls.Call("mp_grid_path", {double(grid), 42, 16, 16, 48, 16, 0});
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
    EXPECT_TRUE(calls.OnlyReport("Trying to assign to a non-existing path.", false));
}

}  // namespace motion_grid_test
