// Recorded input through the real runner as a child process: a game whose
// byte code moves its instance by the arrow keys and prints its position
// and the mouse's each step, played back from a recording written with the
// input-script tool. With fixed steps two playbacks print the same
// positions and draw byte-identical frames; a playback recorded again
// gives the same records; playback files that are empty, cut short,
// damaged, a folder or a FIFO never stop the run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runner/graphics/Image.h"
#include "runner/run/InputRecord.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/inputscript/InputScript.h"

namespace {

namespace fs = std::filesystem;
using Pixel = std::array<int, 4>;

constexpr const char* kPlayPrint = "call.i show_debug_message 1\npopz.v\n";

std::string PlayPushInt(int value) { return "push.i " + std::to_string(value) + "\nconv.i.v\n"; }

// x += (keyboard_check(plus) - keyboard_check(minus)) * 2
std::string PlayMoveBy(const char* axis, int plus, int minus)
{
    return std::string("push.v builtin.") + axis + "\n" + PlayPushInt(plus) + "call.i keyboard_check 1\n" + PlayPushInt(minus) +
           "call.i keyboard_check 1\nsub.v.v\n" + PlayPushInt(2) + "mul.v.v\nadd.v.v\npop.v.v builtin." + axis + "\n";
}

// string(value) + "," appended to the text on the stack.
std::string PlayAppendField(const std::string& push, bool comma)
{
    std::string code = push + "call.i string 1\nadd.v.v\n";
    if (comma)
        code += "push.s \",\"\nconv.s.v\nadd.v.v\n";
    return code;
}

// The sprite room whose instance steps by the arrow keys and prints
// "x,y,mouse_x,mouse_y" every step.
datafile::DataFileDesc PlayMoverGame()
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    std::vector<datafile::AsmSource> sources;
    auto addCode = [&](const std::string& name, const std::string& text) {
        desc.code.push_back(datafile::CodeDesc{.name = name});
        sources.push_back(datafile::AsmSource{uint32_t(desc.code.size() - 1), text, name});
        return uint32_t(desc.code.size() - 1);
    };
    const std::string step = PlayMoveBy("x", 39, 37) + PlayMoveBy("y", 40, 38) + "push.s \"\"\nconv.s.v\n" +
                             PlayAppendField("push.v builtin.x\n", true) + PlayAppendField("push.v builtin.y\n", true) +
                             PlayAppendField("push.v builtin.mouse_x\n", true) +
                             PlayAppendField("push.v builtin.mouse_y\n", false) + kPlayPrint;
    desc.objects[0]->events = {{3, 0, addCode("kwl_Object_o_red_Step_0", step)}};
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_red" ? 0 : -1; });
    return desc;
}

// The printed lines that are positions ("x,y,mx,my").
std::vector<std::string> PlayPositions(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && std::count(line.begin(), line.end(), ',') == 3 &&
            line.find_first_not_of("-0123456789,") == std::string::npos)
            lines.push_back(line);
    return lines;
}

std::vector<uint8_t> PlayBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Pixel PlayPixelOf(const fs::path& png, int x, int y)
{
    const std::vector<uint8_t> bytes = PlayBytes(png);
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(bytes.data(), uint32_t(bytes.size()), &width, &height, false);
    Pixel p{-1, -1, -1, -1};
    if (pixels != nullptr && x < width && y < height) {
        const uint8_t* at = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
        p = {at[0], at[1], at[2], at[3]};
    }
    Image_FreeDecoded();
    return p;
}

constexpr const char* kPlaySession = "# right for ten steps, down for ten from step 5, one tap left\n"
                                 "frames 0-9: right held\n"
                                 "frames 5-14: down held\n"
                                 "frame 3: pointer at 100,90\n"
                                 "frame 20: left pressed\n"
                                 "length 30\n";

