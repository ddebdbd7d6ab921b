// Networking figures: a 100 MB HTTP download from a local server started
// here, by the engine's client and by `curl -o /dev/null` in the same run
// (the ratio is a counter); packet reassembly over 100 MB of packets split
// at random boundaries, against plain recv on the same kind of socket; and
// one `Network_Poll` with 1,000 idle clients on a server.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Crc32.h"
#include "runner/core/Mutex.h"
#include "runner/run/AsyncDelivery.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/HttpClient.h"
#include "runner/net/PacketFraming.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"
#include "runner/support/DataStructures.h"

extern char** environ;

namespace {

constexpr size_t kMegabytes = 100;
constexpr size_t kTotal = kMegabytes * 1024 * 1024;

DummyConsole g_quiet;

void Quiet()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// `python3 -m http.server` over a folder holding one 100 MB file.
struct FileServer {
    FileServer()
    {
        // mkdtemp rewrites the XXXXXX of the local array in place, so the result is copied into
        // `dir` before `pattern` goes out of scope.
        char pattern[] = "/tmp/netbench-XXXXXX";
        dir = mkdtemp(pattern);
        // One hundred blocks of 1 MiB make the file exactly kTotal bytes long, the size the
        // download check later compares against.
        std::vector<char> block(1 << 20, 'k');
        FILE* file = std::fopen((dir + "/big.bin").c_str(), "wb");
        for (size_t i = 0; i < kMegabytes; ++i)
            std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
        // The pipe carries the server's stdout back so its first line can be read for the port.
        // Stderr is sent to /dev/null.
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Port "0" lets the OS pick a free port. The -u flag unbuffers Python's output, so the
        // banner line arrives at once instead of sitting in a buffer.
        std::vector<std::string> words = {"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind",
                                          "127.0.0.1", "--directory", dir};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end so that read below sees end of file if the
        // child dies without printing, instead of blocking forever.
        close(out[1]);
        // "Serving HTTP on 127.0.0.1 port N (http://...)"
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const size_t at = line.find(" port ");
        port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
    }
    ~FileServer()
    {
        // pid stays -1 when the pipe could not be made and nothing was spawned. waitpid reaps the
        // killed child so it does not linger as a zombie.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::remove((dir + "/big.bin").c_str());
        rmdir(dir.c_str());
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big.bin"; }

    std::string dir;
    pid_t pid = -1;
    int port = 0;
};

uint32_t g_received = 0;

// Download callback that only records the byte count reached, leaves *map at -1 and returns 0.
int32_t KeepSize(HTTP_REQ_CONTEXT* context, void*, int32_t* map)
{
    g_received = context->received;
    *map = -1;
    return 0;
}

void BM_HttpDownload100MB(benchmark::State& state)
{
    Quiet();
    FileServer server;
    if (server.port == 0) {
        state.SkipWithError("no local server");
        return;
    }
    double ours = 0, curl = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        LoadSave_HttpGet(server.Url().c_str(), KeepSize, nullptr, nullptr);
        // The counter is cleared before polling starts so the size check below reads the value
        // stored during this iteration, not a leftover from the last one.
        g_received = 0;
        // Polls until the request list is empty. The HTTP mutex is always taken before the
        // data-structure mutex and released in reverse order. The 1 ms sleep stops the loop from
        // spinning, which also adds up to about 1 ms to the measured time.
        while (Async_FirstRequest() != nullptr) {
            Http_ReapThreads();
            HttpMutex_Get()->Lock();
            DsMutex_Get()->Lock();
            Async_ProcessRequests();
            DsMutex_Get()->Unlock();
            HttpMutex_Get()->Unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ours += Seconds(start);
        if (g_received != kTotal)
            state.SkipWithError("short download");
        start = std::chrono::steady_clock::now();
        // The curl time includes starting the shell and the curl process, which the engine's time
        // does not.
        const std::string command = "curl -s -o /dev/null '" + server.Url() + "'";
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
        curl += Seconds(start);
    }
    // Figures are in MB per second over all iterations, so 3 iterations taking 1.5 s in total give
    // 100 * 3 / 1.5 = 200. A time ratio above 1 means the engine was slower than curl.
    state.counters["ours_MBps"] = double(kMegabytes) * state.iterations() / ours;
    state.counters["curl_MBps"] = double(kMegabytes) * state.iterations() / curl;
    state.counters["ours_over_curl_time"] = ours / curl;
    Ds_FreeAll();
}
BENCHMARK(BM_HttpDownload100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// 100 MB of packets of random sizes, written in chunks of random sizes.
std::vector<uint8_t> PacketStream(std::vector<size_t>* chunks)
{
    // The fixed seed gives the same stream and chunking on every run.
    std::mt19937 random(23);
    std::vector<uint8_t> stream;
    // The extra kTotal/64 bytes leave room for packet headers and for the last packet running past
    // kTotal.
    stream.reserve(kTotal + kTotal / 64);
    while (stream.size() < kTotal) {
        // Lengths run from 1 to 4096. Every payload byte is the length cut to 8 bits, so a length
        // of 300 fills with 44.
        const uint32_t length = 1 + random() % 4096;
        Packet_AppendHeader(stream, length);
        stream.resize(stream.size() + length, uint8_t(length));
    }
    for (size_t at = 0; at < stream.size();) {
        // Chunks run from 1 to 16384 bytes, and the last is clamped so their sum equals
        // stream.size() exactly. Chunk edges fall without regard to packet edges.
        const size_t chunk = std::min<size_t>(1 + random() % 16384, stream.size() - at);
        chunks->push_back(chunk);
        at += chunk;
    }
    return stream;
}

// Sends the stream over a socket pair from a thread and reads it back,
// cutting packets or not.
double Transfer(const std::vector<uint8_t>& stream, const std::vector<size_t>& chunks, bool cut, size_t* packets)
{
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::thread writer([&] {
        size_t at = 0;
        for (size_t chunk : chunks) {
            size_t sent = 0;
            while (sent < chunk) {
                // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. The
                // inner loop resends after partial sends.
                const ssize_t n = send(pair[0], stream.data() + at + sent, chunk - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += size_t(n);
            }
            at += chunk;
        }
        // Shutting down the write side makes the reader's recv return 0, which ends its loop.
        shutdown(pair[0], SHUT_WR);
    });
    const auto start = std::chrono::steady_clock::now();
    PacketCutter cutter;
    std::vector<uint8_t> read(65536);
    *packets = 0;
    for (;;) {
        const ssize_t n = recv(pair[1], read.data(), read.size(), 0);
        if (n <= 0)
            break;
        // With `cut` off, the bytes are only drained, giving the plain-recv baseline.
        if (!cut)
            continue;
        // Each received buffer is handed to the cutter, and whole packets are pulled out until
        // Next stops returning Packet.
        cutter.Begin(read.data(), uint32_t(n));
        const uint8_t* data;
        uint32_t length;
        while (cutter.Next(false, &data, &length) == PacketResult::Packet)
            ++*packets;
    }
    // The time is taken before join, so thread teardown is not counted.
    const double seconds = Seconds(start);
    writer.join();
    close(pair[0]);
    close(pair[1]);
    return seconds;
}

void BM_PacketReassembly100MB(benchmark::State& state)
{
    std::vector<size_t> chunks;
    const std::vector<uint8_t> stream = PacketStream(&chunks);
    double cutting = 0, plain = 0;
    size_t packets = 0;
    for (auto _ : state) {
        // `packets` is overwritten every iteration. The stream is identical each time, so it holds
        // one run's count.
        cutting += Transfer(stream, chunks, true, &packets);
        size_t none;
        plain += Transfer(stream, chunks, false, &none);
    }
    const double megabytes = double(stream.size()) / (1024 * 1024) * state.iterations();
    state.counters["cut_MBps"] = megabytes / cutting;
    state.counters["recv_MBps"] = megabytes / plain;
    state.counters["packets"] = double(packets);
}
BENCHMARK(BM_PacketReassembly100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NetworkPollIdleClients(benchmark::State& state)
{
    Quiet();
    CRC32_BuildTable();
    SocketTable_Clear();
    // The server is registered in the socket table slot, where Network_Poll is expected to find
    // it.
    const int32_t slot = SocketTable_Alloc();
    vxServer* server = new vxServer(true);
    // Port 0 lets the OS choose, and server->port is read back afterwards for the clients' connect
    // calls.
    server->Open(SOCKET_KIND_TCP, 0, SERVER_MAX_CLIENTS);
    server->SetId(slot);
    SocketTable[slot].server = server;
    std::vector<int> clients;
    for (int i = 0; i < 1000; ++i) {
        // Non-blocking sockets let connect return at once while the connection is still pending
        // acceptance.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(server->port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        clients.push_back(fd);
        Network_Poll();  // accept as they come: the backlog is short
    }
    // Up to 100 extra polls let stragglers be accepted. The clients counter reports how many
    // actually got in, which can be fewer than 1000.
    for (int i = 0; i < 100 && server->clients.size() < clients.size(); ++i)
        Network_Poll();
    state.counters["clients"] = double(server->clients.size());
    // Only the poll over all idle clients is timed.
    for (auto _ : state)
        Network_Poll();
    for (int fd : clients)
        close(fd);
    Network_Shutdown();
    Ds_FreeAll();
}
BENCHMARK(BM_NetworkPollIdleClients)->Unit(benchmark::kMicrosecond);

}  // namespace
