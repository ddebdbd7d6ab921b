// Runs that cannot go as asked, through the runner program as a child
// process: each ends with a message and exit code 1 (or, for a signal, a
// clean shut-down), never with a crash, a hang, a leak or a success.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using runner_process::RunResult;
using runner_process::SpriteRoomGame;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr uint64_t kTwoGigabytes = 2ull << 30;
// Far below the size of any of the large files: their bytes were not read.
constexpr long kSmallResidentKb = 1024 * 1024;

void PutU32(Bytes& bytes, size_t at, uint32_t value) { memcpy(bytes.data() + at, &value, 4); }

// Appends a chunk and grows the container's size field to hold it.
void AppendChunk(Bytes& bytes, const char* tag, const Bytes& payload)
{
    bytes.insert(bytes.end(), tag, tag + 4);
    const uint32_t size = uint32_t(payload.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    PutU32(bytes, 4, uint32_t(bytes.size() - 8));
}

class RefusedRunTest : public runner_process::RunnerProcessTest {
protected:
    fs::path Game(datafile::DataFileDesc desc = SpriteRoomGame())
    {
        return WriteGame(datafile::DataFile_Build(desc));
    }

    // A file of `length` bytes that begins with `head`; the rest is a hole
    // that reads as zeros and takes no disk space.
    fs::path SparseFile(const char* name, const Bytes& head, uint64_t length)
    {
        const fs::path path = WriteGame(head, name);
        fs::resize_file(path, length);
        return path;
    }
};

struct WindowCase {
    const char* what;
    uint32_t width, height;
    const char* message;
};

const WindowCase kWindowCases[] = {
    {"zero width", 0, 48, "the window width (+60) is 0; a window side is 1 to 16384 pixels"},
    {"negative width", 0xFFFFFFFFu, 48, "the window width (+60) is -1"},
    {"width one above the largest", 16385, 48, "the window width (+60) is 16385"},
    {"height past what the driver takes", 64, 33554432, "the window height (+64) is 33554432"},
    {"largest int height", 64, 2147483647, "the window height (+64) is 2147483647"},
};

TEST_F(RefusedRunTest, AWindowSizeOutsideOneTo16384IsRefusedNamingTheHeaderField)
{
    for (const WindowCase& c : kWindowCases) {
        datafile::DataFileDesc desc = SpriteRoomGame();
        desc.header.windowWidth = c.width;
        desc.header.windowHeight = c.height;
        const RunResult run = Run({"-game", Game(desc).string(), "--frames", "1"});
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(std::string("chunk GEN8: ") + c.message)) << c.what;
        EXPECT_THAT(run.output, Not(HasSubstr("OpenGL: Using"))) << c.what << ": the device was started";
    }
}

