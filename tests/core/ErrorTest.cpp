// Error reports: their layout, who sees them and how a run goes on or ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/core/EngineHooks.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/StackTrace.h"

namespace {

constexpr char kReportRule[] =
    "############################################################################################\n";
constexpr char kChainRule[] =
    "--------------------------------------------------------------------------------------------\n";

// What the fake subsystems saw and what they answer.
struct Engine {
    int eventType = 3;
    int eventNumber = 0;
    const char* shaderName = nullptr;
    bool shaderFragment = false;
    bool interpreting = false;
    VMFrameInfo frame{};
    bool headless = false;
    bool debugger = false;
    bool startedByAnotherGame = false;
    int dialogAnswer = 0;

    std::vector<std::string> dialogTexts;
    std::vector<std::string> debuggerTexts;
    int exitCode = 0;
    int roomChangeCode = -1;
    int quitPosts = 0;
    int ioClears = 0;
    int gameEnds = 0;
};

Engine* g_engine = nullptr;

void InstallFakes()
{
    EngineHooks.Event_CurrentType = [] { return g_engine->eventType; };
    EngineHooks.Event_CurrentNumber = [] { return g_engine->eventNumber; };
    EngineHooks.Event_CurrentName = [] { return " Step Event0"; };
    EngineHooks.Event_CurrentObjectName = [] { return "o_Player"; };
    EngineHooks.Event_CurrentTimelineName = [] { return "tl_Intro"; };
    EngineHooks.Room_CurrentName = [] { return "rm_Start"; };
    EngineHooks.Shader_FailedName = [] { return g_engine->shaderName; };
    EngineHooks.Shader_FailedIsFragment = [] { return g_engine->shaderFragment; };
    EngineHooks.VM_CurrentFrame = [](VMFrameInfo* out) {
        *out = g_engine->frame;
        return g_engine->interpreting;
    };
    EngineHooks.Run_IsHeadless = [] { return g_engine->headless; };
    EngineHooks.Run_StartedByAnotherGame = [] { return g_engine->startedByAnotherGame; };
    EngineHooks.Run_SetExitCode = [](int code) { g_engine->exitCode = code; };
    EngineHooks.Run_SetRoomChangeCode = [](int code) { g_engine->roomChangeCode = code; };
    EngineHooks.Window_PostQuit = [] { ++g_engine->quitPosts; };
    EngineHooks.IO_Clear = [] { ++g_engine->ioClears; };
    EngineHooks.Game_End = [] { ++g_engine->gameEnds; };
    EngineHooks.Debug_IsConnected = [] { return g_engine->debugger; };
    EngineHooks.Debug_PausedLoop = [](const char* text) { g_engine->debuggerTexts.emplace_back(text); };
    EngineHooks.ErrorDialog_Show = [] {
        g_engine->dialogTexts.emplace_back(ErrorForm->text != nullptr ? ErrorForm->text : "");
        return g_engine->dialogAnswer;
    };
}

void ResetErrorState()
{
    Error_Shutdown();
    Error_FatalShown = false;
    Error_Occurred = false;
    Error_Suppressed = false;
    Error_CodeFailed = false;
    Error_DialogsAllowed = true;
    Error_EveryErrorFatal = false;
}

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_engine = &engine;
        ResetErrorState();
        InstallFakes();
        ErrorForm_Create();
    }
    void TearDown() override
    {
        ResetErrorState();
        EngineHooks_Reset();
        g_engine = nullptr;
    }

    // Shows a report and answers what went to standard output.
    std::string ShowCapturingOutput(const char* message, bool fatal)
    {
        testing::internal::CaptureStdout();
        Error_Show(message, fatal);
        return testing::internal::GetCapturedStdout();
    }

    static std::string LastError()
    {
        return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "";
    }

    Engine engine;
};

// Compiled functions A -> B -> C, the error raised in C.
void RaiseInNestedFrames(const char* message)
{
    StackTraceFrame a("gml_Script_a", 4);
    StackTraceFrame b("gml_Script_b", 9);
    StackTraceFrame builtin("show_error", -1);
    StackTraceFrame c("gml_Script_c", 17);
    Error_Show(message, false);
}

