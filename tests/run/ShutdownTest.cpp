// The end of a run, with the real runner on writer-made games whose code is
// byte code. However a run ends (a headless run stopped right after its
// room's creation code, a run of a few frames, game_end, a fatal error),
// what the game made and never freed (a font from a file, a buffer) goes in
// one order with no sanitizer report: the runner runs as a child with the
// test run's leak check. A launched game whose end code raises an error
// ends once instead of running its end code again from the error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/startup/Entry.h"
#include "tests/common/AsmGame.h"
#include "tests/run/InputTestSupport.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace shutdown_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kPrint = "call.i show_debug_message 1\npopz.v\n";

std::string PushInt(int value) { return "push.i " + std::to_string(value) + "\nconv.i.v\n"; }
std::string PushText(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }
std::string Print(const std::string& text) { return PushText(text) + kPrint; }

// font_add("DejaVuSans.ttf", 12, false, false, 32, 127) from the game's
// folder and buffer_create(64, buffer_fixed, 1), neither freed by the game.
std::string MakeFontAndBuffer()
{
    return PushInt(127) + PushInt(32) + PushInt(0) + PushInt(0) + PushInt(12) + PushText("DejaVuSans.ttf") +
           "call.i font_add 6\ncall.i font_exists 1\n" + kPrint + PushInt(1) + PushInt(0) + PushInt(64) +
           "call.i buffer_create 3\npopz.v\n" + Print("made");
}

// array_get("x", 1): a fatal error.
std::string RaiseError() { return PushInt(1) + PushText("x") + "call.i array_get 2\npopz.v\n"; }

// One room whose creation code is `roomCode`; its start event prints
// "room start". `endCode`, when given, is the game's end code.
datafile::DataFileDesc Game(const std::string& roomCode, const std::string& endCode = "")
{
    AsmGame game;
    datafile::ObjectDesc a;
    a.name = "o_a";
    a.events = {{7, 4, game.AddCode("kwl_Object_o_a_Other_4", Print("room start"))}};
    game.desc.objects.push_back(a);
    datafile::RoomDesc& room = game.AddRoom(roomCode);
    room.instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}};
    room.layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    if (!endCode.empty())
        game.desc.gameEndScripts = {game.AddCode("kwl_Script_on_end", endCode)};
    game.desc.header.lastInstanceId = 100001;
    return game.Assemble();
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ShutdownTest : public runner_process::RunnerProcessTest {};

TEST_F(ShutdownTest, EveryEndOfARunFreesTheGamesFontAndBufferWithoutASanitizerReport)
{
    ASSERT_TRUE(fs::exists(kFontFile));
    fs::copy_file(kFontFile, folder_ / "DejaVuSans.ttf");
    const struct {
        const char* what;
        std::string roomCode;
        std::vector<std::string> options;
        int exitCode;
    } cases[] = {
        {"headless: the run stops after the creation code", MakeFontAndBuffer(), {"-headless"}, 0},
        {"three frames", MakeFontAndBuffer(), {"--frames", "3"}, 0},
        {"game_end in the creation code", MakeFontAndBuffer() + "call.i game_end 0\npopz.v\n", {}, 0},
        {"a fatal error in the creation code", MakeFontAndBuffer() + RaiseError(), {"-headless"}, 1},
    };
    for (const auto& c : cases) {
        const fs::path game = WriteGame(datafile::DataFile_Build(Game(c.roomCode)));
        std::vector<std::string> arguments{"-game", game.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const runner_process::RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr("1\nmade\n")) << c.what;  // the font opened, the buffer made
        EXPECT_THAT(run.output, Not(HasSubstr("Sanitizer"))) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, Not(HasSubstr("runtime error"))) << c.what << "\n" << run.output;
    }
}

// Nothing after the creation code: no room start, and the exit code is
// the one the creation code set.
TEST_F(ShutdownTest, AHeadlessRunEndsWithTheCreationCodesExitCodeAndNoLaterEvent)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(Game(Print("creation code") + PushInt(3) +
                                                                  "call.i game_end 1\npopz.v\n")));
    const runner_process::RunResult run = Run({"-game", game.string(), "-headless"});
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr("creation code\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("room start")));
    EXPECT_THAT(run.output, Not(HasSubstr("Sanitizer"))) << run.output;
}

// A game launched by another game ends on an error instead of ending the
// process; an error inside its end code must not run the end code again
// (which would raise the error again, without end). Run through the entry
// in this process, as a launched pass runs.
TEST(ShutdownRunTest, ALaunchedGameWhoseEndCodeRaisesAnErrorEndsOnce)
{
    KeepVideoUp();
    char folder[] = "/tmp/runner-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/game.win";
    const std::vector<uint8_t> bytes =
        datafile::DataFile_Build(Game("call.i game_end 0\npopz.v\n", Print("end code") + RaiseError()));
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);

    Run_FirstPass = true;
    Run_LaunchedByGame = true;
    std::string game = path;
    char* argv[] = {const_cast<char*>("runner"), const_cast<char*>("-game"), game.data(), nullptr};
    ::testing::internal::CaptureStdout();
    Runner_Main(3, argv);
    fflush(stdout);
    const std::string output = ::testing::internal::GetCapturedStdout();
    Run_FirstPass = true;
    Run_LaunchedByGame = false;
    fs::remove_all(folder);

    EXPECT_EQ(Count(output, "end code\n"), 1u) << output;
    EXPECT_EQ(Count(output, "is not an array"), 1u) << output;
}

