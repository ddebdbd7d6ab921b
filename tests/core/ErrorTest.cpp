// Error reports: their layout, who sees them and how a run goes on or ends.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Thread.h"
#include "runner/object/EventDispatch.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/ErrorReport.h"

namespace {

// Rule of '#' that opens and closes the report's header and message.
constexpr char kReportRule[] =
    "############################################################################################\n";
// Rule of '-' that starts the call chain below the header.
constexpr char kChainRule[] =
    "--------------------------------------------------------------------------------------------\n";

// The place the report tests name: a step event of o_Player in rm_Start.
ErrorPlace StepEventPlace()
{
    ErrorPlace place;
    place.eventType = 3;
    place.eventNumber = 0;
    // The leading space in the name is why reports read "of  Step Event0" with two spaces.
    place.eventName = " Step Event0";
    place.objectName = "o_Player";
    place.timelineName = "tl_Intro";
    place.roomName = "rm_Start";
    return place;
}

void ResetErrorState()
{
    // Clears every flag and code the error path sets, along with any pending room change, input
    // and queued SDL events, so a quit posted by one case does not reach the next. It is used in
    // SetUp, in TearDown and between loop cases.
    Error_Shutdown();
    Error_FatalShown = false;
    Error_Occurred = false;
    Error_Suppressed = false;
    Error_CodeFailed = false;
    Error_DialogsAllowed = true;
    Error_EveryErrorFatal = false;
    Run_ExitCode = 0;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    IO_Clear();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The real run state an error report acts on: the exit code, the pending
// room change, the input state, the quit posted to the event pump and the
// text the error dialog was given. The dialog has no display here, so it
// answers at once: Abort for a fatal report, Ignore otherwise.
class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The events subsystem is needed because a fatal report posts a quit to the SDL event
        // queue.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Thread_MarkMain(true);
        ResetErrorState();
        // Creates the error dialog form whose text and nonFatal flag the tests read.
        ErrorForm_Create();
    }
    void TearDown() override
    {
        ResetErrorState();
        // Options that single tests change are put back here.
        CommandLine_Options.headlessNoDialogs = false;
        Run_LaunchedByGame = false;
        Thread_MarkMain(false);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // Shows a report and answers what went to standard output.
    static std::string ShowCapturingOutput(const char* message, bool fatal)
    {
        testing::internal::CaptureStdout();
        Error_Show(message, fatal);
        return testing::internal::GetCapturedStdout();
    }

    static std::string LastError()
    {
        // Empty when no error was recorded.
        return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "";
    }

    static std::string DialogText() { return ErrorForm != nullptr && ErrorForm->text != nullptr ? ErrorForm->text : ""; }

    // Whether a quit was posted: the pump stops at it.
    static bool QuitPosted() { return EventPump_ProcessMessages(); }
};

// Compiled functions A -> B -> C, the error raised in C.
std::string ReportInNestedFrames(const char* message)
{
    // Each frame is on the chain while it lives, so all four are present when the report is built.
    // A line of -1 prints with no "(line …)".
    StackTraceFrame a("kwl_Script_a", 4);
    StackTraceFrame b("kwl_Script_b", 9);
    StackTraceFrame builtin("show_error", -1);
    StackTraceFrame c("kwl_Script_c", 17);
    return Error_BuildReport(StepEventPlace(), message, false);
}

TEST_F(ErrorTest, ReportNamesEventAndListsCallChainInnermostFirst)
{
    // Layout: the rule, a header naming the action, event and object, two blank lines and the
    // message. Then come the rule again, the chain rule, and one "called from" line per frame.
    const std::string expected = std::string(kReportRule) +
                                 "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\n"
                                 "Something broke\n" +
                                 kReportRule + kChainRule +
                                 "called from - kwl_Script_c (line 17)\n"
                                 "called from - show_error\n"
                                 "called from - kwl_Script_b (line 9)\n"
                                 "called from - kwl_Script_a (line 4)\n";
    EXPECT_EQ(ReportInNestedFrames("Something broke"), expected);
}

TEST_F(ErrorTest, ShownReportNamesWhereTheEngineStands)
{
    // Between events, in a runner without rooms, objects, timelines,
    // shaders or byte code: the engine's own answers, never a crash.
    CurrentEvent_Type = -1;
    CurrentEvent_Object = -1;
    CurrentEvent_Number = 0;
    testing::internal::CaptureStdout();
    {
        StackTraceFrame frame("kwl_Script_c", 17);
        Error_Show("Something broke", false);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = std::string(kReportRule) +
                                 "ERROR in\naction number 1\nof <Unknown Event>\nfor object <undefined>:\n\n\n"
                                 "Something broke\n" +
                                 kReportRule + kChainRule + "called from - kwl_Script_c (line 17)\n";
    EXPECT_EQ(LastError(), expected);
    // Standard output shows the same report after "ERROR!!! :: " with one more line break.
    EXPECT_EQ(out, "ERROR!!! :: " + expected + "\n");
    // Restores the event globals changed above, for later tests.
    CurrentEvent_Type = 0;
    CurrentEvent_Object = 0;
}

TEST_F(ErrorTest, HeaderFollowsTheCurrentEvent)
{
    // Event type -2 gives the room creation code header, and -1 with a shader name gives a shader
    // compilation header. 100000 gives a time line header whose step is the event number, and any
    // other type gives the object header. Fatal prefixes "FATAL ", so a fatal room creation header
    // reads "FATAL FATAL ERROR".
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
        ErrorPlace place = StepEventPlace();
        place.eventType = c.eventType;
        place.eventNumber = 42;
        place.shaderName = c.shaderName;
        place.shaderFragment = c.fragment;
        // The expected report adds one line break after each header, which leaves a blank line
        // after the message in the room and shader headers.
        const std::string expected = std::string(kReportRule) + c.header + "\n" + kReportRule + kChainRule;
        EXPECT_EQ(Error_BuildReport(place, "msg", c.fatal), expected)
            << "event type " << c.eventType << " fatal " << c.fatal;
    }
}

TEST_F(ErrorTest, InterpretedCodeAddsItsPositionAndActionNumber)
{
    // The action number comes from the trailing digits of the frame's fourth field, "_Step_3"
    // giving 3, and is 1 when that field is null. A frame whose second field is false prints only
    // "at" and its name, with no line or source.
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
    for (const Case& c : cases) {
        ErrorPlace place = StepEventPlace();
        // Only an interpreting place adds the frame's position to the report.
        place.interpreting = true;
        place.frame = c.frame;
        EXPECT_EQ(Error_BuildReport(place, "msg", false),
                  std::string(kReportRule) + c.expectedHead + kReportRule + kChainRule);
    }
}

TEST_F(ErrorTest, IgnoredNonFatalErrorLetsTheGameGoOn)
{
    // A key is held first so that the clearing of the input state can be seen.
    Input_SetKeyDown('A', false);
    const std::string out = ShowCapturingOutput("Sound does not exist.", false);

    EXPECT_NE(DialogText().find("Sound does not exist."), std::string::npos);
    // A non-fatal report leaves the form marked nonFatal.
    EXPECT_EQ(ErrorForm->nonFatal, 1);
    EXPECT_TRUE(Error_Occurred);
    EXPECT_FALSE(Error_FatalShown);
    EXPECT_NE(LastError().find("Sound does not exist."), std::string::npos);
    EXPECT_EQ(out, "ERROR!!! :: " + LastError() + "\n");
    // The exit code is set to 1 even though the run goes on.
    EXPECT_EQ(Run_ExitCode, 1);
    EXPECT_FALSE(IO_KeyDown('A'));  // the input state was cleared
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_NONE);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(ErrorTest, FatalEndsTheRunAtTheEndOfTheFrame)
{
    struct Case {
        bool fatal;
        bool everyErrorFatal;
        int expectedNonFatalFlag;
    } cases[] = {
        {true, false, 0},   // fatal: the dialog's answer does not matter
        {false, true, 0},   // the game's option makes every error fatal
    };
    for (const Case& c : cases) {
        ResetErrorState();
        ErrorForm_Create();
        Error_EveryErrorFatal = c.everyErrorFatal;
        ShowCapturingOutput("Unexisting room number: 99", c.fatal);
        // Either way the form is not marked nonFatal, the run is set to quit and a quit is posted.
        EXPECT_EQ(ErrorForm->nonFatal, c.expectedNonFatalFlag);
        EXPECT_TRUE(Error_FatalShown);
        EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_QUIT);
        EXPECT_TRUE(QuitPosted());
        // The first pump took the quit, so a second finds none: it was posted only once.
        EXPECT_FALSE(QuitPosted());  // posted once
    }
}

