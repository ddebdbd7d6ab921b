// Start-up pieces that stand on their own: the order of the built-in
// groups, the splash image's placement, and the arguments of a relaunch.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/ByteCodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCBarrier.h"
#include "runner/core/ExtensionLink.h"
#include "runner/core/RefString.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Thread.h"
#include "runner/data/Skeleton.h"
#include "runner/graphics/Surface.h"
#include "runner/object/AccessorCalls.h"
#include "runner/object/GarbageCollector.h"
#include "runner/object/Instance.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/functions/VexaFunctions.h"
#include "runner/run/GameLaunch.h"
#include "runner/startup/Registrations.h"
#include "runner/startup/Startup.h"
#include "runner/support/JsonEncode.h"
#include "runner/vm/VMDebug.h"
#include "tests/common/MissingRegistrations.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(StartupTest, BuiltinGroupsRegisterInTheirFixedOrderAndAnnounceThemselves)
{
    TErrStreamConsole debug;
    tagIConsole* saved = DebugConsole;
    DebugConsole = &debug;
    Function_ClearTable();
    InitKWLFunctions();
    DebugConsole = saved;
    EXPECT_STREQ(debug.Text(),
                 "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS.."
                 "Sound..Physics..Gamepad..Buffers..Networking..Shaders..InitPushFunctions...Vexa..Fini\n");
    // The math group comes before the data structures, which come before
    // the vertex formats: their first entries' indexes say so.
    int32_t math = -1, ds = -1, vertexFormat = -1;
    ASSERT_TRUE(Function_Find("abs", &math));
    ASSERT_TRUE(Function_Find("ds_list_create", &ds));
    ASSERT_TRUE(Function_Find("vertex_format_begin", &vertexFormat));
    EXPECT_LT(math, ds);
    EXPECT_LT(ds, vertexFormat);
    Function_ClearTable();
}

// Skeleton animations that failed while the game loaded end the run with
// one report naming how many failed and the last failure; without any, or
// without skeletons in the build, start-up says nothing.
TEST(StartupTest, SkeletonLoadFailuresEndTheRunWithOneReport)
{
    // The fatal report posts its quit to the event pump.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Thread_MarkMain(true);
    CommandLine_Options.headlessNoDialogs = true;
    TErrStreamConsole output;
    tagIConsole* savedOutput = OutputConsole;
    OutputConsole = &output;
    snprintf(Skeleton_ErrorBuffer, sizeof Skeleton_ErrorBuffer, "Spine Error Detected: spr_hero - \n");

    Startup_ReportSkeletonErrors(Skeleton_ErrorCount());
    Startup_ReportSkeletonErrors(0);
    EXPECT_FALSE(Error_FatalShown);
    EXPECT_FALSE(EventPump_ProcessMessages());

    Startup_ReportSkeletonErrors(3);
    EXPECT_TRUE(Error_FatalShown);
    EXPECT_TRUE(EventPump_ProcessMessages());
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_STREQ(Error_Last->text, "Spine Errors Detected: 3 errors found - last error:\n"
                                   "Spine Error Detected: spr_hero - \n\n"
                                   " see console output for further errors");

    Skeleton_ErrorBuffer[0] = 0;
    Error_Shutdown();
    Error_FatalShown = false;
    Error_Occurred = false;
    OutputConsole = savedOutput;
    CommandLine_Options.headlessNoDialogs = false;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    Thread_MarkMain(false);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The switch is kept for the built-ins that have a fast and a checked
// version (grids and vertex buffers, which tell nothing until they exist).
// What lower layers call above themselves is given once by the entry: a
// start-up without one of them stops before any subsystem is touched,
// naming what is missing, and the run ends with exit code 1.
TEST(StartupTest, AMissingRegistrationStopsTheStartUp)
{
    for (const MissingRegistration& c : kMissingRegistrations) {
        c.lose();
        testing::internal::CaptureStdout();
        const bool started = Runner_InitSubsystems();
        const std::string out = testing::internal::GetCapturedStdout();
        Registrations_Make();
        EXPECT_FALSE(started);
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(Run_ExitCode, 1);
        Run_ExitCode = 0;
    }
}

TEST(StartupTest, ReleaseModeStartsOnAndSwitches)
{
    EXPECT_EQ(Runner_ReleaseMode, 1);
    Runner_SetReleaseMode(false);
    EXPECT_EQ(Runner_ReleaseMode, 0);
    Runner_SetReleaseMode(true);
    EXPECT_EQ(Runner_ReleaseMode, 1);
}

struct FitCase {
    float windowWidth, windowHeight, imageWidth, imageHeight;
    SplashRect expected;
};

TEST(StartupTest, TheSplashImageKeepsItsAspectRatioInTheWindow)
{
    const FitCase cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {800, 400, 400, 400, {200, 0, 600, 400}},   // narrower image: bars left and right
        {400, 800, 400, 400, {0, 200, 400, 600}},   // wider image: bars top and bottom
        {800, 600, 0, 0, {0, 0, 800, 600}},         // no size: the whole window
    };
    for (const FitCase& c : cases) {
        const SplashRect r = Splash_Fit(c.windowWidth, c.windowHeight, c.imageWidth, c.imageHeight);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(StartupTest, ThePngSizeIsReadOnlyFromAWholeHeader)
{
    uint8_t png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0, 0, 1, 0, 0, 0, 0, 200};
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Splash_PngSize(png, sizeof png, &w, &h));
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 200u);
    EXPECT_FALSE(Splash_PngSize(png, 23, &w, &h));
    png[1] = 'X';
    EXPECT_FALSE(Splash_PngSize(png, sizeof png, &w, &h));
    EXPECT_FALSE(Splash_PngSize(nullptr, 0, &w, &h));
}

class RelaunchTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Run_LaunchGame.clear();
        Run_LaunchReturnGame.clear();
        Run_RelaunchArguments.clear();
        Run_Relaunch = false;
        Run_LaunchedByGame = false;
        ParseCommandLine(std::vector<std::string>{"runner"}, false);
    }
};

TEST_F(RelaunchTest, ALaunchedGameKeepsItsNamesAsSeparateArguments)
{
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    // Quotes and blanks in a name never turn into options of the next pass.
    Run_LaunchGame = "/games/two \" -headless.win";
    Run_LaunchReturnGame = "/games/one.win";
    Runner_PrepareRelaunch();
    EXPECT_TRUE(Run_Relaunch);
    EXPECT_TRUE(Run_LaunchedByGame);
    EXPECT_THAT(Run_RelaunchArguments,
                ElementsAre("-game", "/games/two \" -headless.win", "-exit", "/games/one.win"));
    ParseCommandLine(std::vector<std::string>{"runner", Run_RelaunchArguments[0], Run_RelaunchArguments[1]}, false);
    EXPECT_EQ(CommandLine_Options.gameFile, "/games/two \" -headless.win");
    EXPECT_FALSE(CommandLine_Options.headlessCrash);
}

TEST_F(RelaunchTest, TheExitOptionReturnsToItsGameAndNothingElseRelaunches)
{
    ParseCommandLine(std::vector<std::string>{"runner", "-exit", "/games/one.win"}, false);
    Run_LaunchedByGame = true;
    Runner_PrepareRelaunch();
    EXPECT_TRUE(Run_Relaunch);
    EXPECT_FALSE(Run_LaunchedByGame);
    EXPECT_THAT(Run_RelaunchArguments, ElementsAre("-game", "/games/one.win"));

    Run_Relaunch = false;
    ParseCommandLine(std::vector<std::string>{"runner"}, false);
    Runner_PrepareRelaunch();
    EXPECT_FALSE(Run_Relaunch);
    EXPECT_TRUE(Run_RelaunchArguments.empty());
}

}  // namespace
