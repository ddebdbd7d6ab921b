// The built game played back twice from one recorded session with fixed
// steps: the same input and the same clock give byte-identical frames.
// As DefaultGameRunTest, no "-headless": the test's video driver draws off
// screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/run/RunnerProcess.h"
#include "tools/inputscript/InputScript.h"

namespace {

// Fixture adding nothing to the runner-process base, which supplies the test folder and the Run
// call used below.
class ReplayRunTest : public runner_process::RunnerProcessTest {};

// Whole file as raw bytes; an unreadable or missing file yields an empty vector, which the test
// treats as a failed screenshot.
std::vector<char> Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(ReplayRunTest, TwoFixedStepPlaybacksOfTheGameDrawTheSameLastFrame)
{
    const std::string recording = (folder_ / "session.rec").string();
    std::string error;
    // All input ends by frame 90, so the last thirty of the 120 frames run on state alone.
    ASSERT_TRUE(inputscript::InputScript_WriteFile("frames 10-40: right held\n"
                                                   "frame 30: space pressed\n"
                                                   "frame 50: enter pressed\n"
                                                   "frame 60: pointer at 100,100 pressed\n"
                                                   "frames 70-90: left held\n"
                                                   "length 120\n",
                                                   recording, &error))
        << error;
    std::vector<char> shots[2];
    for (int run = 0; run < 2; ++run) {
        // A distinct file per run, so a second run that writes nothing cannot leave the first
        // run's picture to be read back.
        const std::string shot = (folder_ / ("last" + std::to_string(run) + ".png")).string();
        const runner_process::RunResult result =
            Run({"-playback", recording, "--fixed-step", "--frames", "120", "--screenshot", shot});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        shots[run] = Bytes(shot);
        ASSERT_FALSE(shots[run].empty()) << result.output;
    }
    // Compares the encoded PNG files byte for byte, not decoded pixels.
    EXPECT_TRUE(shots[0] == shots[1]) << "the two playbacks drew different frames";
}

}  // namespace