TEST_F(ErrorTest, NothingIsShownAfterAFatalError)
{
    // Once a fatal report has been shown, a later one prints nothing and leaves the last error and
    // the dialog text as they were.
    ShowCapturingOutput("first", true);
    const std::string last = LastError();
    const std::string dialog = DialogText();
    const std::string out = ShowCapturingOutput("second", false);
    EXPECT_EQ(out, "");
    EXPECT_EQ(DialogText(), dialog);
    EXPECT_EQ(LastError(), last);
}

TEST_F(ErrorTest, NoDialogWhenHeadlessOrDialogsAreOff)
{
    for (bool headless : {true, false}) {
        ResetErrorState();
        ErrorForm_Create();
        CommandLine_Options.headlessNoDialogs = headless;
        // The two runs cover headless with dialogs allowed, and not headless with dialogs off.
        // Either one alone keeps the dialog empty, while the report still goes to standard output.
        Error_DialogsAllowed = headless;  // one of the two is enough
        const std::string out = ShowCapturingOutput("msg", false);
        EXPECT_EQ(DialogText(), "");
        EXPECT_EQ(out.rfind("ERROR!!! :: ", 0), 0u);
        EXPECT_FALSE(Error_FatalShown);
    }
}

TEST_F(ErrorTest, DialogTextBreaksLinesOnceAndExpandsTabs)
{
    // Every dialog text begins with this rule.
    const std::string rule = "\r\n___________________________________________\r\n";
    // Each pair "\r\n", "\n\r" or "\n\n" becomes one "\r\n", so three line feeds give two breaks.
    // A lone "\r" becomes "\r\n", and a tab becomes seven spaces.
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
    // 1000 tabs would expand to 7000 characters, but the text, rule included, stops at 2 × 1000 +
    // 255 = 2255.
    EXPECT_EQ(std::string(ErrorForm->text).size(), 2 * tabs.size() + 255);
    // Passing false leaves the form's nonFatal flag at 0.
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
    // In a game launched by another, Raise ends that game instead of the process, so the report
    // can be read here.
    Run_LaunchedByGame = true;
    const std::string huge(5000, 'r');
    testing::internal::CaptureStdout();
    Error_Raise("%s", huge.c_str());
    testing::internal::GetCapturedStdout();
    const std::string report = LastError();
    // The message keeps 1023 characters followed by a line break, and no run of 1024 appears.
    EXPECT_NE(report.find(std::string(1023, 'r') + "\n"), std::string::npos);
    EXPECT_EQ(report.find(std::string(1024, 'r')), std::string::npos);
}

