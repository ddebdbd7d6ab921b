/*
 * Starts a Python peer script with posix_spawn, sending its standard output to a pipe and its
 * standard error to /dev/null, and reads the port from the first line it prints. ReadLine splits
 * the pipe's bytes into lines and keeps any partial line in m_pending for the next call. It
 * returns an empty string on timeout or end of file. The destructor kills and reaps the child.
 * NetTest_Run and NetTest_SourceDir help with running commands and finding the peer scripts.
 */
#include "net/PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

std::string NetTest_SourceDir()
{
    // When unset, paths resolve against the working directory.
    const char* dir = std::getenv("RUNNER_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::string NetTest_Run(const std::string& command)
{
    std::string out;
    // A failed popen gives the same empty answer as a command that prints nothing.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child. The one exception is the write end that dup2
    // places on descriptor 1, because dup2 does not copy the flag to the new descriptor.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    const std::string path = NetTest_SourceDir() + "/tests/net/peers/" + script;
    // -u makes Python unbuffered, so the port line arrives as soon as it is printed.
    std::vector<std::string> words = {"/usr/bin/python3", "-u", path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the write end, so reads see end of file once the peer exits; if
    // the spawn failed, ReadLine then returns empty at once.
    close(pipeFds[1]);
    m_out = pipeFds[0];
    // atoi of an empty line gives 0, so a peer that failed to start or printed nothing within 10 s
    // leaves port() at 0; a pipe2 failure also leaves it 0.
    m_port = std::atoi(ReadLine(10000).c_str());
}

PeerProcess::~PeerProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaping after SIGKILL leaves no zombie behind.
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        close(m_out);
}

std::string PeerProcess::ReadLine(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines go first, without touching the pipe: pending "41234\nhel" returns "41234"
        // and keeps "hel".
        const size_t newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        if (m_out < 0)
            return {};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{m_out, POLLIN, 0};
        // The remaining time is clamped at 0, so a passed deadline still makes one check that does
        // not wait; a timeout or poll error returns empty and keeps the partial data.
        if (poll(&p, 1, left.count() > 0 ? int(left.count()) : 0) <= 0)
            return {};
        char chunk[4096];
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        // End of file or a read error ends the wait with an empty line.
        if (n <= 0)
            return {};
        m_pending.append(chunk, size_t(n));
    }
}
