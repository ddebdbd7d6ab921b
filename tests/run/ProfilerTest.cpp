// The profiler: its call tree keeps one node per marker and parent, the
// report merges a marker reached from two parents into one line, a paused
// frame is not counted, the debugger's answer carries the tree and resets
// it, and a real run with "-profiledump FILE 0" writes one report at the
// end listing the markers of its frames: engine stages, the code entry and
// the built-in it called.

#include <gmock/gmock.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Profiler.h"
#include "vm/VmTestSupport.h"

namespace profiler_test {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Folder()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, size_t(length > 0 ? length : 0));
    return path.substr(0, path.find_last_of('/'));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lines of `text` that start with `name` followed by a blank.
int LinesNamed(const std::string& text, const std::string& name)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(name + " ", 0) == 0 ? 1 : 0;
    return count;
}

class ProfilerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Profiler_Free();
        std::remove(path_.c_str());
    }

    // One frame: the step with a collision stage and a step stage, and the
    // step stage again under the collision stage.
    static void ProfiledFrame()
    {
        Profiler_BeginFrame();
        Profiler_BeginFrameMarker();
        Profiler_BeginMarker(PROFILER_KIND_LABEL, 4);
        Profiler_EndMarker();
        Profiler_BeginMarker(PROFILER_KIND_LABEL, 0);
        Profiler_BeginMarker(PROFILER_KIND_LABEL, 4);
        Profiler_EndMarker();
        Profiler_EndMarker();
        Profiler_EndFrameMarker();
        Profiler_EndFrame();
    }

    const std::string path_ = Folder() + "/profiler_test_report.txt";
};

TEST_F(ProfilerTest, AMarkerUnderTwoParentsIsTwoNodesAndOneReportLine)
{
    Profiler_Init(path_, 0);
    ProfiledFrame();
    ProfiledFrame();
    // Root, DoAStep, HandleStep, HandleCollision, HandleStep under it.
    EXPECT_EQ(Profiler_NodeCount(), 5);
    EXPECT_EQ(Profiler_FrameCount(), 2);
    Profiler_Dump();
    const std::string report = ReadFile(path_);
    EXPECT_THAT(report, ContainsRegex("\nFrame Count: +2\n"));
    EXPECT_THAT(report, HasSubstr("\nCALL"));
    EXPECT_EQ(LinesNamed(report, "[HandleStep]"), 1) << report;
    // Two calls in each of two frames.
    EXPECT_THAT(report, ContainsRegex("\n\\[HandleStep\\] +[0-9.]+ +[0-9.]+ +2.000\n")) << report;
    EXPECT_THAT(report, ContainsRegex("\n\\[DoAStep\\] +[0-9.]+ +[0-9.]+ +1.000\n")) << report;
    EXPECT_THAT(report, ContainsRegex("\n\\[HandleCollision\\] +[0-9.]+ +[0-9.]+ +1.000\n")) << report;
}

TEST_F(ProfilerTest, PausedOrDisabledFramesAreNotCounted)
{
    Profiler_Init(path_, 0);
    Profiler_SetPaused(true);
    ProfiledFrame();
    EXPECT_EQ(Profiler_FrameCount(), 0);
    EXPECT_EQ(Profiler_NodeCount(), 1) << "a paused frame opened markers";
    Profiler_SetPaused(false);
    Profiler_SetEnabled(false);
    ProfiledFrame();
    EXPECT_EQ(Profiler_FrameCount(), 0);
    Profiler_SetEnabled(true);
    ProfiledFrame();
    EXPECT_EQ(Profiler_FrameCount(), 1);
}

TEST_F(ProfilerTest, WithoutAFileNothingIsProfiledUntilEnabled)
{
    Profiler_Init("", 0);
    ProfiledFrame();
    EXPECT_FALSE(Profiler_Enabled());
    EXPECT_EQ(Profiler_FrameCount(), 0);
    Profiler_Dump();
    EXPECT_FALSE(std::ifstream(path_).good());
}

