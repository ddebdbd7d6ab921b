#pragma once
// The runner started on the debugger test game with `--debugger-port 0`,
// and a peer attached to it the way the debugger attaches.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "debugger/DebugGame.h"
#include "debugger/DebugPeer.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileWriter.h"

namespace debug_game {

// The x and y of instance 100001 (command 7).
inline std::pair<float, float> InstancePosition(debug_peer::Peer& peer)
{
    std::vector<uint8_t> request;
    debug_peer::PutU32(request, 1);
    debug_peer::PutU32(request, 100001);
    const std::vector<uint8_t> reply = peer.Request(7, request);
    debug_peer::Cursor c(reply);
    c.Skip(12 + 4 + 4 + 4 + 8);
    const float x = c.F32();
    return {x, c.F32()};
}

class DebuggerRunTest : public runner_process::RunnerProcessTest {
protected:
    // Starts the runner on the game (`Game` in that data format) with its
    // debug server; the port and the token are read back from the output
    // and the save area.
    pid_t StartDebugged(int32_t objectModel, const std::vector<std::string>& more = {})
    {
        return StartDebugged(Game(objectModel), more);
    }

    // The same on another game, with the same debug file beside it.
    pid_t StartDebugged(const datafile::DataFileDesc& desc, const std::vector<std::string>& more = {})
    {
        const std::filesystem::path game = WriteGame(datafile::DataFile_Build(desc));
        WriteGame(DebugFile(), "game.vxdebug");
        std::vector<std::string> arguments{"-game", game.string(), "--frames", "3000", "--debugger-port", "0"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const pid_t child = Start(arguments, {"XDG_DATA_HOME=" + (folder_ / "data").string()});
        const std::string line = "Debugger listening on 127.0.0.1:";
        for (int i = 0; i < 3000 && port_ < 0; ++i) {
            const std::string text = Output();
            const size_t at = text.find(line);
            if (at != std::string::npos)
                port_ = std::atoi(text.c_str() + at + line.size());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "data"))
            if (entry.path().filename() == "debugger-token") {
                tokenFile_ = entry.path();
                std::ifstream file(entry.path());
                std::getline(file, token_);
            }
        return child;
    }

    // Waits until the output holds `text` (up to 30 s).
    bool WaitForOutput(const std::string& text)
    {
        for (int i = 0; i < 1500; ++i) {
            if (Output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Connects, passes the handshake and hands over the token.
    bool Attach(debug_peer::Peer& peer)
    {
        if (!peer.Connect(port_) || !peer.Handshake())
            return false;
        peer.SendToken(token_);
        return WaitForOutput("Debugger connected\n");
    }

    int port_ = -1;
    std::string token_;
    std::filesystem::path tokenFile_;
};

}  // namespace debug_game
