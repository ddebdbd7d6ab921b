// The runner program as a user starts it: no game named, so it runs the
// data.win the build put beside it. The test's video driver draws off
// screen; "-headless" is not given, since it ends the process after the
// first room's creation code.
#include <gtest/gtest.h>

#include <string>

#include "tests/run/RunnerProcess.h"

namespace {

class DefaultGameRunTest : public runner_process::RunnerProcessTest {};

TEST_F(DefaultGameRunTest, WithoutAGameTheBuiltGameRunsThreeHundredFramesWithoutAnError)
{
    const std::string shot = (folder_ / "last.png").string();
    const runner_process::RunResult run = Run({"--frames", "300", "--screenshot", shot});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The last frame was drawn: the run reached its end rather than stopping early.
    EXPECT_TRUE(std::filesystem::exists(shot)) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Failed to"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("usage: runner"), std::string::npos) << run.output;
}

}  // namespace
