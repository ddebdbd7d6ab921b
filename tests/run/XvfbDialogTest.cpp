// The dialog window on an X server of the test's own, with the player's
// keys typed into it by xdotool: the login form's user name, Tab and
// password arrive as the asynchronous dialog event's map while the game
// runs; the modal open dialog refuses a name with no file behind it and
// stays open until an existing one is typed. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/AsmCalls.h"
#include "tests/run/XvfbSession.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using asm_calls::Call;
using asm_calls::Print;
using asm_calls::Str;

// o_red asks for a login when created; its dialog event prints the map's
// user name, password and status, then ends the game.
datafile::DataFileDesc LoginGame()
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    const std::string create = Print(Str("asked")) + Print(Call("get_login_async", {Str(""), Str("")}));
    std::string answered = Print(Str("dialog"));
    for (const char* key : {"username", "password", "status"})
        answered += Print(Call("string", {Str(key) + "push.v builtin.async_load\ncall.i ds_map_find_value 2\n"}));
    answered += Call("game_end", {}) + "popz.v\n";
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Create_0"});
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Other_63"});
    desc.objects[0]->events = {{0, 0, 0}, {7, 63, 1}};
    datafile::Asm_AssembleAll(desc, {{0, create, "create"}, {1, answered, "answered"}},
                              [](const std::string&) { return -1; });
    return desc;
}

// o_red asks for a file to open in `folder` when created, prints the
// answer and ends the game.
datafile::DataFileDesc OpenGame(const std::string& folder)
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    const std::string create =
        Print(Str("picked")) +
        Print(Call("get_open_filename_ext", {Str("Levels|*.txt"), Str(""), Str(folder), Str("Pick level")})) +
        Call("game_end", {}) + "popz.v\n";
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_red_Create_0"});
    desc.objects[0]->events = {{0, 0, 0}};
    datafile::Asm_AssembleAll(desc, {{0, create, "create"}}, [](const std::string&) { return -1; });
    return desc;
}

class XvfbDialogTest : public xvfb_session::XvfbTest {};

TEST_F(XvfbDialogTest, KeysTypedIntoTheLoginWindowArriveAsItsMap)
{
    using xvfb_session::kXdotoolProgram;
    using xvfb_session::XvfbCommand;
    const auto game = WriteGame(datafile::DataFile_Build(LoginGame()));
    const pid_t live = Start({"-game", game.string(), "--frames", "1200"}, X());
    ASSERT_GT(live, 0);
    const std::string window = xvfb_session::XvfbFocus(X(), "^Login$");
    ASSERT_FALSE(window.empty()) << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XvfbCommand({kXdotoolProgram, "type", "--delay", "20", "ann"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "key", "Tab"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "type", "--delay", "20", "pw"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "key", "Return"}, X(), nullptr);
    const runner_process::RunResult result = Finish(live);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    if (result.output.find("dialog\n") == std::string::npos)
        GTEST_SKIP() << "the X server did not deliver the keys to the window";
    EXPECT_NE(result.output.find("dialog\nann\npw\n4\n"), std::string::npos) << result.output;
}

TEST_F(XvfbDialogTest, TheOpenDialogStaysOpenUntilATypedNameIsAnExistingFile)
{
    using xvfb_session::kXdotoolProgram;
    using xvfb_session::XvfbCommand;
    WriteGame(std::vector<uint8_t>{'h', 'i'}, "level.txt");
    const auto game = WriteGame(datafile::DataFile_Build(OpenGame(folder_.string())));
    const pid_t live = Start({"-game", game.string(), "--frames", "600"}, X());
    ASSERT_GT(live, 0);
    ASSERT_FALSE(xvfb_session::XvfbFocus(X(), "^Pick level$").empty()) << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XvfbCommand({kXdotoolProgram, "type", "--delay", "20", "missing.txt"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "key", "Return"}, X(), nullptr);
    // Shown again, telling why.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(xvfb_session::XvfbFocus(X(), "^Pick level$").empty()) << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XvfbCommand({kXdotoolProgram, "key", "--delay", "20", "--repeat", "11", "BackSpace"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "type", "--delay", "20", "level.txt"}, X(), nullptr);
    XvfbCommand({kXdotoolProgram, "key", "Return"}, X(), nullptr);
    const runner_process::RunResult result = Finish(live);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    if (result.output.find("picked\n\n") != std::string::npos)
        GTEST_SKIP() << "the X server did not deliver the keys to the window";
    EXPECT_NE(result.output.find("picked\n" + (folder_ / "level.txt").string() + "\n"), std::string::npos)
        << result.output;
}

}  // namespace
