// Sounds added from files in the real runner: a writer-made game (without
// the audio engine, so the legacy sound built-ins answer) adds and replaces
// sounds by name from its room creation code. Only the save area and the
// game's folder are read, as for every file a script names.
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "tools/datafile/DataFileWriter.h"

namespace sound_file_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

TEST(SoundFileRunner, AddAndReplaceReadOnlyTheSaveAreaAndTheGameFolder)
{
    char pattern[] = "/tmp/sound-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string game = root + "/game/", save = root + "/data/game/", outside = root + "/outside/";
    for (const std::string& folder : {game, save, outside})
        std::filesystem::create_directories(folder);
    const std::vector<uint8_t> wave = datafile::DataFile_MakeWave(22050, 1, std::vector<int16_t>(2205, 1000));
    for (const std::string& path : {game + "beside.wav", save + "saved.wav", outside + "outside.wav"})
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));

    // Each answer printed: an index (or -1) from sound_add, 1 or 0 from
    // sound_replace of the first sound added.
    const std::string names[] = {"beside.wav", "saved.wav", save + "saved.wav", game + "beside.wav",
                                 outside + "outside.wav", "../outside/outside.wav", "/etc/hostname"};
    std::string code;
    for (const std::string& name : names)
        code += Print(Call("sound_add", {Str(name), Num(0), Num(0)}));
    for (const std::string& name : {std::string("saved.wav"), outside + "outside.wav"})
        code += Print(Call("sound_replace", {Num(0), Str(name), Num(0), Num(0)}));
    AsmGame asmGame;
    asmGame.AddRoom(code);
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(asmGame.Assemble());
    std::ofstream(game + "data.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string runner(self, size_t(length > 0 ? length : 0));
    runner = runner.substr(0, runner.find_last_of('/')) + "/runner";
    const std::string command = "XDG_DATA_HOME='" + root + "/data' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                "ASAN_OPTIONS=detect_leaks=0 '" + runner + "' -game '" + game +
                                "data.win' -headless -noerrors 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    std::filesystem::remove_all(root);

    std::vector<std::string> answers;
    for (size_t at = 0, end = 0; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (!line.empty() && line.find_first_not_of("-0123456789") == std::string::npos)
            answers.push_back(line);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"0", "1", "2", "3", "-1", "-1", "-1", "1", "0"})) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("outside.wav\" is not in the save area or the game's folder"));
}

}  // namespace sound_file_runner
