// Log consoles: where lines go and how they are cut.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"

namespace {

// Reads the whole file in binary mode so line endings are compared byte for byte; a file that
// could not be opened gives empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own output and debug file paths in the temporary directory, named after the
// test. Any files left from an earlier run are deleted, so ReadFile sees only this test's writes.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old object model is the default here; tests that need the new one switch it on
        // themselves.
        GameHeader.newObjectModel = false;
        const std::string base = testing::TempDir() + "console_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name();
        outputPath = base + ".output.txt";
        debugPath = base + ".debug.txt";
        std::remove(outputPath.c_str());
        std::remove(debugPath.c_str());
    }
    void TearDown() override
    {
        // The file consoles are detached before the files are removed. The game header is reset so
        // that a newObjectModel change does not reach the next test.
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        GameHeader_Reset();
        std::remove(outputPath.c_str());
        std::remove(debugPath.c_str());
    }

    std::string outputPath;
    std::string debugPath;
};

TEST_F(ConsoleTest, NewObjectModelPrintsSingleLineFeeds)
{
    GameHeader.newObjectModel = true;
    testing::internal::CaptureStdout();
    // Under the new object model both "\r\n" and "\n\r" come out as a single "\n":
    // "one\r\ntwo\n\rthree 3\n" prints as "one\ntwo\nthree 3\n".
    MainConsole->Output("one\r\ntwo\n\rthree %d\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\nthree 3\n");
}

TEST_F(ConsoleTest, LinesAreCutAt4095ExceptTheOldDirectWrite)
{
    const std::string longLine(6000, 'x');
    for (bool newModel : {false, true}) {
        GameHeader.newObjectModel = newModel;
        testing::internal::CaptureStdout();
        OutputConsole->Output("%s", longLine.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        // A 6000-character line prints whole under the old object model and is cut to 4095
        // characters under the new one.
        EXPECT_EQ(printed.size(), newModel ? 4095u : 6000u);
    }
}

TEST_F(ConsoleTest, OutputFileTakesGameOutputOnlyAndDebugFileTheEngineLog)
{
    Console_SetOutputFile(outputPath.c_str());
    testing::internal::CaptureStdout();
    // Standard output gets the game and engine lines but not the debug line, while the output file
    // receives only OutputConsole's lines.
    OutputConsole->Output("game line %d\n", 1);
    MainConsole->Output("engine line\n");
    DebugConsole->Output("startup step\n");
    OutputConsole->Output("game line %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "game line 1\nengine line\ngame line 2\n");
    EXPECT_EQ(ReadFile(outputPath), "game line 1\ngame line 2\n");

    // Once a debug file is set, debug lines reach standard output as well, and the debug file
    // takes the MainConsole and DebugConsole lines. The output file, still open, keeps appending.
    Console_SetDebugOutputFile(debugPath.c_str());
    testing::internal::CaptureStdout();
    MainConsole->Output("engine line\n");
    DebugConsole->Output("startup step\n");
    OutputConsole->Output("game line 3\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "engine line\nstartup step\ngame line 3\n");
    EXPECT_EQ(ReadFile(debugPath), "engine line\nstartup step\n");
    EXPECT_EQ(ReadFile(outputPath), "game line 1\ngame line 2\ngame line 3\n");
}

TEST_F(ConsoleTest, NullFormatWritesNothing)
{
    testing::internal::CaptureStdout();
    MainConsole->Output(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ErrStreamConsoleTest, CollectsEveryPieceAcrossGrowth)
{
    TErrStreamConsole stream;
    std::string expected;
    const std::string piece(1000, 'p');
    for (int i = 0; i < 300; ++i) {  // three times the first capacity
        // 300 pieces of about 1005 characters each force the buffer to grow several times, and the
        // final text must hold every piece in order.
        stream.Output("%d:%s\n", i, piece.c_str());
        expected += std::to_string(i) + ":" + piece + "\n";
    }
    EXPECT_EQ(std::string(stream.Text()), expected);
    // After growth the capacity still leaves room beyond the text and its terminator.
    EXPECT_GT(stream.capacity, stream.length + 1);
}

TEST(ErrStreamConsoleTest, FormattedPieceIsCutAt16383)
{
    TErrStreamConsole stream;
    const std::string big(200000, 'b');
    // Output cuts one formatted piece at 16383 characters, while Append takes the whole
    // 200000-character text, giving a length of 216383.
    stream.Output("%s", big.c_str());
    EXPECT_EQ(std::string(stream.Text()), std::string(16383, 'b'));
    stream.Append(big.c_str());
    EXPECT_EQ(static_cast<size_t>(stream.length), 16383 + big.size());
}

}  // namespace
