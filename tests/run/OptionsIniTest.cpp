// The runner's keys of options.ini: what the command line gave wins over
// section "Windows"; "Debug" and "Trace" replace what the command line set;
// the entry reads the file beside the game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"
#include "runner/startup/Entry.h"
#include "runner/run/OptionsIni.h"
#include "runner/support/IniFile.h"
#include "tests/run/InputTestSupport.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// An ini file made from "section/key" texts, one section header per key.
struct TestIni {
    std::map<std::string, std::string> keys;
    CIniFile file;

    explicit TestIni(const std::map<std::string, std::string>& given) : keys(given)
    {
        std::string text;
        for (const auto& [path, value] : keys) {
            const size_t slash = path.find('/');
            text += "[" + path.substr(0, slash) + "]\n" + path.substr(slash + 1) + "=" + value + "\n";
        }
        file.SetText(text.c_str());
    }
};

class OptionsIniTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
    }
};

TEST_F(OptionsIniTest, WindowsSectionFillsWhatTheCommandLineLeftOpen)
{
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> keys;
        int32_t sleepMargin;
        int32_t vertexBufferMethod;
        bool manualVsync;
    };
    const Case cases[] = {
        {{}, {}, 10, 0, false},
        {{}, {{"Windows/SleepMargin", "15"}}, 15, 0, false},
        {{"-sleepmargin", "3"}, {{"Windows/SleepMargin", "15"}}, 3, 0, false},
        {{}, {{"Windows/SleepMargin", "-4"}}, 0, 0, false},
        {{}, {{"Windows/SleepMargin", "junk"}}, 0, 0, false},
        {{}, {{"Windows/VertexBufferMethod", "2"}}, 10, 2, false},
        {{}, {{"Windows/VertexBufferMethod", "5"}}, 10, 0, false},
        {{"-multivb"}, {{"Windows/VertexBufferMethod", "2"}}, 10, 1, false},
        {{}, {{"Windows/AlternateSyncMethod", "1"}}, 10, 0, true},
        {{}, {{"Windows/AlternateSyncMethod", "0"}}, 10, 0, false},
        {{"-manualvsync"}, {{"Windows/AlternateSyncMethod", "0"}}, 10, 0, true},
        {{}, {{"DEFAULT/SleepMargin", "15"}}, 10, 0, false},  // only section "Windows"
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"runner"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ParseCommandLine(args, false);
        TestIni ini(c.keys);
        Options_ReadWindowsSection(ini.file);
        const CommandLineOptions& o = CommandLine_Options;
        std::string shown = c.keys.empty() ? "" : c.keys.begin()->first + "=" + c.keys.begin()->second;
        EXPECT_EQ(o.sleepMargin, c.sleepMargin) << shown;
        EXPECT_EQ(o.vertexBufferMethod, c.vertexBufferMethod) << shown;
        EXPECT_EQ(o.noVertexBuffer, c.vertexBufferMethod == 2) << shown;
        EXPECT_EQ(o.manualVsync, c.manualVsync) << shown;
    }
    const CIniFile none;
    Options_ReadWindowsSection(none);
    EXPECT_EQ(CommandLine_Options.sleepMargin, 10);
}

TEST_F(OptionsIniTest, DebugAndTraceKeysReplaceTheCommandLine)
{
    ParseCommandLine(std::vector<std::string>{"runner", "-trace", "-debug"}, false);
    ASSERT_TRUE(CommandLine_Options.trace);
    Options_SetTrace(false);
    EXPECT_FALSE(CommandLine_Options.trace);
    Options_SetDebugMode(false);
    EXPECT_FALSE(CommandLine_Options.debug);
    ParseCommandLine(std::vector<std::string>{"runner", "-game", "g.win"}, false);
    Options_SetDebugMode(true);  // the ini key counts even with a game file known
    EXPECT_TRUE(CommandLine_Options.debug);
    EXPECT_EQ(CommandLine_Options.debugOverlayFlags, 2);
    Options_SetTrace(true);
    EXPECT_TRUE(CommandLine_Options.trace);
}

}  // namespace

namespace {

// options.ini beside the game, through the entry as the program runs it:
// its "Windows" key sets the sleep margin the frame waits use, unless the
// command line gave one, and its "Debug" key switches debug mode on.
TEST(OptionsIniStartUp, TheEntryReadsOptionsIniBesideTheGame)
{
    KeepVideoUp();
    // A folder of its own: suites of several checkouts may run at once.
    char pattern[] = "/tmp/options-ini-start-up-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(runner_process::SpriteRoomGame());
    std::ofstream(folder / "game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(folder / "options.ini") << "[Windows]\nSleepMargin=7\n[DEFAULT]\nDebug=1\n";
    const std::string game = (folder / "game.win").string();
    const struct {
        std::vector<std::string> options;
        int32_t sleepMargin;
    } cases[] = {{{}, 7}, {{"-sleepmargin", "3"}, 3}};
    for (const auto& c : cases) {
        std::vector<std::string> words{"runner", "-game", game, "--frames", "1"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ASSERT_EQ(Runner_Main(int(words.size()), argv.data()), 0);
        EXPECT_EQ(CommandLine_Options.sleepMargin, c.sleepMargin);
        EXPECT_TRUE(CommandLine_Options.debug);
    }
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    std::filesystem::remove_all(folder);
}

}  // namespace
