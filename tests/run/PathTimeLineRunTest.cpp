// Paths and timelines in a running game: a writer-made data file whose one
// instance starts a smooth path and a timeline in its create event (through
// the built-in variables scripts use), run headless through the real
// start-up, frame by frame.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/Path.h"
#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/room/Room.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/Step.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace path_timeline_run {
namespace {

// The compiled event functions receive only instances, so they report through these globals.
std::vector<int32_t> g_momentSteps;
CInstance* g_walker = nullptr;

// Sets a built-in variable by its name through its setter, as a script assignment would. An ASSERT
// failure here only returns from this helper.
void WriteBuiltin(CInstance* self, const char* name, double number)
{
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = number;
    const BuiltinVariable* entry = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
    ASSERT_NE(entry, nullptr) << name;
    ASSERT_TRUE(entry->setter(self, ARRAY_INDEX_NONE, &value)) << name;
}

// The walker's create event: path 0 at a quarter of its length per step,
// timeline 0 running at one step per step.
void WalkerCreate(CInstance* self, CInstance*)
{
    g_walker = self;
    // At a quarter of the length per step over two equal legs, step 1 reaches the middle of the
    // first leg (43.75, 6.25), step 2 the joint (87.5, 12.5), and step 3 the middle of the second
    // leg (93.75, 56.25).
    self->StartPath(0, Path_GetLength(Path_Get(0)) / 4.0f, 1.0f, 0.0f, false, 0);
    WriteBuiltin(self, "timeline_index", 0);
    WriteBuiltin(self, "timeline_running", 1);
}

void Moment(CInstance*, CInstance*) { g_momentSteps.push_back(Step_Counter); }

// The names match the code entries in Game(), which is how the loader ties each entry to its
// function.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_walker_Create_0", WalkerCreate},
    {"kwl_Timeline_t_beat_0", Moment},
};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void UseLink()
{
    // Static, because CodeLink_Current keeps its address after the call.
    static CompiledCodeLink link;
    link = CompiledCodeLink{nullptr, 0, 0, 0, 2, kNoVariables, kNoBuiltins, kPairs, nullptr};
    CodeLink_Current = &link;
}

// An open smooth path (0,0) (100,0) (100,100) of precision 1: its curve is
// (0,0) (87.5,12.5) (100,100), two legs of equal length.
datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    desc.header.gameSpeed = 60.0f;
    desc.code = {{.name = kPairs[0].name}, {.name = kPairs[1].name}};
    desc.paths = {datafile::PathDesc{"p_corner", 1, 0, 1, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}}};
    // Three moments, at times 0, 2 and 5.
    desc.timelines = {datafile::TimeLineDesc{"t_beat", {{0, 1}, {2, 1}, {5, 1}}}};
    datafile::ObjectDesc walker;
    walker.name = "o_walker";
    // The walker's one event is tied to code entry 0, its create function.
    walker.events = {{0, 0, 0}};
    desc.objects = {walker};
    datafile::RoomDesc room;
    room.name = "r_walk";
    room.width = 200;
    room.height = 200;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    desc.header.lastInstanceId = 100010;
    return desc;
}

class PathTimeLineRunTest : public ::testing::Test {
protected:
    // Each run gets its own folder and file. The link is installed before StartupSequence so the
    // create event finds WalkerCreate. Pacing is off so frames don't wait on the clock.
    void SetUp() override
    {
        g_momentSteps.clear();
        g_walker = nullptr;
        char folder[] = "/tmp/runner-paths-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game());
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        UseLink();
        FrameDisplay.pacing = false;
        Run_ExitCode = 0;
        StartupSequence();
        started_ = true;
        // A running state of 1 means start-up loaded the file; otherwise the load error explains
        // why.
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }
    void TearDown() override
    {
        // Tear down only if start-up was reached, since an early ASSERT in SetUp skips it.
        if (started_) {
            Run_End();
            Runner_StopIO();
            ShutdownRunner();
            Runner_ResetGlobals();
            FrameDisplay.pacing = true;
        }
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string path_;
    bool started_ = false;
};

TEST_F(PathTimeLineRunTest, TheInstanceFollowsTheSmoothPathAndTheTimelineFiresAtItsSteps)
{
    ASSERT_NE(g_walker, nullptr) << "the create event ran";
    const struct {
        float x, y;
    } expected[] = {{43.75f, 6.25f}, {87.5f, 12.5f}, {93.75f, 56.25f}};
    // The step count before the first frame is taken as the step where moment 0 must run.
    const int32_t firstStep = Step_Counter;
    for (const auto& at : expected) {
        Run_Frame();
        EXPECT_NEAR(g_walker->x, at.x, 1e-2);
        EXPECT_NEAR(g_walker->y, at.y, 1e-2);
    }
    // A few more frames let the timeline reach its moment at 5, stopping early if the game ends.
    for (int i = 0; i < 5 && Run_Running == 1; ++i)
        Run_Frame();
    // Moments run in the step whose [P, P + 1) holds their time.
    ASSERT_EQ(g_momentSteps.size(), 3u);
    EXPECT_EQ(g_momentSteps[0], firstStep) << "the moment at 0 runs in the first step";
    EXPECT_EQ(g_momentSteps[1] - g_momentSteps[0], 2);
    EXPECT_EQ(g_momentSteps[2] - g_momentSteps[0], 5);
}

}  // namespace
}  // namespace path_timeline_run