// A fatal end goes through the same take-down as any other: with the
// debugger's server open, its session token is gone after the run however
// the error was raised (a built-in's error, exit code 1; the interpreter's
// own, exit code 255), and nothing after the error ran.
TEST_F(ShutdownTest, AFatalErrorTakesTheRunDownAndRemovesTheDebuggerToken)
{
    const struct {
        const char* what;
        std::string roomCode;
        int exitCode;
    } cases[] = {
        {"a built-in's error", RaiseError(), 1},
        {"the interpreter's error", "push.v global.never_set\npopz.v\n", 255},
    };
    for (const auto& c : cases) {
        const fs::path data = folder_ / "data";
        fs::remove_all(data);
        const fs::path game = WriteGame(datafile::DataFile_Build(Game(Print("before") + c.roomCode + Print("after"))));
        const runner_process::RunResult run =
            Run({"-game", game.string(), "--frames", "5", "--debugger-port", "0"}, {"XDG_DATA_HOME=" + data.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr("Debugger listening on")) << c.what;
        EXPECT_THAT(run.output, HasSubstr("before\n")) << c.what;
        EXPECT_THAT(run.output, Not(HasSubstr("after\n"))) << c.what;
        EXPECT_THAT(run.output, Not(HasSubstr("room start"))) << c.what;
        bool tokenLeft = false;
        if (fs::exists(data))
            for (const auto& entry : fs::recursive_directory_iterator(data))
                tokenLeft = tokenLeft || entry.path().filename() == "debugger-token";
        EXPECT_FALSE(tokenLeft) << c.what;
        EXPECT_THAT(run.output, Not(HasSubstr("Sanitizer"))) << c.what << "\n" << run.output;
    }
}

// vxg_player_run ends the frame's run and starts the named game in the same
// process; when that game ends the runner returns to the first one, which
// now reads vxg_player_restarted as true.
TEST_F(ShutdownTest, AGameLaunchedByAnotherRunsAndTheRunnerReturnsToTheFirst)
{
    const std::string first = "call.i vxg_player_restarted 0\nconv.v.b\nbt back\n" + Print("game a") +
                              PushText("") + PushText("b.win") + "call.i vxg_player_run 2\npopz.v\nb done\nback:\n" +
                              Print("back in game a") + "call.i game_end 0\npopz.v\ndone:\n";
    WriteGame(datafile::DataFile_Build(Game(Print("game b") + "call.i game_end 0\npopz.v\n")), "b.win");
    const fs::path game = WriteGame(datafile::DataFile_Build(Game(first)), "a.win");
    const runner_process::RunResult run = Run({"-game", game.string(), "--frames", "30"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t a = run.output.find("game a\n"), b = run.output.find("game b\n"),
                 back = run.output.find("back in game a\n");
    ASSERT_NE(a, std::string::npos) << run.output;
    ASSERT_NE(b, std::string::npos) << run.output;
    ASSERT_NE(back, std::string::npos) << run.output;
    EXPECT_LT(a, b);
    EXPECT_LT(b, back);
    EXPECT_EQ(Count(run.output, "game b\n"), 1u);
    EXPECT_THAT(run.output, Not(HasSubstr("Sanitizer"))) << run.output;
}

// A launched game saves in the folder the launching game named (inside the
// launching game's save area) and may still write into the launching
// game's own area; back in the first game, its own area is the save area
// again.
TEST_F(ShutdownTest, ALaunchedGameSavesWhereItsLauncherSaidAndTheLauncherGetsItsAreaBack)
{
    // Outside the runner's current and game folder, which a save path
    // would otherwise be redirected from.
    const fs::path data = folder_.string() + "-data";
    const fs::path own = data / "game";
    const std::string saveArea = "push.v builtin.game_save_id\n" + std::string(kPrint);
    auto writeText = [](const std::string& name) {
        return PushText(name) + "call.i file_text_open_write 1\npop.v.v self.t\n" + PushText("written") +
               "push.v self.t\ncall.i file_text_write_string 2\npopz.v\npush.v self.t\n"
               "call.i file_text_close 1\npopz.v\n";
    };
    const std::string launcher = "call.i vxg_player_restarted 0\nconv.v.b\nbt back\n" + PushText("guest") +
                                 PushText("b.win") + "call.i vxg_player_run 2\npopz.v\nb done\nback:\n" + saveArea +
                                 "call.i game_end 0\npopz.v\ndone:\n";
    const std::string launched =
        saveArea + writeText("note.txt") + writeText((own / "from-b.txt").string()) + "call.i game_end 0\npopz.v\n";
    WriteGame(datafile::DataFile_Build(Game(launched)), "b.win");
    const fs::path game = WriteGame(datafile::DataFile_Build(Game(launcher)), "a.win");
    const runner_process::RunResult run =
        Run({"-game", game.string(), "--frames", "30"}, {"XDG_DATA_HOME=" + data.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string guestLine = (own / "guest").string() + "/\n", ownLine = own.string() + "/\n";
    const size_t guest = run.output.find(guestLine);
    ASSERT_NE(guest, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(ownLine, guest), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(own / "guest" / "note.txt")) << run.output;
    EXPECT_FALSE(fs::exists(own / "note.txt"));
    EXPECT_TRUE(fs::exists(own / "from-b.txt")) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("Sanitizer"))) << run.output;
    fs::remove_all(data);
}

}  // namespace shutdown_test
