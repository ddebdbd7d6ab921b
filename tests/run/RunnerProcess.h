#pragma once
// The runner program run as a child process, the way a user runs it: from
// a folder of the test's own, headless, with the sanitizer settings of the
// test run (leak check and suppressions included), its standard output
// and error collected in one file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/datafile/DataFileDesc.h"

extern char** environ;

namespace runner_process {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kLayerColour = 0xFF00FF00;  // opaque green, as the layer stores it

// A 16 x 8 red sprite, an object drawn with it, and one room: a green
// colour layer under an instance layer holding one instance at (20, 12).
inline datafile::DataFileDesc SpriteRoomGame()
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
    int exitCode = -1;  // 128 + the signal when a signal ended it
    std::string output;
    long peakResidentKb = 0;
};

class RunnerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = fs::read_symlink("/proc/self/exe").parent_path() / "runner";
        if (!fs::exists(runner_))
            GTEST_SKIP() << "the runner is not built beside the test program";
        char folder[] = "/tmp/runner-process-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }

    void TearDown() override
    {
        if (!folder_.empty())
            fs::remove_all(folder_);
    }

    fs::path WriteGame(const std::vector<uint8_t>& bytes, const char* name = "game.win")
    {
        const fs::path path = folder_ / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    fs::path WriteText(const char* name, const std::string& text)
    {
        return WriteGame(std::vector<uint8_t>(text.begin(), text.end()), name);
    }

    // Starts the runner with the arguments; `environment` entries
    // ("NAME=value") replace the test run's values of those names.
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> words{runner_.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        std::vector<std::string> inherited{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e != nullptr; ++e)
            inherited.push_back(*e);
        for (const std::string& variable : inherited) {
            const std::string name = variable.substr(0, variable.find('=') + 1);
            bool given = false;
            for (const std::string& v : variables)
                given = given || v.compare(0, name.size(), name) == 0;
            if (!given)
                variables.push_back(variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        const fs::path log = folder_ / "output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        // As from a terminal: the signals at their default actions and none
        // blocked. A test program started in the background by a script
        // inherits SIGINT and SIGQUIT ignored, which the child would keep
        // (and the window system then leaves them so).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t child = -1;
        const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << strerror(spawned);
        return spawned == 0 ? child : -1;
    }

    // Waits for the child; one that has not ended after `limit` is killed
    // and the test fails.
    RunResult Finish(pid_t child, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        RunResult result;
        if (child <= 0)
            return result;
        int status = 0;
        rusage usage{};
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t ended = 0;
        while ((ended = wait4(child, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            ADD_FAILURE() << "the runner did not end within " << limit.count() << " s";
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.output = Output();
        result.peakResidentKb = usage.ru_maxrss;
        return result;
    }

    RunResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        return Finish(Start(arguments, environment));
    }

    // What the child printed so far.
    std::string Output() const
    {
        std::ifstream text(folder_ / "output.txt");
        return std::string(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    }

    fs::path runner_;
    fs::path folder_;
};

}  // namespace runner_process
