// Support helpers and the CSV loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "runner/core/CsvLoader.h"
#include "runner/core/EngineHooks.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/core/Value.h"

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
    EngineHooks.Game_NewObjectModel = [] { return true; };
    std::string text = "\xC3\xA9#b";
    EXPECT_EQ(Support_ExpandHashNewlines(text.data()), 3);
    EXPECT_EQ(text, "\xC3\xA9#b");
    EngineHooks_Reset();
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

// A file store and grids for CSV_Load, in place of the data-structure and
// file subsystems.
struct FakeGrid {
    int width;
    int height;
    std::map<std::pair<int, int>, std::string> cells;
};
std::map<std::string, std::string> g_saveFiles;
std::map<std::string, std::string> g_readFiles;
std::map<int, FakeGrid> g_grids;

char* ReadFrom(const std::map<std::string, std::string>& files, const char* name, uint32_t* size)
{
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    *size = static_cast<uint32_t>(it->second.size());
    auto* block = static_cast<char*>(MemoryManager_Alloc(*size + 1, __FILE__, __LINE__, true));
    std::memcpy(block, it->second.data(), *size);
    return block;
}

class CsvLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_saveFiles.clear();
        g_readFiles.clear();
        g_grids.clear();
        EngineHooks.LoadSave_ReadSaveFile = [](const char* name, uint32_t* size) {
            return ReadFrom(g_saveFiles, name, size);
        };
        EngineHooks.LoadSave_ReadFile = [](const char* name, uint32_t* size) {
            return ReadFrom(g_readFiles, name, size);
        };
        EngineHooks.DsGrid_Create = [](int width, int height) {
            const int index = static_cast<int>(g_grids.size());
            g_grids[index] = FakeGrid{width, height, {}};
            return index;
        };
        EngineHooks.DsGrid_SetCell = [](int grid, int column, int row, const RValue* value) {
            auto it = g_grids.find(grid);
            if (it == g_grids.end() || column < 0 || row < 0 || column >= it->second.width ||
                row >= it->second.height)
                return false;
            it->second.cells[{column, row}] = Value_GetCString(value);
            return true;
        };
    }
    void TearDown() override { EngineHooks_Reset(); }

    // The grid as rows of cells joined by '|', rows ended by ';'.
    static std::string Dump(int grid)
    {
        const FakeGrid& g = g_grids.at(grid);
        std::string out;
        for (int row = 0; row < g.height; ++row) {
            for (int column = 0; column < g.width; ++column) {
                if (column > 0) out += '|';
                auto it = g.cells.find({column, row});
                out += it == g.cells.end() ? "<empty>" : it->second;
            }
            out += ';';
        }
        return out;
    }
};

TEST_F(CsvLoadTest, FilesBecomeGridsOfStrings)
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
        g_grids.clear();
        g_readFiles["data.csv"] = c.text;
        const int grid = CSV_Load("data.csv");
        ASSERT_GE(grid, 0) << c.text;
        EXPECT_EQ(Dump(grid), c.grid) << c.text;
    }
}

TEST_F(CsvLoadTest, SaveAreaComesFirst)
{
    g_readFiles["data.csv"] = "from,game";
    g_saveFiles["data.csv"] = "from,save";
    EXPECT_EQ(Dump(CSV_Load("data.csv")), "from|save;");
}

TEST_F(CsvLoadTest, NothingToLoadGivesMinusOne)
{
    g_readFiles["empty.csv"] = "";
    g_readFiles["blank.csv"] = "\r\n";
    for (const char* name : {"missing.csv", "empty.csv", "blank.csv"}) EXPECT_EQ(CSV_Load(name), -1) << name;
    EngineHooks.DsGrid_Create = [](int, int) { return -1; };
    g_readFiles["data.csv"] = "a,b";
    EXPECT_EQ(CSV_Load("data.csv"), -1);
}

TEST_F(CsvLoadTest, SetCellTextIgnoresNullText)
{
    const int grid = EngineHooks.DsGrid_Create(1, 1);
    DsGrid_SetCellText(grid, 0, 0, nullptr);
    DsGrid_SetCellText(grid, 5, 5, "outside");
    EXPECT_EQ(Dump(grid), "<empty>;");
}

}  // namespace
