#pragma once
// An X server of the test's own (Xvfb) for runner processes that need a
// real window, and xdotool to send it keys. Tests skip where either is
// missing or the server does not start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/run/RunnerProcess.h"

extern char** environ;

namespace xvfb_session {

namespace fs = std::filesystem;

constexpr const char* kXvfbProgram = "/usr/bin/Xvfb";
constexpr const char* kXdotoolProgram = "/usr/bin/xdotool";

// Runs a program to its end; its exit status and standard output.
inline int XvfbCommand(const std::vector<std::string>& words, const std::vector<std::string>& environment, std::string* out)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipes[0], buffer, sizeof buffer)) > 0)
        if (out != nullptr) out->append(buffer, size_t(got));
    close(pipes[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XvfbTest : public runner_process::RunnerProcessTest {
protected:
    void SetUp() override
    {
        if (access(kXvfbProgram, X_OK) != 0 || access(kXdotoolProgram, X_OK) != 0)
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        RunnerProcessTest::SetUp();
        if (IsSkipped())
            return;
        // The server picks a free display itself and writes its number to
        // the pipe: two test programs choosing numbers on their own could
        // pick the same one, and one's server would end the other's game.
        int pipe_[2] = {-1, -1};
        ASSERT_EQ(pipe(pipe_), 0);
        std::vector<std::string> words{kXvfbProgram, "-displayfd", "3", "-screen", "0", "320x240x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The read end goes first: it may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&actions, pipe_[0]);
        posix_spawn_file_actions_adddup2(&actions, pipe_[1], 3);
        const int spawned = posix_spawn(&xvfb_, kXvfbProgram, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_[1]);
        std::string number;
        char c = 0;
        while (spawned == 0 && read(pipe_[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe_[0]);
        ASSERT_EQ(spawned, 0);
        if (number.empty())
            GTEST_SKIP() << "Xvfb did not start";
        display_ = ":" + number;
        // The socket comes before the server answers on it.
        bool answering = false;
        for (int i = 0; i < 100 && !answering; ++i) {
            answering = XvfbCommand({kXdotoolProgram, "getdisplaygeometry"}, X(), nullptr) == 0;
            if (!answering)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!answering)
            GTEST_SKIP() << "Xvfb does not answer";
    }
    void TearDown() override
    {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
        RunnerProcessTest::TearDown();
    }

    std::vector<std::string> X() const { return {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11"}; }

    std::string display_;
    pid_t xvfb_ = -1;
};

// Gives the focus to the newest visible window whose name matches
// `pattern` (an xdotool search), waiting for it to appear; its id, or
// empty when none came.
inline std::string XvfbFocus(const std::vector<std::string>& environment, const std::string& pattern)
{
    for (int i = 0; i < 200; ++i) {
        std::string found;
        XvfbCommand({kXdotoolProgram, "search", "--onlyvisible", "--name", pattern}, environment, &found);
        const size_t end = found.find_last_not_of('\n');
        if (end != std::string::npos) {
            const std::string window = found.substr(found.rfind('\n', end) == std::string::npos ? 0 : found.rfind('\n', end) + 1,
                                                    std::string::npos);
            const std::string id = window.substr(0, window.find('\n'));
            if (XvfbCommand({kXdotoolProgram, "windowfocus", "--sync", id}, environment, nullptr) == 0)
                return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

}  // namespace xvfb_session