TEST_F(ErrorTest, ReportNamesEventAndListsCallChainInnermostFirst)
{
    engine.dialogAnswer = 0;
    testing::internal::CaptureStdout();
    RaiseInNestedFrames("Something broke");
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string expected = std::string(kReportRule) +
                                 "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\n"
                                 "Something broke\n" +
                                 kReportRule + kChainRule +
                                 "called from - gml_Script_c (line 17)\n"
                                 "called from - show_error\n"
                                 "called from - gml_Script_b (line 9)\n"
                                 "called from - gml_Script_a (line 4)\n";
    EXPECT_EQ(LastError(), expected);
    EXPECT_EQ(out, "ERROR!!! :: " + expected + "\n");
}

TEST_F(ErrorTest, HeaderFollowsTheCurrentEvent)
{
    struct Case {
        int eventType;
        const char* shaderName;
        bool fragment;
        bool fatal;
        const char* header;
    } cases[] = {
        {-2, nullptr, false, true, "FATAL FATAL ERROR in Room Creation Code for room rm_Start\n\n\nmsg\n"},
        {-2, nullptr, false, false, "FATAL ERROR in Room Creation Code for room rm_Start\n\n\nmsg\n"},
        {-1, "sh_Blur", false, false, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_Blur\n\n\nmsg\n"},
        {-1, "sh_Blur", true, true, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_Blur\n\n\nmsg\n"},
        {100000, nullptr, false, false, "ERROR in\naction number 1\nat time step42\nof time line tl_Intro:\n\n\nmsg"},
        {100000, nullptr, false, true, "FATAL ERROR in\naction number 1\nat time step42\nof time line tl_Intro:\n\n\nmsg"},
        {8, nullptr, false, true, "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\nmsg"},
        // No event and no shader being reported: not a shader report.
        {-1, nullptr, false, false, "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\nmsg"},
    };
    for (const Case& c : cases) {
        ResetErrorState();
        engine.eventType = c.eventType;
        engine.eventNumber = 42;
        engine.shaderName = c.shaderName;
        engine.shaderFragment = c.fragment;
        ShowCapturingOutput("msg", c.fatal);
        const std::string expected = std::string(kReportRule) + c.header + "\n" + kReportRule + kChainRule;
        EXPECT_EQ(LastError(), expected) << "event type " << c.eventType << " fatal " << c.fatal;
    }
}

TEST_F(ErrorTest, InterpretedCodeAddsItsPositionAndActionNumber)
{
    struct Case {
        VMFrameInfo frame;
        const char* expectedHead;
    } cases[] = {
        {{"kwl_Object_o_Player_Step_0", true, 12, "kwl_Object_o_Player_Step_3", "x = y / 0;"},
         "ERROR in\naction number 3\nof  Step Event0\nfor object o_Player:\n\n\nmsg\n"
         " at kwl_Object_o_Player_Step_3 (line 12) - x = y / 0;\n"},
        {{"kwl_Script_move", true, 5, nullptr, "<unknown source line>"},
         "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\nmsg\n"
         " at kwl_Script_move (line 5) - <unknown source line>\n"},
        {{"kwl_Object_o_Enemy_Create_7", false, 0, nullptr, nullptr},
         "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\nmsg\nat kwl_Object_o_Enemy_Create_7\n"},
        // Digits beyond any int are held at the largest, never overflowed.
        {{"x", true, 1, "kwl_Object_o_A_99999999999999999999", "t"},
         "ERROR in\naction number 2147483647\nof  Step Event0\nfor object o_Player:\n\n\nmsg\n"
         " at kwl_Object_o_A_99999999999999999999 (line 1) - t\n"},
    };
    engine.interpreting = true;
    for (const Case& c : cases) {
        ResetErrorState();
        engine.frame = c.frame;
        ShowCapturingOutput("msg", false);
        EXPECT_EQ(LastError(), std::string(kReportRule) + c.expectedHead + kReportRule + kChainRule);
    }
}

TEST_F(ErrorTest, IgnoredNonFatalErrorLetsTheGameGoOn)
{
    engine.dialogAnswer = 0;
    const std::string out = ShowCapturingOutput("Sound does not exist.", false);

    ASSERT_EQ(engine.dialogTexts.size(), 1u);
    EXPECT_EQ(ErrorForm->nonFatal, 1);
    EXPECT_TRUE(Error_Occurred);
    EXPECT_FALSE(Error_FatalShown);
    EXPECT_NE(LastError().find("Sound does not exist."), std::string::npos);
    EXPECT_EQ(out, "ERROR!!! :: " + LastError() + "\n");
    EXPECT_EQ(engine.exitCode, 1);
    EXPECT_EQ(engine.ioClears, 1);
    EXPECT_EQ(engine.roomChangeCode, -1);
    EXPECT_EQ(engine.quitPosts, 0);
}

TEST_F(ErrorTest, AbortOrFatalEndsTheRunAtTheEndOfTheFrame)
{
    struct Case {
        bool fatal;
        bool everyErrorFatal;
        int answer;
        int expectedNonFatalFlag;
    } cases[] = {
        {false, false, 1, 1},  // Abort pressed
        {true, false, 0, 0},   // fatal: the answer does not matter
        {false, true, 0, 0},   // the game's option makes every error fatal
    };
    for (const Case& c : cases) {
        ResetErrorState();
        engine = Engine{};
        engine.dialogAnswer = c.answer;
        Error_EveryErrorFatal = c.everyErrorFatal;
        ShowCapturingOutput("Unexisting room number: 99", c.fatal);
        EXPECT_EQ(ErrorForm->nonFatal, c.expectedNonFatalFlag);
        EXPECT_TRUE(Error_FatalShown);
        EXPECT_EQ(engine.roomChangeCode, -400);
        EXPECT_EQ(engine.quitPosts, 1);
    }
}

TEST_F(ErrorTest, NothingIsShownAfterAFatalError)
{
    ShowCapturingOutput("first", true);
    const std::string last = LastError();
    const std::string out = ShowCapturingOutput("second", false);
    EXPECT_EQ(out, "");
    EXPECT_EQ(engine.dialogTexts.size(), 1u);
    EXPECT_EQ(LastError(), last);
}

TEST_F(ErrorTest, NoDialogWhenHeadlessOrDialogsAreOff)
{
    for (bool headless : {true, false}) {
        ResetErrorState();
        engine.headless = headless;
        Error_DialogsAllowed = headless;  // one of the two is enough
        const std::string out = ShowCapturingOutput("msg", false);
        EXPECT_TRUE(engine.dialogTexts.empty());
        EXPECT_EQ(out.rfind("ERROR!!! :: ", 0), 0u);
        EXPECT_FALSE(Error_FatalShown);
    }
}

TEST_F(ErrorTest, ConnectedDebuggerTakesTheReportInsteadOfTheDialog)
{
    engine.debugger = true;
    engine.dialogAnswer = 1;
    ShowCapturingOutput("msg", false);
    EXPECT_TRUE(engine.dialogTexts.empty());
    ASSERT_EQ(engine.debuggerTexts.size(), 1u);
    EXPECT_EQ(engine.debuggerTexts[0], ErrorForm->text);
    EXPECT_FALSE(Error_FatalShown);
}

TEST_F(ErrorTest, DialogTextBreaksLinesOnceAndExpandsTabs)
{
    const std::string rule = "\r\n___________________________________________\r\n";
    struct Case {
        const char* text;
        const char* laidOut;
    } cases[] = {
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\n\nb", "a\r\nb"},
        {"a\n\n\nb", "a\r\n\r\nb"},
        {"a\rb\n", "a\r\nb\r\n"},
        {"\tx", "       x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Error_PrepareDialog(c.text, true);
        EXPECT_EQ(std::string(ErrorForm->text), rule + c.laidOut) << c.text;
    }
}

TEST_F(ErrorTest, DialogTextIsCutToItsBuffer)
{
    // Every tab grows sevenfold; the buffer holds 2 x length + 255 characters.
    const std::string tabs(1000, '\t');
    Error_PrepareDialog(tabs.c_str(), false);
    EXPECT_EQ(std::string(ErrorForm->text).size(), 2 * tabs.size() + 255);
    EXPECT_EQ(ErrorForm->nonFatal, 0);
}

TEST_F(ErrorTest, MessageLongerThanTheHeaderIsCutNotOverrun)
{
    const std::string huge(100000, 'm');
    ShowCapturingOutput(huge.c_str(), false);
    const std::string report = LastError();
    // The header holds 32,767 characters; a report piece 16,383.
    EXPECT_EQ(report.rfind(kReportRule, 0), 0u);
    EXPECT_LT(report.size(), 32768u);
    EXPECT_GT(report.find(std::string(16000, 'm')), 0u);
    EXPECT_NE(report.find(std::string(kReportRule) + kChainRule), std::string::npos);
}

TEST_F(ErrorTest, RaisedMessageIsCutAt1023Characters)
{
    engine.startedByAnotherGame = true;
    const std::string huge(5000, 'r');
    testing::internal::CaptureStdout();
    Error_Raise("%s", huge.c_str());
    testing::internal::GetCapturedStdout();
    const std::string report = LastError();
    EXPECT_NE(report.find(std::string(1023, 'r') + "\n"), std::string::npos);
    EXPECT_EQ(report.find(std::string(1024, 'r')), std::string::npos);
}

TEST_F(ErrorTest, RaiseInAGameStartedByAnotherGameEndsThatGame)
{
    engine.startedByAnotherGame = true;
    testing::internal::CaptureStdout();
    Error_Raise("bad value %d", 7);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.gameEnds, 1);
    EXPECT_TRUE(Error_FatalShown);
    EXPECT_NE(LastError().find("FATAL ERROR in\n"), std::string::npos);
    EXPECT_NE(LastError().find("bad value 7"), std::string::npos);
}

TEST_F(ErrorTest, SuppressedRaiseLeavesOnlyTheFailedFlag)
{
    Error_Suppressed = true;
    testing::internal::CaptureStdout();
    Error_Raise("unable to convert string \"%s\" to float", "abc");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Error_CodeFailed);
    EXPECT_FALSE(Error_Occurred);
    EXPECT_EQ(Error_Last, nullptr);
    EXPECT_TRUE(engine.dialogTexts.empty());
}

TEST_F(ErrorTest, LastErrorIsReplacedWithCountOne)
{
    testing::internal::CaptureStdout();
    Error_ShowMessage("one", false);
    Error_ShowMessage("second text", false);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_STREQ(Error_Last->text, "second text");
    EXPECT_EQ(Error_Last->length, 11);
    EXPECT_EQ(Error_Last->Count(), 1);
}

using ErrorDeathTest = ErrorTest;

TEST_F(ErrorDeathTest, RaiseEndsTheRunWithExitCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StackTraceFrame frame("gml_Script_explode", 3);
            Error_Raise("Variable %s not set before reading it.", "hp");
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(ErrorDeathTest, RaiseWritesTheReportToStandardOutput)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's standard output is checked by sending it to standard error.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            StackTraceFrame frame("gml_Script_explode", 3);
            Error_Raise("Variable %s not set before reading it.", "hp");
        },
        testing::ExitedWithCode(1),
        "ERROR!!! :: #+\nFATAL ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\n"
        "Variable hp not set before reading it.\n#+\n-+\ncalled from - gml_Script_explode \\(line 3\\)\n");
}

TEST_F(ErrorDeathTest, RaiseWhileBuildingAReportEndsWithoutRecursing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            EngineHooks.VM_CurrentFrame = [](VMFrameInfo*) {
                Error_Raise("out of memory");
                return false;
            };
            Error_Raise("first");
        },
        testing::ExitedWithCode(1), "ERROR!!! :: out of memory\n");
}

}  // namespace