TEST_F(RefusedRunTest, AHeaderBeforeVersion8HasNoWindowSizeAndIsRefused)
{
    Bytes bytes = datafile::DataFile_Build(SpriteRoomGame());
    bytes[8 + 8 + 1] = 7;  // the header payload's byte-code version
    const RunResult run = Run({"-game", WriteGame(bytes).string(), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("chunk GEN8: a version 7 header holds no window size"));
}

TEST_F(RefusedRunTest, AStartUpStepThatFailsAfterTheLoadEndsWithItsMessageAndCodeOne)
{
    const struct {
        const char* what;
        std::string environment;
        const char* message;
    } cases[] = {
        {"no video driver", "SDL_VIDEODRIVER=no-such-driver", "Start-up failed: the game window could not be created"},
        {"a GL driver below 3.3", "MESA_GL_VERSION_OVERRIDE=2.1",
         "Start-up failed: the graphics device could not be started"},
    };
    const fs::path game = Game();
    for (const auto& c : cases) {
        const RunResult run = Run({"-game", game.string(), "--frames", "1"}, {c.environment});
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
    }
}

// With leak detection on in the child, a load that fails after rooms and
// texture pages were made still ends with exit code 1: the shut-down
// released them.
TEST_F(RefusedRunTest, ALoadThatFailsLateReleasesWhatItBuilt)
{
    const struct {
        const char* what;
        const char* tag;
        Bytes payload;
        const char* message;
    } cases[] = {
        {"a damaged room chunk after every other", "ROOM", {0xFF, 0xFF, 0xFF, 0x0F},
         "The game file is damaged: chunk ROOM: "},
        {"an unknown chunk after every other", "ZZZZ", {0, 0, 0, 0}, "unknown Chunk ZZZZ"},
    };
    for (const auto& c : cases) {
        Bytes bytes = datafile::DataFile_Build(SpriteRoomGame());
        AppendChunk(bytes, c.tag, c.payload);
        const RunResult run = Run({"-game", WriteGame(bytes).string(), "--frames", "1"});
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
        EXPECT_THAT(run.output, Not(HasSubstr("LeakSanitizer"))) << c.what;
    }
}

// A file without byte code runs as compiled code: a script whose entry
// names no routine of this program cannot run, and the start-up says so,
// naming the entry that the program's table does not hold.
TEST_F(RefusedRunTest, AScriptNoRoutineOfTheProgramBindsEndsTheStartUp)
{
    datafile::DataFileDesc desc = SpriteRoomGame();
    desc.code = {{.name = "kwl_Script_not_in_this_program"}};
    desc.scripts = {datafile::ScriptDesc{.name = "not_in_this_program", .codeIndex = 0}};
    const RunResult run = Run({"-game", Game(desc).string(), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("chunk CODE: Code entry 0 is \"kwl_Script_not_in_this_program\" in the data file"));
    EXPECT_THAT(run.output, Not(HasSubstr("LeakSanitizer")));
}

TEST_F(RefusedRunTest, LargeFilesAreRefusedFromTheirSizeWordsWithoutBeingRead)
{
    const Bytes game = datafile::DataFile_Build(SpriteRoomGame());
    const struct {
        const char* what;
        Bytes head;
        const char* message;
    } cases[] = {
        {"a game followed by 2 GB of zeros", game, "chunk FORM: its size field"},
        {"2 GB of zeros", {}, "chunk FORM: its size field 0 does not match the file length 2147483648"},
    };
    for (const auto& c : cases) {
        const fs::path path = SparseFile("large.win", c.head, kTwoGigabytes);
        const RunResult run = Run({"-game", path.string(), "--frames", "1"});
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
        EXPECT_LT(run.peakResidentKb, kSmallResidentKb) << c.what;
        fs::remove(path);
    }
}

TEST_F(RefusedRunTest, ADebugFileAboveItsCapIsLeftUnreadAndTheGameRuns)
{
    const fs::path game = Game();
    Bytes head = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    PutU32(head, 4, uint32_t(kTwoGigabytes - 8));
    SparseFile("game.vxdebug", head, kTwoGigabytes);
    const RunResult run = Run({"-game", game.string(), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("game.vxdebug is not used: the file is 2147483648 bytes long"));
    EXPECT_LT(run.peakResidentKb, kSmallResidentKb);
}

TEST_F(RefusedRunTest, AFrameCountThatCannotBeHonouredEndsTheRunBeforeTheWindowOpens)
{
    const std::string game = Game().string();
    const std::vector<std::vector<std::string>> commandLines = {
        {"--frames", "-1"}, {"--frames", "abc"}, {"--frames", ""}, {"--frames", "2147483648"}, {"--frames"},
    };
    for (const std::vector<std::string>& tail : commandLines) {
        std::vector<std::string> arguments{"-game", game};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        const RunResult run = Run(arguments);
        const std::string shown = tail.size() > 1 ? tail[1] : "(missing)";
        EXPECT_EQ(run.exitCode, 1) << shown << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr("--frames: \"")) << shown;
        EXPECT_THAT(run.output, Not(HasSubstr("OpenGL"))) << shown << ": the window was opened";
    }
    const RunResult largest = Run({"-game", game, "--frames", "2147483647", "--frames", "1"});
    EXPECT_EQ(largest.exitCode, 0) << largest.output;
}

TEST_F(RefusedRunTest, AScreenshotThatCannotBeWrittenEndsWithCodeOne)
{
    const RunResult run = Run({"-game", Game().string(), "--frames", "1", "--screenshot", "/dev/full"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Screenshot: /dev/full could not be written"));
}

// A margin of minus eleven digits once made the first frame's wait endless;
// it is clamped to 0 like the ini value, and a termination signal in any
// wait ends the run through the normal shut-down.
TEST_F(RefusedRunTest, ASignalEndsARunWithAHugeNegativeSleepMarginCleanly)
{
    const std::string game = Game().string();
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = Start({"-game", game, "-sleepmargin", "-99999999999"});
        ASSERT_GT(child, 0);
        // Frames are running once the device is up and a little time passed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Output().find("OpenGL: Using") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(child, signal);
        // The shut-down and its leak check take many seconds on a loaded
        // machine: only the usual bound for a hang applies.
        const RunResult run = Finish(child);
        EXPECT_EQ(run.exitCode, 0) << strsignal(signal) << "\n" << run.output;
    }
}

}  // namespace
