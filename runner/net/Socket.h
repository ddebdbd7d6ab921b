#pragma once
// A script-level socket over POSIX sockets: TCP, UDP and WebSocket
// connections, the engine's packet framing and connection handshake, and
// the reads that turn what arrives into networking events.
//
// Every handle is non-blocking. Connects wait with poll() and are decided
// by SO_ERROR; sends never raise SIGPIPE, and what the kernel does not take
// at once is queued and flushed in later steps; reads take everything that
// is waiting. Main thread only.

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/net/PacketFraming.h"
#include "runner/net/WebSocketCodec.h"

class vxServer;
class tagIConsole;

enum : int32_t {
    SOCKET_KIND_TCP = 0,
    SOCKET_KIND_UDP = 1,
    SOCKET_KIND_BLUETOOTH = 2,
    SOCKET_KIND_STREAM_GROUP = 3,
    SOCKET_KIND_DATAGRAM_GROUP = 4,
    SOCKET_KIND_DATAGRAM_GROUP_2 = 5,
    SOCKET_KIND_WEBSOCKET = 6,
};

inline bool Socket_IsStreamKind(int32_t kind)
{
    return kind == SOCKET_KIND_TCP || kind == SOCKET_KIND_STREAM_GROUP || kind == SOCKET_KIND_WEBSOCKET;
}
inline bool Socket_IsDatagramKind(int32_t kind)
{
    return kind == SOCKET_KIND_UDP || kind == SOCKET_KIND_DATAGRAM_GROUP || kind == SOCKET_KIND_DATAGRAM_GROUP_2;
}

// Where an accepted client stands with its server.
enum : int32_t {
    CLIENT_NONE = 0,
    CLIENT_AWAITING_ANSWER = 1,
    CLIENT_CONNECTED = 2,
    CLIENT_CLOSED = 3,
    CLIENT_AWAITING_UPGRADE = 4,
};

// The steps of the client side of the handshake.
enum : int32_t {
    HANDSHAKE_NOT_STARTED = 0,
    HANDSHAKE_AWAITING_GREETING = 1,
    HANDSHAKE_AWAITING_CONFIRMATION = 3,
    HANDSHAKE_AWAITING_UPGRADE = 4,
};

// The handshake messages both ends of the engine share.
extern const uint8_t NET_GREETING[18];
extern const uint8_t NET_ANSWER[16];
extern const uint8_t NET_CONFIRMATION[12];
extern const uint8_t NET_REFUSAL[6];

// Settings of the layer (`network_set_config`) and the result of the last
// connect or name lookup.
extern int32_t Net_ConnectTimeoutMs;  // 50000 at start
extern bool Net_NonBlockingConnect;   // false at start
extern bool Net_Debug;                // "-networkdebug": traffic as hex dumps
extern int32_t Net_LastResult;

// An IPv4 address for a dotted text or a host name ("localhost" is
// 127.0.0.1); false when it does not resolve.
bool Net_ResolveAddress(const char* text, in_addr* out);
// The dotted text of a resolved name; empty when it does not resolve.
std::string Net_ResolveText(const char* text);
// 16 bytes a line: offset, hex bytes, a tab, the printable characters.
void Net_HexDump(tagIConsole* console, const uint8_t* data, uint32_t length);

class vxSocket {
public:
    explicit vxSocket(int32_t kind);
    // An accepted connection.
    vxSocket(int handle, int32_t kind, vxServer* server);
    ~vxSocket();
    vxSocket(const vxSocket&) = delete;
    vxSocket& operator=(const vxSocket&) = delete;

    // Makes and configures the handle of a stream (0, 3, 6) or UDP (1)
    // socket: no Nagle delay, non-blocking, the stored timeouts. -1 on
    // failure.
    int32_t Create();
    // A bare handle: UDP for kind 1, TCP otherwise (non-blocking).
    int32_t CreateHandle();
    void Close();
    // Binds to every address at `port`, retrying once with SO_REUSEADDR.
    int32_t Bind(int32_t port);
    int32_t Listen(int32_t backlog);
    // Starts a connect to `address`:`port`; with the non-blocking setting
    // it returns 0 at once and `PollConnect` finishes it, else it waits up
    // to the connect timeout. 0, or negative on failure (no handle then).
    int32_t Connect(const char* address, int32_t port);
    // Once per step: finishes a non-blocking connect and runs the polled
    // handshake, posting the connect-result event when either ends.
    void PollConnect();
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
    int32_t AvoidTimeWait();

