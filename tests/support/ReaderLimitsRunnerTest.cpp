// Readers that refuse their input, in the real runner: writer-made games
// whose room creation code (byte code) opens an ini file too large to read
// and writes to it, and inflates streams whole, cut short and not zlib at
// all. A refused ini file stays as it was; inflated output that spans many
// pieces comes back byte for byte.
#include <gmock/gmock.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "tools/datafile/DataFileWriter.h"

namespace reader_limits_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;

std::string Drop(const std::string& name, const std::vector<std::string>& args) { return Call(name, args) + "popz.v\n"; }
std::string SetGlobal(const std::string& name, const std::string& value) { return value + "pop.v.v global." + name + "\n"; }
std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }

// A game folder and a save area of its own ("data/game", the writer's
// game name) under a temporary folder.
class ReaderLimitsRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/reader-limits-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/game");
        std::filesystem::create_directories(SaveArea());
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string SaveArea() const { return root_ + "/data/game/"; }

    // Runs the game whose first room's creation code is `code`; what the
    // runner printed.
    std::string Run(const std::string& code)
    {
        AsmGame game;
        game.AddRoom(code);
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(game.Assemble());
        const std::string file = root_ + "/game/data.win";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string runner(self, size_t(length > 0 ? length : 0));
        runner = runner.substr(0, runner.find_last_of('/')) + "/runner";
        const std::string command = "XDG_DATA_HOME='" + root_ + "/data' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                    "ASAN_OPTIONS=detect_leaks=0 '" + runner + "' -game '" + file +
                                    "' -headless -noerrors 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        pclose(pipe);
        return output;
    }

    std::string Read(const std::string& path) const
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    std::string root_;
};

TEST_F(ReaderLimitsRunner, AnIniFileTooLargeToReadIsNeverWrittenOver)
{
    const std::string text = "[s]\r\nk=\"v\"\r\n";
    constexpr uintmax_t kOverTheLimit = (uintmax_t(64) << 20) + 1;
    std::ofstream(SaveArea() + "big.ini", std::ios::binary) << text;
    std::filesystem::resize_file(SaveArea() + "big.ini", kOverTheLimit);
    std::ofstream(SaveArea() + "small.ini", std::ios::binary) << text;
    std::string code;
    for (const char* name : {"big.ini", "small.ini"}) {
        code += Drop("ini_open", {Str(name)}) + Print(Call("ini_read_string", {Str("s"), Str("k"), Str("none")})) +
                Drop("ini_write_string", {Str("s"), Str("k"), Str("w")}) + Drop("ini_close", {});
    }
    const std::string output = Run(code);
    EXPECT_THAT(output, ::testing::ContainsRegex("ini file big.ini is larger than 64 MB.*\nnone\n.*not written\nv\n"));
    ASSERT_EQ(std::filesystem::file_size(SaveArea() + "big.ini"), kOverTheLimit);
    EXPECT_EQ(Read(SaveArea() + "big.ini").substr(0, text.size()), text);
    EXPECT_EQ(Read(SaveArea() + "small.ini"), "[s]\r\nk=\"w\"\r\n");
}

TEST_F(ReaderLimitsRunner, InflatedStreamsComeBackWholeAndBadOnesGiveMinusOne)
{
    // 40 MB of zeros with marks near the start, across the pieces and at
    // the end; compressed, inflated, and the digests and sizes printed.
    constexpr double kSize = 40 << 20;
    std::string code = SetGlobal("b", Call("buffer_create", {Num(kSize), Num(0), Num(1)}));
    for (double at : {0.0, 70000.0, 1048577.0, 9000000.0, kSize - 1})
        code += Drop("buffer_poke", {Global("b"), Num(at), Num(1), Num(int(at) % 251 + 1)});
    code += SetGlobal("z", Call("buffer_compress", {Global("b"), Num(0), Num(kSize)}));
    code += SetGlobal("i", Call("buffer_decompress", {Global("z")}));
    code += Print(Call("buffer_get_size", {Global("i")}));
    code += Print(Call("buffer_md5", {Global("b"), Num(0), Num(kSize)}));
    code += Print(Call("buffer_md5", {Global("i"), Num(0), Num(kSize)}));
    // The stream cut to half its length, and bytes that are no stream.
    const std::string half = Call("buffer_get_size", {Global("z")}) + "push.i 2\nconv.i.v\ndiv.v.v\n";
    code += SetGlobal("h", Call("buffer_create", {half, Num(0), Num(1)}));
    code += Drop("buffer_copy", {Global("z"), Num(0), half, Global("h"), Num(0)});
    code += Print(Call("buffer_decompress", {Global("h")}));
    code += SetGlobal("n", Call("buffer_create", {Num(64), Num(0), Num(1)}));
    code += Drop("buffer_fill", {Global("n"), Num(0), Num(1), Num(7), Num(64)});
    code += Print(Call("buffer_decompress", {Global("n")}));
    const std::string output = Run(code);
    const size_t start = output.find("41943040\n");
    ASSERT_NE(start, std::string::npos) << output;
    // The answers, without the failures' reports between them.
    std::istringstream printed(output.substr(start));
    std::vector<std::string> answers;
    for (std::string line; std::getline(printed, line) && answers.size() < 5;)
        if (line.rfind("inflate failed", 0) != 0)
            answers.push_back(line);
    answers.resize(5);
    const std::string &size = answers[0], &original = answers[1], &inflated = answers[2], &cut = answers[3],
                      &junk = answers[4];
    EXPECT_EQ(size, "41943040") << output;
    EXPECT_EQ(original.size(), 32u) << output;
    EXPECT_EQ(inflated, original) << output;
    EXPECT_EQ(cut, "-1") << output;
    EXPECT_EQ(junk, "-1") << output;
    EXPECT_THAT(output, HasSubstr("inflate failed with error:")) << output;
}

}  // namespace reader_limits_runner
