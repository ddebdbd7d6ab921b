// Sockets, servers and their events against real peers on 127.0.0.1:
// the engine handshake, packets, refused and abrupt connections, WebSocket
// with the Python peer both ways, and reliable datagrams on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "net/NetBuiltinCalls.h"
#include "net/NetTestGame.h"
#include "net/PeerProcess.h"
#include "runner/core/Crc32.h"
#include "runner/core/Timing.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SocketTest : public NetBuiltinTest {
public:
    void SetUp() override
    {
        NetBuiltinTest::SetUp();
        // The CRC table is built before any test sends or checks datagrams.
        CRC32_BuildTable();
        // Each test starts with blocking connects and a 50000 ms connect timeout; TearDown sets
        // the same values so that a change made during one test does not reach the next.
        Net_NonBlockingConnect = false;
        Net_ConnectTimeoutMs = 50000;
    }
    void TearDown() override
    {
        // The network is shut down before the base TearDown frees data structures and clears the
        // function table.
        Network_Shutdown();
        Net_NonBlockingConnect = false;
        Net_ConnectTimeoutMs = 50000;
        NetBuiltinTest::TearDown();
    }

    // Polls until `done` holds (or 10 s passed).
    template <typename Done>
    bool PollUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Capturing around each poll puts whatever the engine prints into `output`, which
            // several tests search.
            testing::internal::CaptureStdout();
            Network_Poll();
            output += testing::internal::GetCapturedStdout();
            if (done())
                return true;
            // Polls every 2 ms; gives up after about 10 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::vector<SeenEvent> OfType(int type) const
    {
        // Keeps only networking events (kind 68) of one type. Below, type 1 carries connections,
        // type 2 disconnections, type 3 data and type 4 a connect outcome with `succeeded`.
        std::vector<SeenEvent> found;
        for (const SeenEvent& e : game.events)
            if (e.kind == 68 && e.Number("type") == type)
                found.push_back(e);
        return found;
    }

    int32_t Server(int kind, bool raw, int maxClients = 4)
    {
        // Port 0 is passed; the port actually in use is read back afterwards with PortOf.
        return int32_t(CallNumber(raw ? "network_create_server_raw" : "network_create_server",
                                  {Real(kind), Real(0), Real(maxClients)}));
    }
    // Reads the server object straight from the table, so the index must hold a server.
    static int PortOf(int32_t server) { return SocketTable[server].server->port; }

    NetTestGame game;
};

// A plain POSIX TCP client of the test.
int TcpConnect(int port)
{
    // A blocking connect returns once the kernel completes it, before the engine accepts. The
    // accept shows up only in a later Network_Poll, which is why tests poll for type 1.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return fd;
}

// A port nothing listens on.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 makes the kernel assign a free port; it is read back with getsockname and the
    // socket is closed, so nothing listens there.
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    close(fd);
    return ntohs(at.sin_port);
}