    // Sends or queues all of `data`: the length, or -1 when the connection
    // failed.
    int32_t Send(const uint8_t* data, uint32_t length);
    // Sends what is queued; false when the connection failed.
    bool FlushQueue();
    bool HasQueued() const { return m_queueAt < m_queue.size(); }
    int32_t SendTo(const char* address, int32_t port, const uint8_t* data, uint32_t length);
    int32_t SendBroadcast(int32_t port, const uint8_t* data, uint32_t length);
    // Reads the peer's address into `address` and `otherPort`.
    int32_t GetPeer();

    // A packet (header and payload; one binary frame on a WebSocket).
    int32_t SendPacket(const uint8_t* data, uint32_t length);
    // Raw bytes (one binary frame on a WebSocket).
    int32_t SendRaw(const uint8_t* data, uint32_t length);
    int32_t SendDatagram(const char* address, int32_t port, const uint8_t* data, uint32_t length, bool withHeader);
    // One WebSocket frame of the packet (with its header when asked).
    int32_t SendFrame(const uint8_t* data, uint32_t length, bool withHeader, uint8_t opcode = 2);

    // Reads what is waiting and hands out every whole packet: to the
    // server's client handling when `server` is given, else as data events.
    // False when the connection has ended (closed by the peer, failed, or
    // dropped for a protocol error); the caller then lets it go.
    bool ReceiveStream(vxServer* server);
    // Reads every waiting datagram and delivers each.
    void ReceiveDatagrams();
    // One packet or raw chunk as a data event under the socket's id.
    void DeliverData(const uint8_t* data, uint32_t length);

    // Connect and, unless the connect is deferred, the whole handshake:
    // the WebSocket upgrade for kind 6, then the engine's three messages
    // when `engineHandshake`. 0, or -1 on failure.
    int32_t ConnectSync(const char* address, int32_t port, bool engineHandshake);
    // One step of the polled handshake: 0 failed (the handle is closed),
    // 1 keep polling, 2 done.
    int32_t HandshakeStep();

    // An accepted WebSocket client's upgrade request, gathered until it is
    // whole. True while the client is to be kept.
    bool ServeUpgrade(const uint8_t* data, uint32_t length);

    int handle = -1;
    int broadcastHandle = -1;
    int32_t kind;
    int32_t clientState = CLIENT_NONE;
    bool debugger = false;
    bool loopbackOnly = false;  // `Bind` takes 127.0.0.1 instead of every address
    bool connecting = false;
    bool handshakeAfterConnect = false;
    bool engineHandshake = false;
    bool handshaking = false;
    bool reliableUdp = false;
    int32_t handshakeStep = HANDSHAKE_NOT_STARTED;
    int64_t stepStartTime = 0;
    int64_t connectStartTime = 0;
    int64_t acceptedAt = 0;  // engine clock, microseconds: when a server took the client in
    int32_t id = -1;
    std::string address;   // dotted text of the peer
    int32_t port = 0;      // connected port, the listening port for clients, a datagram's sender port
    int32_t otherPort = 0; // the peer's port
    int32_t receiveTimeoutMs = 120;
    int32_t sendTimeoutMs = 120;
    vxServer* server = nullptr;  // owner of an accepted client
    bool hasReceiveBuffer = false;
    // Set while the socket hands out events: a handler that destroys it
    // only orphans it, and whoever was delivering deletes it afterwards.
    bool busy = false;
    bool orphaned = false;

private:
    // Reads what is waiting into `m_in`: the count, 0 when the peer closed,
    // -1 when nothing was there or the read failed.
    int32_t ReadAvailable();
    bool Deliver(vxServer* server, const uint8_t* data, uint32_t length);
    bool WaitForBytes(uint32_t wanted, int32_t timeoutMs);
    bool SendUpgradeRequest();
    // 0 refused, 1 upgraded, 2 upgraded with the greeting already answered.
    int32_t ReadUpgradeResponse(int32_t timeoutMs);
    bool AnswerGreeting(const uint8_t* data, uint32_t length);
    bool CheckConfirmation(const uint8_t* data, uint32_t length);
    // Takes `length` handshake bytes (decoded from a frame on a WebSocket)
    // off what was read; false while they have not all come.
    bool TakeHandshakeBytes(uint32_t length, std::vector<uint8_t>* out);
    void FailConnect();
    // The bytes read and not yet cut into packets or frames.
    bool CutAndDeliver(vxServer* server);
    bool StepTimedOut() const;

    std::vector<uint8_t> m_in;        // bytes read and not yet consumed
    std::vector<uint8_t> m_queue;     // bytes the kernel has not taken yet
    size_t m_queueAt = 0;
    PacketCutter m_packets;
    WebSocketDecoder m_frames;
    std::string m_wsKey;
    std::string m_wsHost;
    std::string m_wsPath;
    int32_t m_stepTimeoutMs = 0;  // 0: the connect timeout
};
