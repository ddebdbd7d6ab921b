// Support helpers and the CSV loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "runner/support/CsvLoader.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/support/DSGrid.h"
#include "runner/support/SupportAbsent.h"

namespace {

TEST(SupportTest, NextPowerOfTwo)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {1025, 2048}, {0x80000000u, 0x80000000u}, {0x80000001u, 0},
    };
    for (auto [n, expected] : cases) EXPECT_EQ(Support_NextPowerOfTwo(n), expected) << n;
}

TEST(SupportTest, HashNewlinesInOlderGames)
{
    struct Case {
        const char* text;
        const char* expanded;
        int characters;
    } cases[] = {
        {"a#b", "a\nb", 3},
        {"a\\#b", "a#b", 3},
        {"\\\\#", "\\#", 2},
        {"##", "\n\n", 2},
        {"\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\n\xE2\x82\xAC", 3},
        {"\xE2#", "\xE2#", 1},  // a cut-off character never reads past the end
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Support_ExpandHashNewlines(text.data()), c.characters) << c.text;
        EXPECT_STREQ(text.c_str(), c.expanded);
    }
    EXPECT_EQ(Support_ExpandHashNewlines(nullptr), 0);
}

TEST(SupportTest, HashIsLeftAloneWithTheNewObjectModel)
{
    GameHeader.newObjectModel = true;
    std::string text = "\xC3\xA9#b";
    EXPECT_EQ(Support_ExpandHashNewlines(text.data()), 3);
    EXPECT_EQ(text, "\xC3\xA9#b");
    GameHeader_Reset();
}

TEST(SupportTest, EnvironmentVariables)
{
    setenv("RUNNER_SUPPORT_TEST", "caf\xC3\xA9", 1);
    char* value = Support_GetEnvironmentVariable("RUNNER_SUPPORT_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "caf\xC3\xA9");
    MemoryManager_Free(value);
    unsetenv("RUNNER_SUPPORT_TEST");
    EXPECT_EQ(Support_GetEnvironmentVariable("RUNNER_SUPPORT_TEST"), nullptr);
    EXPECT_EQ(Support_GetEnvironmentVariable(nullptr), nullptr);
}

TEST(SupportTest, ByteOrderIsLittleEndian) { EXPECT_FALSE(Platform_IsBigEndian()); }

TEST(CsvTest, CountLines)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"a", 1}, {"a\r\nb", 2}, {"a\nb\n", 2 + 1}, {"a\rb", 2}, {"a\r\n", 1}, {"a\n\nb", 3},
    };
    for (auto [text, lines] : cases) EXPECT_EQ(CSV_CountLines(text, std::strlen(text)), lines) << text;
}

TEST(CsvTest, CountFields)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"a", 1}, {"a,b", 2}, {"x,\"y,z\"", 2}, {"\"a\"\"b\",c", 2}, {",", 2}, {"a\"b,c", 2},
    };
    for (auto [line, fields] : cases) EXPECT_EQ(CSV_CountFields(line), fields) << line;
}

// The parsed grid as rows of cells joined by '|', rows ended by ';'.
std::string Dump(const CsvRows& rows)
{
    std::string out;
    for (const std::vector<std::string>& row : rows.cells) {
        for (int column = 0; column < rows.width; ++column) {
            if (column > 0) out += '|';
            out += static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : "<empty>";
        }
        out += ';';
    }
    return out;
}

CsvRows Parse(const char* text)
{
    std::string copy = text;
    return CSV_ParseText(copy.data(), copy.size());
}

TEST(CsvLoadTest, TextsBecomeGridsOfStrings)
{
    struct Case {
        const char* text;
        const char* grid;
    } cases[] = {
        {"a,b\r\nc,d", "a|b;c|d;"},
        {"x,\"y,z\"", "x|y,z;"},
        {"\"say \"\"hi\"\"\",2", "say \"hi\"|2;"},
        {"a,b\nc", "a|b;c|<empty>;"},
        {"a,b\nc,d,e", "a|b;c|d;"},  // fields beyond the width are dropped
        {"a\n", "a;;"},              // a last line break leaves an empty last row
        {"a\n\nb", "a;b;"},          // blank lines leave no rows behind
        {"\nb", "b;"},
        {"a\"b\"c", "ab\"c;"},       // stray quotes: the second of two is kept
    };
    for (const Case& c : cases) {
        const CsvRows rows = Parse(c.text);
        ASSERT_GT(rows.width, 0) << c.text;
        EXPECT_EQ(Dump(rows), c.grid) << c.text;
    }
}

TEST(CsvLoadTest, NothingToLoadGivesMinusOne)
{
    // Empty and blank texts make no grid; a file that cannot be read gives
    // -1 as well (no file can be read until files are built).
    for (const char* text : {"", "\r\n"}) EXPECT_EQ(Parse(text).width, 0) << text;
    for (const char* name : {"missing.csv", "data.csv"}) EXPECT_EQ(CSV_Load(name), -1) << name;
}

TEST(CsvLoadTest, SetCellTextIgnoresMissingGridsAndNullText)
{
    // Neither a null text, a grid that does not exist nor a cell outside the
    // grid may crash or change anything.
    DsGrid_SetCellText(0, 0, 0, nullptr);
    DsGrid_SetCellText(-1, 5, 5, "outside");
    const int grid = DsGrid_Create(1, 1);
    ASSERT_GE(grid, 0);
    DsGrid_SetCellText(grid, 5, 5, "outside");
    DsGrid_SetCellText(grid, 0, 0, nullptr);
    EXPECT_EQ(Value_Kind(DsGrid_Get(grid)->Cell(0, 0)), VALUE_NUMBER);
    DsGrid_SetCellText(grid, 0, 0, "in");
    EXPECT_STREQ(Value_GetCString(DsGrid_Get(grid)->Cell(0, 0)), "in");
    Ds_FreeAll();
}

}  // namespace
