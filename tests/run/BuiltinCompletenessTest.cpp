// Every built-in of the interaction, miscellaneous and engine maker's groups
// as a game names them: a data file made by the writer lists each name of
// its format in its function chunk (tests/functions/fixtures/
// builtin_groups.txt), and the real start-up loads it, which resolves every
// name or refuses the game. Each then has its registered argument count.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace builtin_completeness {
namespace {

// One line of the fixture file: format, name and argument count, separated by tabs.
struct Row {
    std::string format;  // "both", "newer" or "older"
    std::string name;
    int32_t argc;
};

std::vector<Row> Rows()
{
    // The fixture is found under RUNNER_SOURCE_DIR, or under the current directory when that is
    // unset.
    const char* dir = std::getenv("RUNNER_SOURCE_DIR");
    std::ifstream in(std::string(dir != nullptr ? dir : ".") + "/tests/functions/fixtures/builtin_groups.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        // For a line "both\tfoo\t2": a = 4, b = 8, the name is substr(5, 3) = "foo", and the count
        // is atoi of "2".
        rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), std::atoi(line.c_str() + b + 1)});
    }
    return rows;
}

CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

class BuiltinCompletenessTest : public ::testing::Test {
protected:
    // The test calls TearDown itself between formats. started_ prevents a second shutdown, and an
    // empty folder_ prevents a second removal.
    void TearDown() override
    {
        if (started_) {
            Run_End();
            Runner_StopIO();
            ShutdownRunner();
            Runner_ResetGlobals();
            FrameDisplay.pacing = true;
            CodeLink_Current = nullptr;
        }
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    // Starts a game of the format (object model 2 or more: newer) whose
    // function chunk names `names`.
    void Start(int32_t objectModel, const std::vector<std::string>& names)
    {
        datafile::DataFileDesc desc;
        desc.header.objectModel = objectModel;
        desc.header.roomOrder = {0};
        desc.header.windowWidth = 16;
        desc.header.windowHeight = 16;
        for (const std::string& name : names)
            desc.functions.push_back({name, {}});
        datafile::RoomDesc room;
        room.name = "r0";
        room.width = 16;
        room.height = 16;
        desc.rooms = {room};
        char folder[] = "/tmp/runner-names-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        const std::string path = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        // No compiled code is linked; only the function chunk's names are checked.
        link_ = CompiledCodeLink{nullptr, 0, 0, 0, 0, kNoVariables, kNoBuiltins, nullptr, nullptr};
        CodeLink_Current = &link_;
        FrameDisplay.pacing = false;
        StartupSequence();
        // Set even if the game was refused, so TearDown still shuts the runner down.
        started_ = true;
    }

    std::string folder_;
    CompiledCodeLink link_{};
    bool started_ = false;
};

TEST_F(BuiltinCompletenessTest, EveryNameOfEachFormatResolvesAtLoadWithItsCount)
{
    const std::vector<Row> rows = Rows();
    // The fixed count of 793 rows catches a missing or truncated fixture, which would otherwise
    // leave little or nothing to check.
    ASSERT_EQ(rows.size(), 793u);
    struct Format {
        int32_t objectModel;
        const char* only;
    };
    // Object model 2 is the newer format and 1 is the older. Each run lists the "both" rows plus
    // the rows for its own format.
    for (const Format format : {Format{2, "newer"}, Format{1, "older"}}) {
        std::vector<std::string> names;
        for (const Row& row : rows)
            if (row.format == "both" || row.format == format.only)
                names.push_back(row.name);
        Start(format.objectModel, names);
        ASSERT_EQ(Run_Running, 1) << format.only << ": " << Wad_LoadError();
        for (const Row& row : rows) {
            if (row.format != "both" && row.format != format.only)
                continue;
            int32_t index = -1;
            ASSERT_TRUE(Function_Find(row.name.c_str(), &index)) << row.name;
            int32_t argc = -99;
            // Only the argument count is wanted, so the name and function outputs are passed as
            // null.
            Function_GetEntry(index, nullptr, nullptr, &argc);
            EXPECT_EQ(argc, row.argc) << row.name;
        }
        // The first format's runner is shut down and its folder removed before the next Start. The
        // fixture's own TearDown handles the last one.
        TearDown();
        started_ = false;
        folder_.clear();
    }
}

// The load really checks: a name of the other format refuses the game.
TEST_F(BuiltinCompletenessTest, ANameTheFormatLacksRefusesTheGame)
{
    // The test expects the newer format to lack joystick_exists, so this load must fail with the
    // error it names.
    Start(2, {"keyboard_check", "joystick_exists"});
    EXPECT_NE(Run_Running, 1);
    EXPECT_NE(std::string(Wad_LoadError()).find("Unable to find function joystick_exists"), std::string::npos)
        << Wad_LoadError();
}

}  // namespace
}  // namespace builtin_completeness