class RecordRunnerTest : public runner_process::RunnerProcessTest {
protected:
    fs::path Session(const char* script = kPlaySession)
    {
        const fs::path file = folder_ / "session.rec";
        std::string error;
        EXPECT_TRUE(inputscript::InputScript_WriteFile(script, file.string(), &error)) << error;
        return file;
    }

    runner_process::RunResult Play(const fs::path& game, const fs::path& recording, int frames,
                                   const std::vector<std::string>& more = {})
    {
        std::vector<std::string> arguments{"-game", game.string(), "-headless", "-playback", recording.string(),
                                           "--fixed-step", "--frames", std::to_string(frames)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments);
    }
};

TEST_F(RecordRunnerTest, TwoFixedStepPlaybacksPrintTheSamePositionsAndDrawTheSameFrame)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(PlayMoverGame()));
    const fs::path recording = Session();
    const fs::path shots[2] = {folder_ / "first.png", folder_ / "second.png"};
    std::vector<std::string> printed[2];
    for (int run = 0; run < 2; ++run) {
        const runner_process::RunResult result = Play(game, recording, 30, {"--screenshot", shots[run].string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        printed[run] = PlayPositions(result.output);
    }
    ASSERT_EQ(printed[0].size(), 30u) << printed[0].size();
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(printed[0][0], "22,12,0,0");
    EXPECT_EQ(printed[0][3], "28,12,100,90") << "the pointer's position comes from the record";
    EXPECT_EQ(printed[0][9], "40,22,100,90");
    EXPECT_EQ(printed[0][20], "38,32,100,90");
    EXPECT_EQ(printed[0][29], "38,32,100,90");
    EXPECT_EQ(PlayBytes(shots[0]), PlayBytes(shots[1]));
    EXPECT_EQ(PlayPixelOf(shots[0], 38, 32), (Pixel{255, 0, 0, 255})) << "the sprite at its last position";
    EXPECT_EQ(PlayPixelOf(shots[0], 20, 12), (Pixel{0, 255, 0, 255})) << "and no longer at its first";
}

TEST_F(RecordRunnerTest, APlaybackRecordedAgainGivesTheSameRecords)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(PlayMoverGame()));
    const fs::path recording = Session();
    const fs::path again = folder_ / "again.rec";
    const runner_process::RunResult result = Play(game, recording, 30, {"-record", again.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<uint8_t> a = PlayBytes(recording), b = PlayBytes(again);
    ASSERT_EQ(a.size(), 30 * INPUT_RECORD_SIZE);
    ASSERT_EQ(b.size(), a.size());
    for (size_t r = 0; r < 30; ++r)
        EXPECT_TRUE(std::equal(a.begin() + ptrdiff_t(r * INPUT_RECORD_SIZE),
                               a.begin() + ptrdiff_t((r + 1) * INPUT_RECORD_SIZE), b.begin() + ptrdiff_t(r * INPUT_RECORD_SIZE)))
            << "record " << r;
}

TEST_F(RecordRunnerTest, PlaybackFilesThatCannotBePlayedWholeNeverStopTheRun)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(PlayMoverGame()));
    const std::vector<uint8_t> whole = PlayBytes(Session());
    std::vector<uint8_t> junk(3 * INPUT_RECORD_SIZE);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = uint8_t(i * 2654435761u >> 13);
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder_ / "folder");
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    const struct {
        const char* what;
        fs::path path;
        bool refused;
    } cases[] = {
        {"empty", write("empty.rec", {}), false},
        {"cut inside its second record", write("cut.rec", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(INPUT_RECORD_SIZE * 3 / 2))), false},
        {"damaged", write("junk.rec", junk), false},
        {"a folder", folder_ / "folder", true},
        {"a FIFO", fifo, true},
    };
    for (const auto& c : cases) {
        const runner_process::RunResult result = Play(game, c.path, 8);
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_EQ(PlayPositions(result.output).size(), 8u) << c.what << "\n" << result.output;
        EXPECT_EQ(result.output.find("playback is off") != std::string::npos, c.refused) << c.what << "\n"
                                                                                          << result.output;
    }
}

}  // namespace
