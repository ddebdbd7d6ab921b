// The interpreter's fib(30) with the debugger link off; with a debugger
// connected over loopback that sends nothing (the decoded loop runs, and
// services the link from its branch count once 500,000 microseconds have
// passed); and with that debugger holding one breakpoint in code that never
// runs, which puts byte code in the stepping loop (each instruction decoded
// afresh, steps checked before it): what an idle debugger used to cost.
// Anchor: the same fib(30) as bench/vm/fib.json.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/net/Socket.h"
#include "runner/startup/GameLoad.h"
#include "runner/startup/Startup.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

const char* const kFib =
    "push.v argument.0\nconv.v.i\npush.i.e 2\nset.i.i lt\nbf recurse\npush.v argument.0\nret.v\n"
    "recurse:\npush.v argument.0\nconv.v.i\npush.i.e 1\nsub.i.i\nconv.i.v\ncall.i fib 1\n"
    "push.v argument.0\nconv.v.i\npush.i.e 2\nsub.i.i\nconv.i.v\ncall.i fib 1\nadd.v.v\nret.v\n";

std::vector<uint8_t> g_image;
// The save area of the run (where the session token is written), made
// before the runner's paths are.
char g_saveArea[] = "/tmp/debugger-bench-XXXXXX";

bool LoadFib()
{
    static bool loaded = false;
    if (loaded)
        return true;
    if (mkdtemp(g_saveArea) == nullptr || setenv("XDG_DATA_HOME", g_saveArea, 1) != 0 || !Runner_InitSubsystems())
        return false;
    datafile::DataFileDesc desc;
    desc.header.gameName = "fibbench";
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Script_fib"});
    desc.scripts.push_back(datafile::ScriptDesc{"fib", 0});
    datafile::Asm_AssembleAll(desc, {{0, kFib, "fib"}}, [](const std::string&) { return -1; });
    g_image = datafile::DataFile_Build(desc);
    ScriptPrepareInputs inputs;
    loaded = Wad_PrescanChunks(g_image.data(), uint32_t(g_image.size())) && LoadGameData() && Script_Prepare(inputs);
    return loaded;
}

double Fib30()
{
    RValue argument;
    argument.kind = VALUE_NUMBER;
    argument.val = 30.0;
    RValue result;
    VM_ExecuteCode(Script_GetByIndex(0)->code, nullptr, nullptr, &result, nullptr, 1, &argument, 0, nullptr);
    return result.val;
}

void BM_Fib30LinkOff(benchmark::State& state)
{
    if (!LoadFib()) {
        state.SkipWithError("the game did not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Fib30());
}
BENCHMARK(BM_Fib30LinkOff)->Unit(benchmark::kMillisecond);

// A debugger that connects, hands over the token and then only listens.
class IdlePeer {
public:
    bool Attach(int port, const std::string& token)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            return false;
        std::thread peer([this, token] {
            uint8_t greeting[sizeof NET_GREETING];
            uint8_t confirmation[sizeof NET_CONFIRMATION];
            if (recv(m_socket, greeting, sizeof greeting, MSG_WAITALL) != ssize_t(sizeof greeting))
                return;
            send(m_socket, NET_ANSWER, sizeof NET_ANSWER, MSG_NOSIGNAL);
            if (recv(m_socket, confirmation, sizeof confirmation, MSG_WAITALL) != ssize_t(sizeof confirmation))
                return;
            uint8_t frame[16 + 32];
            Net_WriteU32(frame, 0xBE11C0DE);
            Net_WriteU32(frame + 4, 44);
            Net_WriteU32(frame + 8, sizeof frame);
            Net_WriteU32(frame + 12, 0);
            std::copy(token.begin(), token.end(), frame + 16);
            send(m_socket, frame, sizeof frame, MSG_NOSIGNAL);
        });
        for (int i = 0; i < 500 && !Debug_IsConnected(); ++i) {
            Debug_Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        peer.join();
        return Debug_IsConnected();
    }
    ~IdlePeer()
    {
        if (m_socket >= 0)
            close(m_socket);
    }

private:
    int m_socket = -1;
};

// With `breakpoint`, one breakpoint is set on a word of no code.
void RunWithDebugger(benchmark::State& state, bool breakpoint)
{
    if (!LoadFib() || !Debug_OpenServer(0)) {
        state.SkipWithError("no debug server");
        return;
    }
    std::string token;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g_saveArea))
        if (entry.path().filename() == "debugger-token")
            std::getline(std::ifstream(entry.path()) >> std::ws, token);
    IdlePeer peer;
    if (!peer.Attach(Debug_ServerPort(), token)) {
        state.SkipWithError("the debugger did not connect");
        Debug_CloseServer();
        return;
    }
    static uint32_t unusedWord = 0;
    if (breakpoint)
        Debug_AddBreakpoint(&unusedWord);
    for (auto _ : state)
        benchmark::DoNotOptimize(Fib30());
    Debug_ClearBreakpoints();
    Debug_CloseServer();
}

void BM_Fib30IdleDebugger(benchmark::State& state) { RunWithDebugger(state, false); }
BENCHMARK(BM_Fib30IdleDebugger)->Unit(benchmark::kMillisecond);

void BM_Fib30DebuggerWithABreakpoint(benchmark::State& state) { RunWithDebugger(state, true); }
BENCHMARK(BM_Fib30DebuggerWithABreakpoint)->Unit(benchmark::kMillisecond);

}  // namespace