TEST_F(ErrorTest, RaiseInAGameStartedByAnotherGameEndsThatGame)
{
    Run_LaunchedByGame = true;
    testing::internal::CaptureStdout();
    Error_Raise("bad value %d", 7);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_END_GAME);  // the game ends, back to the one that started it
    EXPECT_TRUE(Error_FatalShown);
    // The report is headed as fatal and carries the formatted message.
    EXPECT_NE(LastError().find("FATAL ERROR in\n"), std::string::npos);
    EXPECT_NE(LastError().find("bad value 7"), std::string::npos);
}

TEST_F(ErrorTest, SuppressedRaiseLeavesOnlyTheFailedFlag)
{
    // With errors suppressed, Raise prints nothing, records nothing and shows no dialog; only
    // Error_CodeFailed is set.
    Error_Suppressed = true;
    testing::internal::CaptureStdout();
    Error_Raise("unable to convert string \"%s\" to float", "abc");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Error_CodeFailed);
    EXPECT_FALSE(Error_Occurred);
    EXPECT_EQ(Error_Last, nullptr);
    EXPECT_EQ(DialogText(), "");
}

TEST_F(ErrorTest, LastErrorIsReplacedWithCountOne)
{
    testing::internal::CaptureStdout();
    Error_ShowMessage("one", false);
    Error_ShowMessage("second text", false);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_STREQ(Error_Last->text, "second text");
    // The new record holds only the second text, of length 11, with a reference count of 1.
    EXPECT_EQ(Error_Last->length, 11);
    EXPECT_EQ(Error_Last->Count(), 1);
}

using ErrorDeathTest = ErrorTest;

TEST_F(ErrorDeathTest, RaiseEndsTheRunWithExitCodeOne)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test program
    // rather than in a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Raise ends the process with exit code 1.
    EXPECT_EXIT(
        {
            StackTraceFrame frame("kwl_Script_explode", 3);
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
            CurrentEvent_Type = -1;
            StackTraceFrame frame("kwl_Script_explode", 3);
            Error_Raise("Variable %s not set before reading it.", "hp");
        },
        testing::ExitedWithCode(1),
        "ERROR!!! :: #+\nFATAL ERROR in\naction number 1\nof <Unknown Event>\nfor object <undefined>:\n\n\n"
        "Variable hp not set before reading it.\n#+\n-+\ncalled from - kwl_Script_explode \\(line 3\\)\n");
}

// A console whose every line raises another error, as a failure while the
// report is being written would.
struct RaisingConsole : tagIConsole {
    // Raising from inside Output turns every line of a report into a second error.
    void Output(const char*, ...) override { Error_Raise("out of memory"); }
};

TEST_F(ErrorDeathTest, RaiseWhileShowingAReportEndsWithoutRecursing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner error's message appears after the prefix and the process exits with code 1, rather
    // than raising again through the console without end.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            static RaisingConsole raising;
            OutputConsole = &raising;
            Error_Raise("first");
        },
        testing::ExitedWithCode(1), "ERROR!!! :: out of memory\n");
}

}  // namespace