TEST_F(ProfilerTest, TheDebuggerAnswerCarriesTheTreeAndResetsIt)
{
    Profiler_Init(path_, 0);
    std::vector<uint8_t> before;
    Profiler_WriteDebuggerData(before);
    EXPECT_EQ(before, std::vector<uint8_t>(4, 0)) << "no frame counted yet";
    ProfiledFrame();
    std::vector<uint8_t> data;
    Profiler_WriteDebuggerData(data);
    auto word = [&](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, data.data() + at, 4);
        return value;
    };
    // Frame count, three totals, node count, five words per node, history flag.
    ASSERT_EQ(data.size(), size_t(4 * 5 + 5 * 4 * 5 + 4));
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(16), 5u);
    // Node 1 is the step: key 21 + 6 * 100000, one call, first child 2.
    EXPECT_EQ(word(20 + 20), 600021u);
    EXPECT_EQ(word(20 + 24), 1u);
    EXPECT_EQ(word(20 + 32), 2u);
    EXPECT_EQ(word(data.size() - 4), 0u) << "a dump file keeps no history";
    EXPECT_EQ(Profiler_FrameCount(), 0);
    EXPECT_EQ(Profiler_NodeCount(), 1);
}

TEST_F(ProfilerTest, WithoutAFileTheDebuggerGetsTheFrameHistory)
{
    // The history is kept for games of the legacy object model.
    const bool newModel = GameHeader.newObjectModel;
    GameHeader.newObjectModel = false;
    Profiler_Init("", 0);
    GameHeader.newObjectModel = newModel;
    Profiler_SetEnabled(true);
    ProfiledFrame();
    std::vector<uint8_t> data;
    Profiler_WriteDebuggerData(data);
    auto word = [&](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, data.data() + at, 4);
        return value;
    };
    // Header and five nodes, then the history flag and one frame: its time,
    // step time, node count and three words per node.
    const size_t history = 4 * 5 + 5 * 4 * 5;
    ASSERT_EQ(data.size(), history + 4 + 4 * (3 + 5 * 3));
    EXPECT_EQ(word(history), 1u);
    EXPECT_EQ(word(history + 12), 5u);
    // Node 1: the step's key, then its first child 2 and no sibling.
    EXPECT_EQ(word(history + 16 + 12), 600021u);
    EXPECT_EQ(word(history + 16 + 20), 0xFFFF0002u);
}

TEST_F(ProfilerTest, AnUnwritableReportIsSaidAndSkipped)
{
    Profiler_Init("/nonexistent-folder/report.txt", 0);
    ProfiledFrame();
    Profiler_Dump();
    EXPECT_FALSE(std::ifstream("/nonexistent-folder/report.txt").good());
}

// A game whose one instance calls `abs` in its step event.
datafile::DataFileDesc StepCallGame()
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    datafile::ObjectDesc caller;
    caller.name = "o_caller";
    const uint32_t step =
        game.AddCode("kwl_Object_o_caller_Step_0", asm_calls::Call("abs", {asm_calls::Num(-3)}) + "popz.v\n");
    caller.events = {{3, 0, step}};
    game.desc.objects = {caller};
    datafile::RoomDesc& room = game.AddRoom("");
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    return game.Assemble();
}

TEST(ProfilerRunner, TheReportAtTheEndListsTheMarkersOfTheFrames)
{
    const std::string report = Folder() + "/profiler_runner_report.txt";
    std::remove(report.c_str());
    const vm_test::RunnerResult run = vm_test::RunRunner(
        StepCallGame(), "profiler", "-noerrors --frames 4 -profiledump '" + report + "' 0",
        "SDL_VIDEODRIVER=offscreen");
    EXPECT_THAT(run.output, HasSubstr("Dumping profile data to " + report + "\n"));
    EXPECT_EQ(run.output.find("Dumping profile data"), run.output.rfind("Dumping profile data"))
        << "an interval of 0 reports only at the end\n"
        << run.output;
    const std::string text = ReadFile(report);
    EXPECT_THAT(text, ContainsRegex("\nFrame Count: +[1-9][0-9]*\n")) << text;
    // UpdateActiveLists runs at several points of the step: one line.
    for (const char* line : {"[DoAStep]", "[HandleStep]", "[DrawRoom]", "[UpdateActiveLists]", "[End_Frame]",
                             "kwl_Object_o_caller_Step_0", "abs"})
        EXPECT_EQ(LinesNamed(text, line), 1) << line << "\n" << text << run.output;
    EXPECT_THAT(text, Not(HasSubstr("<?>"))) << text;
    std::remove(report.c_str());
}

}  // namespace profiler_test
