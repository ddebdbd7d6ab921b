// Grids: sizes (negative, huge), cells and their validation, the cell
// operations, rectangles, disks and grid regions (overlap order), resize,
// copies, the release-mode forms, statistics, searches, shuffle and sort.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Random.h"
#include "runner/support/DSGrid.h"
#include "support/DsScriptTest.h"

namespace {

// Sends console output to `m_lines` for each test. `TearDown` puts the previous console back and
// turns release mode off, so neither carries into the next test.
class Grid : public DsScriptTest {
public:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        m_savedOutput = OutputConsole;
        OutputConsole = &m_lines;
    }
    void TearDown() override
    {
        OutputConsole = m_savedOutput;
        DsGrid_UseReleaseVersions(false);
        DsScriptTest::TearDown();
    }

    // The second console's text since the last call.
    std::string Lines()
    {
        // Takes the captured text, then empties the console so the next call sees only new lines.
        std::string text = m_lines.Text();
        m_lines.length = 0;
        m_lines.text[0] = 0;
        return text;
    }

    // One row of the grid as "a b c", cells in `Show` form.
    std::string Row(double grid, int y)
    {
        std::string row;
        // The width is read through the built-in each time, so a resize is seen at once.
        double width = CallReal("ds_grid_width", {Real(grid)});
        for (int x = 0; x < int(width); ++x)
            row += (x > 0 ? " " : "") + CallShow("ds_grid_get", {Real(grid), Real(x), Real(y)});
        return row;
    }

    double NewGrid(int width, int height) { return CallReal("ds_grid_create", {Real(width), Real(height)}); }

    // Fills every cell with x + 10 * y.
    void Number(double grid)
    {
        // The width and height are read once before filling.
        double width = CallReal("ds_grid_width", {Real(grid)}), height = CallReal("ds_grid_height", {Real(grid)});
        for (int x = 0; x < int(width); ++x)
            for (int y = 0; y < int(height); ++y)
                Call("ds_grid_set", {Real(grid), Real(x), Real(y), Real(x + 10 * y)});
    }

private:
    // The console in use before `SetUp`, restored in `TearDown`.
    tagIConsole* m_savedOutput = nullptr;
    TErrStreamConsole m_lines;
};

TEST_F(Grid, CellsStartAsZeroAndOutOfBoundsIsALineNotAnError)
{
    double g = NewGrid(3, 2);
    EXPECT_EQ(Row(g, 1), "0 0 0");
    // An out-of-range get yields undefined and one console line, not an error report. The line
    // wording is the same as for a write.
    EXPECT_EQ(CallShow("ds_grid_get", {Real(g), Real(3), Real(0)}), "undefined");
    EXPECT_EQ(Lines(), "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
    Call("ds_grid_set", {Real(g), Real(-1), Real(0), Real(5)});
    EXPECT_EQ(Lines(), "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n");
    // `set_post` returns the cell's old value, and `set_pre` returns the new one.
    EXPECT_EQ(CallShow("ds_grid_set_post", {Real(g), Real(0), Real(0), Str("new")}), "0");
    EXPECT_EQ(CallShow("ds_grid_set_pre", {Real(g), Real(1), Real(0), Str("pre")}), "\"pre\"");
    EXPECT_EQ(Row(g, 0), "\"new\" \"pre\" 0");
    // A missing grid gives width 0 and raises the missing-grid report checked below.
    EXPECT_EQ(CallShow("ds_grid_width", {Real(7)}), "0");
    EXPECT_TRUE(OnlyMissingReport());
}

TEST_F(Grid, NegativeSizesAreZeroAndHugeSizesAreRefusedClearly)
{
    // A negative width becomes 0, and the height is kept.
    double g = NewGrid(-5, 4);
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 0.0);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 4.0);
    Call("ds_grid_set_region", {Real(g), Real(0), Real(0), Real(9), Real(9), Real(1)});  // nothing to touch
    // 100000 × 100000 cells is refused with -1 and a report naming the size.
    EXPECT_EQ(NewGrid(100000, 100000), -1.0);
    EXPECT_TRUE(OnlyReport("ds_grid_create - a grid of 100000 x 100000 cells is too large", false));
    // A resize that is too large leaves the old size in place.
    Call("ds_grid_resize", {Real(g), Real(70000), Real(70000)});
    EXPECT_TRUE(OnlyReport("too large", false));
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 4.0);  // unchanged
}