Bytes PacketOf(const std::string& payload)
{
    Bytes out;
    // The header carries the payload length, then the payload follows: "first" gives a header for
    // 5 and five bytes.
    Packet_AppendHeader(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST_F(SocketTest, TheEngineHandshakeConnectsAndPacketsArriveOneEventEach)
{
    // Events are cleared at the start of each round and the network shut down at the end, so the
    // second kind starts from an empty table and list.
    for (int kind : {SOCKET_KIND_TCP, SOCKET_KIND_WEBSOCKET}) {
        game.events.clear();
        const int32_t server = Server(kind, false);
        ASSERT_GE(server, 0) << kind;
        const int32_t client = int32_t(CallNumber("network_create_socket", {Real(kind)}));
        ASSERT_GE(client, 0);
        EXPECT_EQ(CallNumber("network_connect", {Real(client), Str("127.0.0.1"), Real(PortOf(server))}), 0) << kind;
        // Checked straight after the blocking connect, without polling: the connect event was
        // already delivered during network_connect.
        const std::vector<SeenEvent> connected = OfType(1);
        ASSERT_EQ(connected.size(), 1u) << kind;
        EXPECT_EQ(connected[0].Number("id"), server);
        // Data events name this accepted socket as their id, not the server.
        const double accepted = connected[0].Number("socket");
        EXPECT_EQ(connected[0].Text("ip"), "127.0.0.1");

        // Two packets in one send: two events, in order.
        const uint8_t first[] = {'f', 'i', 'r', 's', 't'};
        const uint8_t second[] = {'t', 'w', 'o'};
        // For TCP, both framed packets go out in one Send, so the receiver must split one read
        // into two events; for WebSocket, each goes out as its own packet.
        if (kind == SOCKET_KIND_TCP) {
            Bytes both = PacketOf("first");
            const Bytes two = PacketOf("two");
            both.insert(both.end(), two.begin(), two.end());
            SocketTable_Socket(client)->Send(both.data(), uint32_t(both.size()));
        } else {
            SocketTable_Socket(client)->SendPacket(first, sizeof first);
            SocketTable_Socket(client)->SendPacket(second, sizeof second);
        }
        ASSERT_TRUE(PollUntil([&] { return OfType(3).size() >= 2; })) << kind;
        const std::vector<SeenEvent> data = OfType(3);
        EXPECT_EQ(data[0].Number("id"), accepted);
        // Sizes are payload lengths without the header: "first" is 5 and "two" is 3.
        EXPECT_EQ(data[0].Number("size"), 5);
        EXPECT_EQ(data[1].Number("size"), 3);
        Network_Shutdown();
    }
}

TEST_F(SocketTest, AWrongGreetingFailsTheBlockingConnect)
{
    // A raw server greets nobody: the client waits for a greeting in vain.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    listen(listener, 1);
    socklen_t length = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    // Accepts once and sends bytes that are not the greeting. It then blocks in recv, so the
    // connection stays open while the client waits.
    std::thread peer([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        const char wrong[18] = "not the greeting";
        send(fd, wrong, sizeof wrong, MSG_NOSIGNAL);
        char sink[64];
        recv(fd, sink, sizeof sink, 0);
        close(fd);
    });
    const int32_t client = int32_t(CallNumber("network_create_socket", {Real(SOCKET_KIND_TCP)}));
    // The failed blocking connect answers -1, and the printed reason reaches `output` through
    // Call.
    EXPECT_EQ(CallNumber("network_connect", {Real(client), Str("127.0.0.1"), Real(ntohs(at.sin_port))}), -1);
    EXPECT_THAT(output, testing::HasSubstr("Handshake step 1 failed"));
    // The peer thread stays in recv until the client's connection goes, so the client is destroyed
    // before joining.
    SocketTable_Destroy(client);
    peer.join();
    close(listener);
}

TEST_F(SocketTest, ARefusedNonBlockingConnectFailsAtOnce)
{
    CallNumber("network_set_config", {Real(1), Real(1)});
    const int32_t client = int32_t(CallNumber("network_create_socket", {Real(SOCKET_KIND_TCP)}));
    const auto start = std::chrono::steady_clock::now();
    // Either 0 at once with a later type-4 event, or a negative answer at once; both must come
    // well inside 5 s, while the timeout is 50 s.
    const double result = CallNumber("network_connect", {Real(client), Str("127.0.0.1"), Real(ClosedPort())});
    if (result == 0) {
        ASSERT_TRUE(PollUntil([&] { return !OfType(4).empty(); }));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    if (result == 0) {
        EXPECT_EQ(OfType(4)[0].Number("succeeded"), 0);
    } else {
        EXPECT_LT(result, 0);
    }
}

TEST_F(SocketTest, AnAbruptCloseGivesTheDisconnectEventAndSendingToAGonePeerRaisesNoSignal)
{
    const int32_t server = Server(SOCKET_KIND_TCP, true);
    const int fd = TcpConnect(PortOf(server));
    ASSERT_TRUE(PollUntil([&] { return OfType(1).size() == 1; }));
    const double accepted = OfType(1)[0].Number("socket");
    // Linger on with a zero time makes close send a reset instead of an orderly shutdown.
    linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
    ASSERT_TRUE(PollUntil([&] { return OfType(2).size() == 1; }));
    EXPECT_EQ(OfType(2)[0].Number("socket"), accepted);
    // The disconnect also empties the accepted socket's table slot.
    EXPECT_EQ(SocketTable_Socket(int32_t(accepted)), nullptr);

    // Our client to a peer that accepts and resets at once.
    const int32_t again = Server(SOCKET_KIND_TCP, true);
    const int32_t client = int32_t(CallNumber("network_create_socket", {Real(SOCKET_KIND_TCP)}));
    ASSERT_EQ(CallNumber("network_connect_raw", {Real(client), Str("127.0.0.1"), Real(PortOf(again))}), 0);
    // The second type-1 event is `again` accepting our client.
    ASSERT_TRUE(PollUntil([&] { return OfType(1).size() == 2; }));
    // Destroying the server's end leaves our client sending to a gone peer.
    CallNumber("network_destroy", {Real(OfType(1)[1].Number("socket"))});
    const Bytes bytes(1000, 'x');
    int32_t last = 0;
    // Up to 50 sends of 1000 bytes, 1 ms apart, stopping at the first failure; early sends can
    // still succeed while the reset travels back.
    for (int i = 0; i < 50 && last >= 0; ++i) {
        last = SocketTable_Socket(client)->Send(bytes.data(), uint32_t(bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(last, 0);  // reached here: no SIGPIPE
}

TEST_F(SocketTest, AFullServerRefusesTheNextClient)
{
    // Room for one client only.
    const int32_t server = Server(SOCKET_KIND_TCP, true, 1);
    const int first = TcpConnect(PortOf(server));
    ASSERT_TRUE(PollUntil([&] { return OfType(1).size() == 1; }));
    // The kernel still completes this connect; the refusal comes from the engine.
    const int second = TcpConnect(PortOf(server));
    ASSERT_TRUE(PollUntil([&] { return output.find("Client Refused") != std::string::npos; }));
    char refusal[16] = {};
    pollfd p{second, POLLIN, 0};
    poll(&p, 1, 2000);
    // The refusal must arrive whole in one recv within the 2 s poll; the buffer holds 16 bytes.
    EXPECT_EQ(recv(second, refusal, sizeof refusal, 0), ssize_t(sizeof NET_REFUSAL));
    close(first);
    close(second);
}

TEST_F(SocketTest, WhatTheKernelDoesNotTakeIsQueuedAndSentInOrder)
{
    const int32_t server = Server(SOCKET_KIND_TCP, true);
    const int fd = TcpConnect(PortOf(server));
    ASSERT_TRUE(PollUntil([&] { return OfType(1).size() == 1; }));
    // Nobody reads the other end yet: 8 MB cannot all go out at once.
    vxSocket* accepted = SocketTable_Socket(int32_t(OfType(1)[0].Number("socket")));
    // 8 << 20 is 8388608 bytes. The pattern i * 31 + i / 4096 changes from one 4096-byte block to
    // the next, so a shifted or repeated block fails the comparison.
    Bytes big(8 << 20);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31 + i / 4096);
    // Send answers the whole length even though part of it is only queued.
    EXPECT_EQ(accepted->Send(big.data(), uint32_t(big.size())), int32_t(big.size()));
    EXPECT_TRUE(accepted->HasQueued());
    // Drain the other end, letting the poll flush the rest.
    Bytes got;
    uint8_t chunk[65536];
    ASSERT_TRUE(PollUntil([&] {
        ssize_t n;
        // Non-blocking reads take what has arrived; the Network_Poll between reads flushes the
        // queue as space frees up.
        while ((n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            got.insert(got.end(), chunk, chunk + n);
        return got.size() >= big.size();
    }));
    EXPECT_TRUE(got == big);
    EXPECT_FALSE(accepted->HasQueued());
    close(fd);
}

TEST_F(SocketTest, AnUpgradeRequestSplitOverTwoReadsIsServedWhole)
{
    const int32_t server = Server(SOCKET_KIND_WEBSOCKET, true);
    const int fd = TcpConnect(PortOf(server));
    // The header names use mixed case, so matching them must ignore case.
    const std::string request =
        "GET /game HTTP/1.1\r\nHost: 127.0.0.1\r\nupgrade: websocket\r\nCONNECTION: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // The first 40 bytes end inside the third line: 20 for the request line and 17 for Host leave
    // 3 bytes of "upgrade", so the request is incomplete.
    send(fd, request.data(), 40, MSG_NOSIGNAL);
    ASSERT_TRUE(PollUntil([&] { return output.find("Connected") != std::string::npos; }));
    // The TCP accept is printed, but no type-1 event comes before the upgrade request is whole.
    EXPECT_TRUE(OfType(1).empty());
    send(fd, request.data() + 40, request.size() - 40, MSG_NOSIGNAL);
    ASSERT_TRUE(PollUntil([&] { return OfType(1).size() == 1; }));
    char response[512] = {};
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 2000);
    recv(fd, response, sizeof response - 1, 0);
    // The accept value is derived from the Sec-WebSocket-Key sent above, so a request that was
    // served whole gives this exact line.
    EXPECT_THAT(response, testing::HasSubstr("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    close(fd);
}

TEST_F(SocketTest, OurWebSocketClientTalksToThePythonServer)
{
    PeerProcess peer("ws_peer.py", {"server"});
    // A port of 0 means the peer did not start or print its port.
    ASSERT_GT(peer.port(), 0);
    const int32_t client = int32_t(CallNumber("network_create_socket", {Real(SOCKET_KIND_WEBSOCKET)}));
    ASSERT_EQ(CallNumber("network_connect_raw", {Real(client), Str("127.0.0.1"), Real(peer.port())}), 0);
    const Bytes ping = {'p', 'i', 'n', 'g', '!', '!'};
    SocketTable_Socket(client)->SendRaw(ping.data(), uint32_t(ping.size()));
    // The Python server refuses unmasked client frames: the echo proves ours
    // were masked, and its unmasked answer decodes.
    ASSERT_TRUE(PollUntil([&] { return !OfType(3).empty(); }));
    // For a client, data events name the client socket itself.
    EXPECT_EQ(OfType(3)[0].Number("id"), client);
    EXPECT_EQ(OfType(3)[0].Number("size"), 6);
}

TEST_F(SocketTest, ThePythonClientTalksToOurWebSocketServer)
{
    const int32_t server = Server(SOCKET_KIND_WEBSOCKET, true);
    ASSERT_GE(server, 0);
    // The Python client is told our server's port as its argument.
    PeerProcess peer("ws_peer.py", {"client", std::to_string(PortOf(server))});
    ASSERT_TRUE(PollUntil([&] { return !OfType(3).empty(); }));
    ASSERT_EQ(OfType(1).size(), 1u);
    const int32_t accepted = int32_t(OfType(1)[0].Number("socket"));
    EXPECT_EQ(OfType(3)[0].Number("id"), accepted);
    // Five bytes is the size of what the Python client sent.
    EXPECT_EQ(OfType(3)[0].Number("size"), 5);
    const Bytes reply = {'w', 'o', 'r', 'l', 'd'};
    SocketTable_Socket(accepted)->SendRaw(reply.data(), uint32_t(reply.size()));
    std::string line;
    ASSERT_TRUE(PollUntil([&] {
        // A 1 ms read inside PollUntil keeps the engine polling, and so sending the reply, while
        // waiting for the peer's line.
        line = peer.ReadLine(1);
        return !line.empty();
    }));
    EXPECT_EQ(line, "got world");  // a masked server frame would have been refused
}

TEST_F(SocketTest, ReliableDatagramsAreTwelveBytesLongerAndArriveOnceIntact)
{
    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(raw, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(raw, reinterpret_cast<sockaddr*>(&at), &length);

    // A UDP socket created with a second argument of 0.
    const int32_t sender = int32_t(CallNumber("network_create_socket_ext", {Real(SOCKET_KIND_UDP), Real(0)}));
    ASSERT_GE(sender, 0);
    CallNumber("network_set_config", {Real(2), Real(sender)});
    const uint8_t payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Rely_Send answers the payload length, 10, not the wire length.
    EXPECT_EQ(Rely_Send(sender, "127.0.0.1", ntohs(at.sin_port), payload, sizeof payload), 10);
    uint8_t wire[64];
    pollfd p{raw, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    const ssize_t n = recv(raw, wire, sizeof wire, 0);
    // 22 bytes on the wire are the 10-byte payload plus 12 bytes before it.
    ASSERT_EQ(n, 22);
    // The unacknowledged packet is kept for resending.
    EXPECT_EQ(Rely_PendingCount(), 1);

    // The same packet twice and a damaged copy to a reliable receiver.
    const int32_t receiver = int32_t(CallNumber("network_create_socket_ext", {Real(SOCKET_KIND_UDP), Real(0)}));
    CallNumber("network_set_config", {Real(2), Real(receiver)});
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(SocketTable_Socket(receiver)->port));
    Bytes damaged(wire, wire + n);
    // Byte 15 is payload byte 3, since the payload starts at 12; flipping 0x40 leaves the length
    // unchanged.
    damaged[15] ^= 0x40;
    sendto(raw, wire, size_t(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(raw, wire, size_t(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(raw, damaged.data(), damaged.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // The damaged copy goes last, so the test waits for its mismatch message.
    ASSERT_TRUE(PollUntil([&] { return output.find("does not match") != std::string::npos; }));
    // Of the three datagrams only one becomes a data event; the repeat and the damaged copy are
    // dropped.
    ASSERT_EQ(OfType(3).size(), 1u);
    EXPECT_EQ(OfType(3)[0].Number("size"), 10);
    EXPECT_THAT(output, testing::HasSubstr("Already received packet"));
    close(raw);
}

// A raw UDP peer on a kernel-chosen loopback port.
struct RawPeer {
    RawPeer()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    }
    ~RawPeer() { close(fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int port() const { return ntohs(at.sin_port); }
    // The next datagram within `ms`, or nothing.
    Bytes Receive(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        // A timeout gives an empty result; datagrams go into a 256-byte buffer.
        if (poll(&p, 1, ms) != 1)
            return {};
        uint8_t wire[256];
        const ssize_t n = recv(fd, wire, sizeof wire, 0);
        return n > 0 ? Bytes(wire, wire + n) : Bytes{};
    }
    void SendTo(int port, const Bytes& bytes) const
    {
        // Same loopback address; only the port changes.
        sockaddr_in to = at;
        to.sin_port = htons(uint16_t(port));
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    int fd;
    sockaddr_in at{};
};

uint32_t WordAt(const Bytes& bytes, size_t at)
{
    // Little-endian, so bytes 41, 0, 0, 0 give 41.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The timers run on the time the step hands them, so minutes of resends and
// idleness pass without waiting for them.
TEST_F(SocketTest, ReliableTimersResendUntilTheLimitAcknowledgeAndForgetIdlePeers)
{
    RawPeer peer;
    const int32_t sender = int32_t(CallNumber("network_create_socket_ext", {Real(SOCKET_KIND_UDP), Real(0)}));
    ASSERT_GE(sender, 0);
    CallNumber("network_set_config", {Real(2), Real(sender)});
    const uint8_t payload[4] = {'d', 'a', 't', 'a'};
    // The send is stamped at a time between `before` and `now`.
    const int64_t before = Timing_GetTime();
    ASSERT_EQ(Rely_Send(sender, "127.0.0.1", peer.port(), payload, sizeof payload), 4);
    int64_t now = Timing_GetTime();  // the send was stamped between the two
    const Bytes original = peer.Receive(2000);
    // 16 bytes are the 4-byte payload plus 12.
    ASSERT_EQ(original.size(), 16u);

    // Not before the interval has passed; then once per interval, the same
    // bytes, ten times; then given up.
    testing::internal::CaptureStdout();
    // At most one interval has passed since the stamp, so nothing is resent yet.
    Rely_Tick(before + RELY_RESEND_INTERVAL_US);
    EXPECT_TRUE(peer.Receive(20).empty());
    for (int resend = 1; resend <= RELY_MAX_RESENDS; ++resend) {
        // `now` advances by one interval plus 1 µs each round, so every tick comes more than an
        // interval after the previous send.
        now += RELY_RESEND_INTERVAL_US + 1;
        Rely_Tick(now);
        EXPECT_EQ(peer.Receive(2000), original) << "resend " << resend;
        // A tick halfway between resends.
        Rely_Tick(now + RELY_RESEND_INTERVAL_US / 2);
    }
    // After RELY_MAX_RESENDS resends, the next due tick gives up instead of sending.
    now += RELY_RESEND_INTERVAL_US + 1;
    Rely_Tick(now);
    output += testing::internal::GetCapturedStdout();
    EXPECT_TRUE(peer.Receive(20).empty());
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_THAT(output, testing::HasSubstr("was never acknowledged, giving up"));

    // An acknowledged packet is never repeated.
    ASSERT_EQ(Rely_Send(sender, "127.0.0.1", peer.port(), payload, sizeof payload), 4);
    const Bytes second = peer.Receive(2000);
    ASSERT_EQ(second.size(), 16u);
    // Bytes 8 to 11 of a data packet are echoed back in the acknowledgement built below.
    const uint8_t sequence[4] = {second[8], second[9], second[10], second[11]};
    // Sent to the sender's own port, where the engine's poll reads it.
    peer.SendTo(SocketTable_Socket(sender)->port, Rely_BuildPacket(RELY_TYPE_ACK, 0, sequence, 4));
    ASSERT_TRUE(PollUntil([] { return Rely_PendingCount() == 0; }));
    // Even two intervals later, the acknowledged packet is not repeated.
    Rely_Tick(Timing_GetTime() + 2 * RELY_RESEND_INTERVAL_US);
    EXPECT_TRUE(peer.Receive(20).empty());

    // A receiver acknowledges after the interval, refuses a repeat while it
    // remembers the peer, and forgets an idle peer.
    const int32_t receiver = int32_t(CallNumber("network_create_socket_ext", {Real(SOCKET_KIND_UDP), Real(0)}));
    CallNumber("network_set_config", {Real(2), Real(receiver)});
    const int to = SocketTable_Socket(receiver)->port;
    // The acknowledgement checked below must carry this 41 at byte 12.
    const Bytes data = Rely_BuildPacket(RELY_TYPE_DATA, 41, payload, sizeof payload);
    // Read before the send, so a tick at `now` plus the acknowledgement interval plus 100000 µs is
    // surely past it.
    now = Timing_GetTime();
    peer.SendTo(to, data);
    ASSERT_TRUE(PollUntil([&] { return OfType(3).size() == 1; }));
    Rely_Tick(now + RELY_ACK_INTERVAL_US + 100000);
    const Bytes ack = peer.Receive(2000);
    ASSERT_EQ(ack.size(), 16u);
    EXPECT_EQ(WordAt(ack, 4), RELY_TYPE_ACK);
    EXPECT_EQ(WordAt(ack, 12), 41u);
    // The same packet again, while the receiver still remembers the peer.
    peer.SendTo(to, data);
    ASSERT_TRUE(PollUntil([&] { return output.find("Already received packet") != std::string::npos; }));
    EXPECT_EQ(OfType(3).size(), 1u);
    // Past the idle time the peer is forgotten, so the same packet is accepted again as new.
    Rely_Tick(Timing_GetTime() + RELY_PEER_IDLE_US + 100000);
    peer.SendTo(to, data);
    ASSERT_TRUE(PollUntil([&] { return OfType(3).size() == 2; }));
}

TEST_F(SocketTest, TheTableRefusesIndexesItDoesNotHold)
{
    // Indexes that hold no socket: a negative one, a large one and a small unused one; each call
    // answers 0 with exactly one report.
    for (double index : {-1.0, 1024.0, 5.0}) {
        reports.clear();
        EXPECT_EQ(CallNumber("network_connect", {Real(index), Str("127.0.0.1"), Real(1)}), 0);
        ASSERT_EQ(reports.size(), 1u) << index;
        EXPECT_THAT(reports[0], testing::HasSubstr("Illegal socket index")) << index;
    }
    EXPECT_EQ(CallText("network_resolve", {Str("localhost")}), "127.0.0.1");
    reports.clear();
    // Asking for 1015 clients is refused with -1 and one report.
    EXPECT_EQ(CallNumber("network_create_server", {Real(0), Real(0), Real(1015)}), -1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], testing::HasSubstr("less than 1014"));
}

}  // namespace
