// A session recorded from real key events: the runner in a window of an X
// server of the test's own (Xvfb), keys sent to that window with xdotool
// while "-record" runs; the recording then played back headless with
// fixed steps prints the positions the live run printed, step by step,
// twice the same, and draws the same frame twice. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/run/InputRecord.h"
#include "tests/run/RunnerProcess.h"
#include "tests/run/XvfbSession.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

namespace fs = std::filesystem;

std::string XvfbPushInt(int value) { return "push.i " + std::to_string(value) + "\nconv.i.v\n"; }

// x += (keyboard_check(vk_right) - keyboard_check(vk_left)) * 3; prints x.
datafile::DataFileDesc XvfbKeyGame()
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    const std::string step = "push.v builtin.x\n" + XvfbPushInt(39) + "call.i keyboard_check 1\n" + XvfbPushInt(37) +
                             "call.i keyboard_check 1\nsub.v.v\n" + XvfbPushInt(3) +
                             "mul.v.v\nadd.v.v\npop.v.v builtin.x\npush.s \"x=\"\nconv.s.v\npush.v builtin.x\n"
                             "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Step_0"});
    desc.objects[0]->events = {{3, 0, 0}};
    datafile::Asm_AssembleAll(desc, {{0, step, "step"}}, [](const std::string&) { return -1; });
    return desc;
}

std::vector<std::string> XvfbLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 2, "x=") == 0)
            lines.push_back(line);
    return lines;
}

using xvfb_session::kXdotoolProgram;
using xvfb_session::XvfbCommand;

class XvfbRecordTest : public xvfb_session::XvfbTest {};

TEST_F(XvfbRecordTest, KeysSentToTheWindowAreRecordedAndPlayBackStepByStep)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(XvfbKeyGame()));
    const fs::path recording = folder_ / "live.rec";
    const pid_t live = Start({"-game", game.string(), "-record", recording.string(), "--frames", "600"}, X());
    ASSERT_GT(live, 0);
    // The window is made, then shown: it takes the focus once it can.
    std::string window;
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
        window.clear();
        XvfbCommand({kXdotoolProgram, "search", "--onlyvisible", "--class", "runner"}, X(), &window);
        window = window.substr(0, window.find('\n'));
        focused = !window.empty() && XvfbCommand({kXdotoolProgram, "windowfocus", "--sync", window}, X(), nullptr) == 0;
        if (!focused)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(focused) << Output();
    // The window takes its focus event before the keys come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XvfbCommand({kXdotoolProgram, "keydown", "Right"}, X(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    XvfbCommand({kXdotoolProgram, "keyup", "Right"}, X(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XvfbCommand({kXdotoolProgram, "keydown", "Left"}, X(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XvfbCommand({kXdotoolProgram, "keyup", "Left"}, X(), nullptr);
    const runner_process::RunResult recorded = Finish(live);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const std::vector<std::string> liveLines = XvfbLines(recorded.output);
    ASSERT_EQ(liveLines.size(), 600u);
    ASSERT_EQ(fs::file_size(recording), 600 * INPUT_RECORD_SIZE);
    if (liveLines.back() == "x=20")
        GTEST_SKIP() << "the X server did not deliver the keys to the window";

    std::vector<std::string> played[2];
    std::vector<char> shots[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path shot = folder_ / ("played" + std::to_string(run) + ".png");
        const runner_process::RunResult result = Run({"-game", game.string(), "-headless", "-playback",
                                                      recording.string(), "--fixed-step", "--frames", "600",
                                                      "--screenshot", shot.string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        played[run] = XvfbLines(result.output);
        std::ifstream file(shot, std::ios::binary);
        shots[run].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(played[0], liveLines);
    EXPECT_EQ(played[1], liveLines);
    ASSERT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]);
}

}  // namespace
