// Full screen asked for on an X server with no window manager: nothing
// there resizes the window, so it stays as it was, and the game must see
// the window it has, not the screen-sized one SDL records for the request
// (a picture laid out for that showed only its top-left corner, shifted).
// Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/run/RunnerProcess.h"
#include "tests/run/XvfbSession.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

namespace fs = std::filesystem;

// Creation asks for full screen; every step prints "size=WxH" of
// window_get_width and window_get_height.
datafile::DataFileDesc FullscreenGame()
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    const std::string create = "push.i 1\nconv.i.v\ncall.i window_set_fullscreen 1\npopz.v\n";
    const std::string step =
        "push.s \"size=\"\nconv.s.v\ncall.i window_get_width 0\ncall.i string 1\nadd.v.v\n"
        "push.s \"x\"\nconv.s.v\nadd.v.v\ncall.i window_get_height 0\ncall.i string 1\nadd.v.v\n"
        "call.i show_debug_message 1\npopz.v\n";
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Create_0"});
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Step_0"});
    desc.objects[0]->events = {{0, 0, 0}, {3, 0, 1}};
    datafile::Asm_AssembleAll(desc, {{0, create, "create"}, {1, step, "step"}}, [](const std::string&) { return -1; });
    return desc;
}

std::string LastSize(const std::string& output)
{
    std::string last;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 5, "size=") == 0)
            last = line;
    return last;
}

class XvfbFullscreenTest : public xvfb_session::XvfbTest {};

TEST_F(XvfbFullscreenTest, WithNoWindowManagerTheGameSeesTheWindowItHas)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(FullscreenGame()));
    const runner_process::RunResult result = Run({"-game", game.string(), "--frames", "90"}, X());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The test's server is 320 x 240; the window was made 64 x 48.
    EXPECT_EQ(LastSize(result.output),
              "size=" + std::to_string(runner_process::kWidth) + "x" + std::to_string(runner_process::kHeight))
        << result.output;
}

}  // namespace