TEST_F(Grid, CellOperations)
{
    struct Case {
        const char* op;
        RValue cell;
        RValue value;
        const char* expected;
    };
    RValue yes;
    yes.val = 1.0;
    yes.kind = VALUE_BOOL;
    yes.flags = 0;
    std::vector<Case> cases;
    // Add joins two strings and adds two numbers, with a bool counting as 1. When the kinds
    // differ, the added value replaces the cell. Multiply leaves the cell alone unless both are
    // numbers.
    cases.push_back({"ds_grid_add", Str("ab"), Str("cd"), "\"abcd\""});
    cases.push_back({"ds_grid_add", Str("s"), Real(5), "5"});
    cases.push_back({"ds_grid_add", Real(5), Str("x"), "\"x\""});
    cases.push_back({"ds_grid_add", Real(2), yes, "3"});
    cases.push_back({"ds_grid_multiply", Str("s"), Real(5), "\"s\""});
    cases.push_back({"ds_grid_multiply", Real(5), Str("s"), "5"});
    cases.push_back({"ds_grid_multiply", Real(3), Int32(4), "12"});
    double g = NewGrid(1, 1);
    for (Case& c : cases) {
        Call("ds_grid_set", {Real(g), Real(0), Real(0), c.cell});
        Call(c.op, {Real(g), Real(0), Real(0), c.value});
        EXPECT_EQ(Row(g, 0), c.expected) << c.op;
    }
    // Joined texts grow as needed.
    std::string longText(1500, 'a');
    // Two 1500-character texts join into one 3000-character cell.
    Call("ds_grid_set", {Real(g), Real(0), Real(0), Str(longText.c_str())});
    Call("ds_grid_add", {Real(g), Real(0), Real(0), Str(longText.c_str())});
    EXPECT_EQ(Row(g, 0), "\"" + longText + longText + "\"");
}

TEST_F(Grid, RegionsTakeCornersInAnyOrderAndClipSilently)
{
    double g = NewGrid(6, 2);
    // Corners given right to left still cover columns 1..4.
    Call("ds_grid_set_region", {Real(g), Real(4), Real(0), Real(1), Real(0), Real(1)});
    EXPECT_EQ(Row(g, 0), "0 1 1 1 1 0");
    // Corners far outside on both axes are clipped to the whole 6 × 2 grid.
    Call("ds_grid_add_region", {Real(g), Real(-3), Real(5), Real(100), Real(-1), Real(1)});
    EXPECT_EQ(Row(g, 0), "1 2 2 2 2 1");
    EXPECT_EQ(Row(g, 1), "1 1 1 1 1 1");
    // A region wholly left of the grid changes nothing and prints no line.
    Call("ds_grid_multiply_region", {Real(g), Real(-5), Real(0), Real(-1), Real(1), Real(9)});
    EXPECT_EQ(Row(g, 0), "1 2 2 2 2 1");
    EXPECT_EQ(Lines(), "");
}

