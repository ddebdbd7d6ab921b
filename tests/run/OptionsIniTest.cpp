// The runner's keys of options.ini: what the command line gave wins over
// section "Windows"; "Debug" and "Trace" replace what the command line set.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runner/data/DataServices.h"
#include "runner/run/CommandLine.h"
#include "runner/run/OptionsIni.h"

namespace {

// An ini file as a map from "section/key" to its text.
struct TestIni {
    std::map<std::string, std::string> keys;

    static const char* Read(void* self, const char* section, const char* key)
    {
        auto& keys = static_cast<TestIni*>(self)->keys;
        auto it = keys.find(std::string(section) + "/" + key);
        return it == keys.end() ? nullptr : it->second.c_str();
    }
    IniLookup Lookup() { return IniLookup{this, Read}; }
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
        TestIni ini{c.keys};
        Options_ReadWindowsSection(ini.Lookup());
        const CommandLineOptions& o = CommandLine_Options;
        std::string shown = c.keys.empty() ? "" : c.keys.begin()->first + "=" + c.keys.begin()->second;
        EXPECT_EQ(o.sleepMargin, c.sleepMargin) << shown;
        EXPECT_EQ(o.vertexBufferMethod, c.vertexBufferMethod) << shown;
        EXPECT_EQ(o.noVertexBuffer, c.vertexBufferMethod == 2) << shown;
        EXPECT_EQ(o.manualVsync, c.manualVsync) << shown;
    }
    IniLookup none{nullptr, nullptr};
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
