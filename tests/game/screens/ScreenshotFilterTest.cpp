// The saved frame is the frame the window shows: the built game run as a
// user runs it (the runner as a child process, the off-screen video
// driver), its --screenshot taken over the intro's smooth backdrop. The
// screen filter lies on the GUI layer, over the window, a quarter black on
// every other line (or pair of lines in full screen): those lines must be
// in the file as they are on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/ScreenshotFile.h"
#include "tests/run/RunnerProcess.h"

namespace {

class ScreenshotFilterTest : public runner_process::RunnerProcessTest {};

TEST_F(ScreenshotFilterTest, TheScreenFiltersLinesAreInTheSavedFrame)
{
    const std::string path = Screenshot_Path("screen_filter_lines");
    const runner_process::RunResult run = Run({"--fixed-step", "--frames", "450", "--screenshot", path});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const ScreenshotPixels shot = Screenshot_Read(path);
    ASSERT_GT(shot.height, 100) << run.output;
    // The brightness of each line over a strip at the left, where the
    // backdrop changes slowly from line to line.
    std::vector<double> line(size_t(shot.height), 0);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 8; x < 24; ++x) {
            const uint8_t* p = shot.Rgba(x, y);
            line[size_t(y)] += p[0] + p[1] + p[2];
        }
    // A line is dark when a line beside it (one or two away) is at least a
    // fifth brighter: the filter takes a quarter off.
    int dark = 0, counted = 0;
    for (int y = shot.height / 8; y < shot.height * 7 / 8; ++y, ++counted) {
        double brightest = 0;
        for (int d = -2; d <= 2; ++d)
            brightest = std::max(brightest, line[size_t(y + d)]);
        dark += line[size_t(y)] > 0 && line[size_t(y)] * 1.2 < brightest;
    }
    EXPECT_GT(dark, counted / 3) << "about every other line is dark: " << dark << " of " << counted;
    EXPECT_LT(dark, counted * 2 / 3) << dark << " of " << counted;
}

}  // namespace