TEST_F(Grid, DisksReachTheCellsWithinTheRadius)
{
    struct Case {
        double x, y, r;
        std::vector<std::string> rows;
    };
    // A cell is reached when its centre lies within `r`. A centre at (2.5, 2.5) with radius 0
    // reaches none. Radius 1.5 from (0, 0) takes (1, 1), since √2 ≈ 1.414 is within it. A negative
    // radius or NaN centre reaches nothing.
    const Case cases[] = {
        {2, 2, 0, {"0 0 0 0 0", "0 0 0 0 0", "0 0 1 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
        {2.5, 2.5, 0, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
        {2, 2, 1, {"0 0 0 0 0", "0 0 1 0 0", "0 1 1 1 0", "0 0 1 0 0", "0 0 0 0 0"}},
        {0, 0, 1.5, {"1 1 0 0 0", "1 1 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
        {2, 2, -1, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
        {std::nan(""), 2, 1, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
    };
    for (const Case& c : cases) {
        double g = NewGrid(5, 5);
        Call("ds_grid_set_disk", {Real(g), Real(c.x), Real(c.y), Real(c.r), Real(1)});
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(Row(g, y), c.rows[size_t(y)]) << c.x << "," << c.y << " r " << c.r << " row " << y;
        Call("ds_grid_destroy", {Real(g)});
    }
}

TEST_F(Grid, GridRegionsReadEverySourceCellBeforeOverwritingIt)
{
    double g = NewGrid(4, 1);
    Number(g);
    // Onto itself, one column right: no value repeats along the row.
    Call("ds_grid_set_grid_region", {Real(g), Real(g), Real(0), Real(0), Real(2), Real(0), Real(1), Real(0)});
    EXPECT_EQ(Row(g, 0), "0 0 1 2");
    Number(g);
    // Columns 1..3 are shifted left by one, and column 3 keeps its 3.
    Call("ds_grid_set_grid_region", {Real(g), Real(g), Real(1), Real(0), Real(3), Real(0), Real(0), Real(0)});
    EXPECT_EQ(Row(g, 0), "1 2 3 3");

    double source = NewGrid(3, 2);
    Number(source);
    double target = NewGrid(3, 2);
    // Placed at x = -1: source column xs + 1 lands in column 0.
    Call("ds_grid_set_grid_region", {Real(target), Real(source), Real(0), Real(0), Real(2), Real(1), Real(-1), Real(0)});
    EXPECT_EQ(Row(target, 0), "1 2 0");
    EXPECT_EQ(Row(target, 1), "11 12 0");
    // Clamped at the destination's edge: only source (1, 1) fits at (2, 1).
    Call("ds_grid_add_grid_region", {Real(target), Real(source), Real(1), Real(1), Real(2), Real(1), Real(2), Real(1)});
    EXPECT_EQ(Row(target, 1), "11 12 11");
    // Corners at the int32 limits clip without overflowing.
    Call("ds_grid_set_grid_region",
         {Real(target), Real(source), Real(-2147483647.0), Real(0), Real(2147483647.0), Real(1), Real(2147483647.0), Real(0)});
    // A missing source grid raises the single missing report.
    Call("ds_grid_set_grid_region", {Real(target), Real(9), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0)});
    EXPECT_TRUE(OnlyMissingReport());
}

TEST_F(Grid, ResizeKeepsTheSharedCellsAndCopyOntoItselfChangesNothing)
{
    double g = NewGrid(2, 2);
    Number(g);
    // From rows "0 1" and "10 11", only the cells shared with 3 × 1 are kept. The new column is 0.
    Call("ds_grid_resize", {Real(g), Real(3), Real(1)});
    EXPECT_EQ(Row(g, 0), "0 1 0");
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 1.0);
    Call("ds_grid_copy", {Real(g), Real(g)});
    EXPECT_EQ(Row(g, 0), "0 1 0");
    double other = NewGrid(1, 1);
    // Copying resizes `other` from 1 × 1 to the source's 3 × 1.
    Call("ds_grid_copy", {Real(other), Real(g)});
    EXPECT_EQ(Row(other, 0), "0 1 0");
    Call("ds_grid_clear", {Real(other), Str("c")});
    EXPECT_EQ(Row(other, 0), "\"c\" \"c\" \"c\"");
}

TEST_F(Grid, ReleaseModeFormsGiveTheSameAnswersAndStillKeepToTheGrid)
{
    double g = NewGrid(2, 2);
    // Switches the built-ins to their release forms until `TearDown` or the reset further down.
    DsGrid_UseReleaseVersions(true);
    Call("ds_grid_set", {Real(g), Real(1), Real(1), Str("v")});
    EXPECT_EQ(CallShow("ds_grid_get", {Real(g), Real(1), Real(1)}), "\"v\"");
    // Outside the grid or a missing grid: nothing is touched, nothing said.
    Call("ds_grid_set", {Real(g), Real(2), Real(0), Real(1)});
    Call("ds_grid_set", {Real(55), Real(0), Real(0), Real(1)});
    EXPECT_EQ(CallShow("ds_grid_get", {Real(g), Real(-1), Real(0)}), "undefined");
    RValue three = Real(3);
    // The engine call misses the grid too and stays silent in release mode.
    DsGrid_Set(int32_t(g), 5, 5, &three);
    EXPECT_EQ(Lines(), "");
    DsGrid_UseReleaseVersions(false);
    // With checked forms restored, the same out-of-range set prints its line again.
    Call("ds_grid_set", {Real(g), Real(2), Real(0), Real(1)});
    EXPECT_EQ(Lines(), "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");
}

TEST_F(Grid, StatisticsOverRectanglesAndDisks)
{
    double g = NewGrid(3, 1);
    Call("ds_grid_set", {Real(g), Real(0), Real(0), Real(7)});
    Call("ds_grid_set", {Real(g), Real(1), Real(0), Real(3)});
    Call("ds_grid_set", {Real(g), Real(2), Real(0), Real(7)});
    EXPECT_EQ(CallShow("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(2), Real(0)}), "7");
    EXPECT_EQ(CallShow("ds_grid_get_min", {Real(g), Real(0), Real(0), Real(2), Real(0)}), "3");
    // `value_x` gives the column of the first match: 7 is found at 0 before 2. No match gives -1.
    EXPECT_EQ(CallShow("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(2), Real(0), Real(7)}), "0");
    EXPECT_EQ(CallShow("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(2), Real(0), Real(5)}), "-1");
    // A rectangle wholly outside the grid gives undefined for max and 0 for mean.
    EXPECT_EQ(CallShow("ds_grid_get_max", {Real(g), Real(5), Real(5), Real(9), Real(9)}), "undefined");
    EXPECT_EQ(CallShow("ds_grid_get_mean", {Real(g), Real(5), Real(5), Real(9), Real(9)}), "0");

    Call("ds_grid_set", {Real(g), Real(1), Real(0), Str("a")});
    Call("ds_grid_set", {Real(g), Real(0), Real(0), Real(1)});
    Call("ds_grid_set", {Real(g), Real(2), Real(0), Real(3)});
    // The string cell is skipped, so the mean is (1 + 3) / 2 = 2.
    EXPECT_EQ(CallShow("ds_grid_get_mean", {Real(g), Real(0), Real(0), Real(2), Real(0)}), "2");
    // Radius 1 from (1, 0) covers all three cells; skipping "a" leaves 1 + 3 = 4.
    EXPECT_EQ(CallShow("ds_grid_get_disk_sum", {Real(g), Real(1), Real(0), Real(1)}), "4");
    EXPECT_EQ(CallShow("ds_grid_get_disk_mean", {Real(g), Real(2), Real(0), Real(0)}), "3");
    CallShow("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(2), Real(0)});
    // In checked mode, a mix of strings and numbers in the range prints a warning; release mode
    // prints nothing.
    EXPECT_EQ(Lines(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    DsGrid_UseReleaseVersions(true);
    CallShow("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(2), Real(0)});
    EXPECT_EQ(Lines(), "");
    DsGrid_UseReleaseVersions(false);

    // The sum reads every cell as a real argument: "2" converts, "a" raises.
    Call("ds_grid_set", {Real(g), Real(1), Real(0), Str("2")});
    EXPECT_EQ(CallShow("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(1), Real(0)}), "3");
    Call("ds_grid_set", {Real(g), Real(1), Real(0), Str("a")});
    CallShow("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(1), Real(0)});
    EXPECT_TRUE(OnlyReport("ds_grid_get_sum", true));
}

TEST_F(Grid, SearchesUseThePrecision)
{
    double g = NewGrid(2, 2);
    Call("ds_grid_set", {Real(g), Real(1), Real(1), Real(0.30000000001)});
    // 0.30000000001 counts as 0.3 at the default precision, in both the rectangle and disk
    // searches.
    EXPECT_EQ(CallReal("ds_grid_value_exists", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(0.3)}), 1.0);
    EXPECT_EQ(CallReal("ds_grid_value_y", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(0.3)}), 1.0);
    EXPECT_EQ(CallReal("ds_grid_value_disk_x", {Real(g), Real(1), Real(1), Real(0), Real(0.3)}), 1.0);
    // At precision 0 only an exact match counts.
    Call("ds_set_precision", {Real(0)});
    EXPECT_EQ(CallReal("ds_grid_value_exists", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(0.3)}), 0.0);
    EXPECT_EQ(CallReal("ds_grid_value_disk_exists", {Real(g), Real(1), Real(1), Real(5), Real(0.3)}), 0.0);
}

TEST_F(Grid, ShuffleKeepsTheValuesAndSortCarriesWholeRows)
{
    double g = NewGrid(2, 5);
    const double keys[] = {3, 1, 4, 1.5, 2};
    for (int y = 0; y < 5; ++y) {
        Call("ds_grid_set", {Real(g), Real(0), Real(y), Real(y)});
        Call("ds_grid_set", {Real(g), Real(1), Real(y), Real(keys[y])});
    }
    // Sorting on column 1 ascending moves whole rows. Key 1 brings its row's 1 along, 1.5 brings
    // 3, and so on.
    Call("ds_grid_sort", {Real(g), Real(1), Real(1)});
    std::vector<std::string> rows;
    for (int y = 0; y < 5; ++y)
        rows.push_back(Row(g, y));
    EXPECT_EQ(rows, (std::vector<std::string>{"1 1", "3 1.5", "4 2", "0 3", "2 4"}));
    Call("ds_grid_sort", {Real(g), Real(1), Real(0)});
    EXPECT_EQ(Row(g, 0), "2 4");
    // Column 2 equals the width, so there is no such column and the grid is unchanged.
    Call("ds_grid_sort", {Real(g), Real(2), Real(1)});  // the width: nothing
    EXPECT_EQ(Row(g, 0), "2 4");

    Random_Seed(5);
    Call("ds_grid_shuffle", {Real(g)});
    std::vector<double> seen;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 5; ++y)
            seen.push_back(CallReal("ds_grid_get", {Real(g), Real(x), Real(y)}));
    std::sort(seen.begin(), seen.end());
    // A shuffle only rearranges cells, so the sorted values match what the grid held before.
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 1, 1.5, 2, 2, 3, 3, 4, 4}));
}

TEST_F(Grid, SortWithMixedKindsStaysInsideTheGrid)
{
    // Strings against numbers do not form a strict order; a sort that trusts
    // the comparison could walk off the index array.
    double g = NewGrid(1, 300);
    // Every third row holds a string, the rest numbers.
    for (int y = 0; y < 300; ++y) {
        if (y % 3 == 0)
            Call("ds_grid_set", {Real(g), Real(0), Real(y), Str(std::to_string(y).c_str())});
        else
            Call("ds_grid_set", {Real(g), Real(0), Real(y), Real(300 - y)});
    }
    Call("ds_grid_sort", {Real(g), Real(0), Real(1)});
    Call("ds_grid_sort", {Real(g), Real(0), Real(0)});
    int strings = 0;
    for (int y = 0; y < 300; ++y)
        strings += CallShow("ds_grid_get", {Real(g), Real(0), Real(y)})[0] == '"' ? 1 : 0;
    // After both sorts all 100 strings are still present, so no cell was lost or duplicated.
    EXPECT_EQ(strings, 100);
}

}  // namespace
