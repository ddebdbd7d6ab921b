// The runner program itself, run as a child process the way a user runs
// it: a writer-made game drawn headless and saved as a screenshot, a
// damaged game file refused with exit code 1, and a run without a game
// that prints its usage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/graphics/Image.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Pixel = std::array<int, 4>;

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kLayerColour = 0xFF00FF00;  // opaque green, as the layer stores it

// A 16 x 8 red sprite, an object drawn with it, and one room: a green
// colour layer under an instance layer holding one instance at (20, 12).
datafile::DataFileDesc SpriteRoomGame()
{
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_red";
    sprite.width = 16;
    sprite.height = 8;
    sprite.colour = 0x0000FF;
    desc.sprites = {sprite};
    desc.texturePageSize = 32;
    datafile::ObjectDesc object;
    object.name = "o_red";
    object.sprite = 0;
    desc.objects = {object};
    datafile::RoomDesc room;
    room.name = "r_only";
    room.width = kWidth;
    room.height = kHeight;
    room.instances = {{.x = 20, .y = 12, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc colour;
    colour.name = "Background";
    colour.id = 1;
    colour.kind = 1;
    colour.depth = 100;
    colour.background.colour = kLayerColour;
    datafile::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.kind = 2;
    instances.instances = {100001};
    room.layers = {colour, instances};
    desc.rooms = {room};
    desc.header.roomOrder = {0};
    desc.header.lastInstanceId = 100001;
    return desc;
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = fs::read_symlink("/proc/self/exe").parent_path() / "runner";
        if (!fs::exists(runner_))
            GTEST_SKIP() << "the runner is not built beside the test program";
        char folder[] = "/tmp/runner-integration-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }

    void TearDown() override
    {
        if (!folder_.empty())
            fs::remove_all(folder_);
    }

    fs::path WriteGame(std::vector<uint8_t> bytes, const char* name = "game.win")
    {
        const fs::path path = folder_ / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Runs the runner headless with the arguments, from the test's folder,
    // and collects what it printed.
    RunResult Run(const std::vector<std::string>& arguments)
    {
        const fs::path log = folder_ / "output.txt";
        std::vector<std::string> words{runner_.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // The child keeps the sanitizer settings of the test run, leak
        // check and suppressions included.
        std::vector<std::string> variables{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e != nullptr; ++e)
            if (strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
                variables.push_back(*e);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        pid_t child = -1;
        RunResult result;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << strerror(spawned);
        if (spawned != 0)
            return result;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream text(log);
        result.output.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
        return result;
    }

    fs::path runner_;
    fs::path folder_;
};

// The decoded picture of a PNG file, or no pixels.
struct Picture {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    Pixel At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Picture ReadPicture(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Picture picture;
    const uint8_t* pixels =
        Image_DecodePNG(bytes.data(), uint32_t(bytes.size()), &picture.width, &picture.height, false);
    if (pixels != nullptr)
        picture.pixels.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
    Image_FreeDecoded();
    return picture;
}

TEST_F(IntegrationTest, AGameRunsHeadlessAndItsLastFrameShowsTheRoom)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(SpriteRoomGame()));
    const fs::path shot = folder_ / "frame.png";
    const RunResult run = Run({"-game", game.string(), "--frames", "5", "--screenshot", shot.string(), "-headless"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(fs::exists(shot)) << run.output;

    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, kWidth) << Image_LastError();
    ASSERT_EQ(picture.height, kHeight);
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the sprite's top left corner", 20, 12, {255, 0, 0, 255}},
        {"the sprite's bottom right corner", 35, 19, {255, 0, 0, 255}},
        {"left of the sprite", 19, 15, {0, 255, 0, 255}},
        {"below the sprite", 27, 20, {0, 255, 0, 255}},
        {"the colour layer in a corner", 0, 0, {0, 255, 0, 255}},
        {"the colour layer in the far corner", kWidth - 1, kHeight - 1, {0, 255, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(picture.At(p.x, p.y), p.expected) << p.what;
}

TEST_F(IntegrationTest, ADamagedGameFileEndsTheRunWithCodeOneAndNamesTheChunk)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SpriteRoomGame());
    // The room chunk claims more bytes than the file holds.
    const uint8_t tag[4] = {'R', 'O', 'O', 'M'};
    auto room = std::search(bytes.begin() + 8, bytes.end(), tag, tag + 4);
    ASSERT_NE(room, bytes.end());
    const uint32_t tooLong = uint32_t(bytes.size()) * 2;
    std::memcpy(&*(room + 4), &tooLong, 4);
    const fs::path game = WriteGame(bytes);
    const RunResult run = Run({"-game", game.string(), "--frames", "5", "-headless"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("ROOM"), std::string::npos) << run.output;
}

TEST_F(IntegrationTest, WithoutAGameFileTheRunnerPrintsItsBannerAndUsage)
{
    const RunResult run = Run({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Vexa Games Runner"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("usage: runner"), std::string::npos) << run.output;
}

}  // namespace
