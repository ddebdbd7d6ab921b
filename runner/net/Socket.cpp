// The socket: handles, connects, sends with a queue, reads.
#include "runner/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/net/SocketTable.h"

// The greeting's 18 bytes include its final zero, and AnswerGreeting compares all of them, so the
// declared array sizes must match the contents exactly.
const uint8_t NET_GREETING[18] = {'K', 'i', 'l', 'n', 'w', 'o', 'r', 'k', 's', ' ', 'n', 'e', 't', ' ', 'h', 'i', '!', 0};
const uint8_t NET_ANSWER[16] = {0x4B, 0x4E, 0x43, 0x4C, 0x01, 0x00, 0x01, 0x00, 16, 0, 0, 0, 0, 0, 0, 0};
const uint8_t NET_CONFIRMATION[12] = {0x4B, 0x4E, 0x53, 0x56, 0x01, 0x00, 0x01, 0x00, 12, 0, 0, 0};
const uint8_t NET_REFUSAL[6] = {'K', 'N', 'F', 'U', 'L', 'L'};

// Milliseconds. Connect passes it straight to poll(), while PollConnect and StepTimedOut multiply
// it by 1000 to compare with the microsecond clock, so 50000 means 50 seconds.
int32_t Net_ConnectTimeoutMs = 50000;
bool Net_NonBlockingConnect = false;
bool Net_Debug = false;
// 0 after a connect starts, a negative errno when the connect fails at once, -1 after a failed or
// timed-out wait, or the getaddrinfo code from a failed lookup.
int32_t Net_LastResult = 0;

namespace {

// Every handle the socket owns passes through here, so send and recv return EAGAIN instead of
// blocking; a failure is only reported, and the handle is used as it is.
void SetNonBlocking(int handle)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0)
        MainConsole->Output("Error: Can't put socket into ASYNC mode\n");
}

void SetNoDelay(int handle)
{
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int64_t NowUs() { return Timing_GetTime(); }

std::string Dotted(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

bool Net_ResolveAddress(const char* text, in_addr* out)
{
    if (text == nullptr)
        return false;
    // "localhost" is swapped for its dotted form so it never reaches the resolver; other dotted
    // text is parsed by inet_pton, and only names go to getaddrinfo.
    const char* name = std::strcmp(text, "localhost") == 0 ? "127.0.0.1" : text;
    if (inet_pton(AF_INET, name, out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the first answer is always one we can use
    addrinfo* found = nullptr;
    const int result = getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        Net_LastResult = result;
        return false;
    }
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string Net_ResolveText(const char* text)
{
    in_addr address{};
    return Net_ResolveAddress(text, &address) ? Dotted(address) : std::string();
}

void Net_HexDump(tagIConsole* console, const uint8_t* data, uint32_t length)
{
    // Each line covers 16 bytes: a 20-byte buffer prints two lines, at offsets 00000000 and
    // 00000010, the second holding 4 bytes.
    for (uint32_t line = 0; line < length; line += 16) {
        std::string text;
        char piece[16];
        std::snprintf(piece, sizeof piece, "%08x :: ", line);
        text += piece;
        // The last line stops at length, not line + 16, so no byte past the buffer is read.
        const uint32_t end = line + 16 < length ? line + 16 : length;
        for (uint32_t i = line; i < end; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", data[i]);
            text += piece;
        }
        text += '\t';
        for (uint32_t i = line; i < end; ++i) {
            text += ' ';
            // Only letters and digits show as themselves; every other byte, spaces included,
            // becomes '.'.
            text += std::isalnum(data[i]) ? char(data[i]) : '.';
        }
        console->Output("%s\n", text.c_str());
    }
}

// No handle exists until Create, CreateHandle, Connect or SendTo opens one.
vxSocket::vxSocket(int32_t kind_) : kind(kind_) {}

vxSocket::vxSocket(int handle_, int32_t kind_, vxServer* server_) : handle(handle_), kind(kind_), server(server_)
{
    hasReceiveBuffer = true;
    // The frame decoder starts in server role; HandshakeStep switches it to client role for
    // outgoing connections.
    m_frames.SetServer(true);
    SetNonBlocking(handle);
    if (kind != SOCKET_KIND_UDP)
        SetNoDelay(handle);
}

vxSocket::~vxSocket()
{
    Close();
    // Close releases only the main handle, so the broadcast handle is closed here.
    if (broadcastHandle >= 0)
        close(broadcastHandle);
}

int32_t vxSocket::CreateHandle()
{
    // An open handle is kept and 0 returned, which lets Connect and SendTo call this freely.
    if (handle >= 0)
        return 0;
    handle = kind == SOCKET_KIND_UDP ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                                     : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        MainConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    SetNonBlocking(handle);
    return 0;
}

int32_t vxSocket::Create()
{
    // Bluetooth (2) and the two datagram group kinds (4, 5) get -1 here.
    if (kind != SOCKET_KIND_TCP && kind != SOCKET_KIND_UDP && kind != SOCKET_KIND_WEBSOCKET &&
        kind != SOCKET_KIND_STREAM_GROUP)
        return -1;
    if (CreateHandle() < 0)
        return -1;
    if (kind != SOCKET_KIND_UDP) {
        SetNoDelay(handle);
        // With the debugger flag, lingering with a zero time makes close reset the connection at
        // once instead of leaving it in TIME_WAIT.
        linger l{debugger ? 1 : 0, 0};
        setsockopt(handle, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    return SetTimeouts(receiveTimeoutMs, sendTimeoutMs);
}

void vxSocket::Close()
{
    if (handle >= 0) {
        shutdown(handle, SHUT_RDWR);
        close(handle);
        handle = -1;
    }
    // Dropping the queue, the read bytes and both cutters' state lets the same object connect
    // again with nothing left from the last connection.
    m_queue.clear();
    m_queueAt = 0;
    m_in.clear();
    m_packets.Reset();
    m_frames.Reset();
}

int32_t vxSocket::Bind(int32_t port_)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = htons(uint16_t(port_));
    int result = bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result < 0) {
        MainConsole->Output("Error (0x%8x): Can't bind port\n", errno);
        // The retry helps when the port is still held by an earlier socket, such as one in
        // TIME_WAIT.
        MainConsole->Output("Setting SO_REUSEADDR and retrying...");
        const int on = 1;
        setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        result = bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (result < 0)
            MainConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", errno);
    }
    // Reading the bound address back gives the kernel's choice when port_ is 0.
    if (result == 0) {
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            port = ntohs(bound.sin_port);
    }
    return result;
}

int32_t vxSocket::Listen(int32_t backlog)
{
    const int result = listen(handle, backlog);
    if (result < 0)
        MainConsole->Output("Error: Can't listen to socket\n");
    return result;
}

int32_t vxSocket::SetTimeouts(int32_t readMs, int32_t writeMs)
{
    // The values are stored even with no handle, so Create can apply them later.
    receiveTimeoutMs = readMs;
    sendTimeoutMs = writeMs;
    if (handle < 0)
        return 0;
    // Example: 2500 ms becomes 2 s and 500000 us; the default 120 becomes 0 s and 120000 us.
    timeval r{readMs / 1000, (readMs % 1000) * 1000};
    timeval w{writeMs / 1000, (writeMs % 1000) * 1000};
    const int a = setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r);
    const int b = setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w);
    // The first setsockopt failure, or 0 when both succeed.
    return a != 0 ? a : b;
}

int32_t vxSocket::AvoidTimeWait()
{
    linger l{1, 0};
    const int result = handle >= 0 ? setsockopt(handle, SOL_SOCKET, SO_LINGER, &l, sizeof l) : -1;
    if (result != 0)
        MainConsole->Output("Error (0x%08x): Could not set socket option\n", errno);
    return result;
}

int32_t vxSocket::Connect(const char* address_, int32_t port_)
{
    in_addr resolved{};
    if (!Net_ResolveAddress(address_, &resolved))
        return -1;
    address = Dotted(resolved);
    port = port_;
    // A new handle made here gets neither the linger setting nor the timeouts that Create applies.
    if (handle < 0 && CreateHandle() < 0)
        return -1;
    SetNoDelay(handle);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = resolved;
    target.sin_port = htons(uint16_t(port_));
    int result = connect(handle, reinterpret_cast<sockaddr*>(&target), sizeof target);
    // On the non-blocking handle, EINPROGRESS means the connect is still under way.
    if (result < 0 && errno != EINPROGRESS) {
        // Refused at once (a local port nobody listens on): report it now,
        // not after the timeout.
        Net_LastResult = -errno;
        Close();
        return Net_LastResult;
    }
    Net_LastResult = 0;
    if (Net_NonBlockingConnect) {
        connecting = true;
        connectStartTime = NowUs();
        return 0;
    }
    // The handle becomes writable when the connect ends either way, and SO_ERROR then tells
    // success, 0, from failure.
    pollfd p{handle, POLLOUT, 0};
    result = poll(&p, 1, Net_ConnectTimeoutMs);
    int error = 0;
    socklen_t length = sizeof error;
    if (result == 1 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
        return 0;
    if (result != 1)
        MainConsole->Output("Socket timeout connecting\n");
    Close();
    Net_LastResult = -1;
    return -1;
}

// Clearing every connect and handshake flag before closing stops PollConnect from acting on this
// socket again.
void vxSocket::FailConnect()
{
    connecting = false;
    connectStartTime = 0;
    handshaking = false;
    Close();
    Network_PostConnectResultEvent(id, false, address.c_str(), port);
}

void vxSocket::PollConnect()
{
    if (connecting && handle >= 0) {
        pollfd p{handle, POLLOUT, 0};
        const int ready = poll(&p, 1, 0);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready == 1 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0) {
            if (error != 0) {
                FailConnect();
                return;
            }
            connecting = false;
            connectStartTime = 0;
            // When a handshake follows, the success event waits until HandshakeStep returns 2.
            if (handshakeAfterConnect) {
                handshakeStep = HANDSHAKE_NOT_STARTED;
                handshaking = true;
            } else {
                Network_PostConnectResultEvent(id, true, address.c_str(), port);
            }
        } else if (NowUs() - connectStartTime > int64_t(Net_ConnectTimeoutMs) * 1000) {
            FailConnect();
            return;
        }
    }
    // The handshake can begin in the same call that finished the connect.
    if (handshaking) {
        const int32_t step = HandshakeStep();
        if (step == 0) {
            FailConnect();
        } else if (step == 2) {
            handshaking = false;
            Network_PostConnectResultEvent(id, true, address.c_str(), port);
        }
    }
    // Runs every step, so bytes Send could not hand over go out as the kernel makes room.
    if (HasQueued())
        FlushQueue();
}

bool vxSocket::FlushQueue()
{
    // m_queueAt records how far the queue has gone out, so a partial send moves the offset instead
    // of erasing from the front: 4096 of 10000 bytes taken leaves it at 4096.
    while (m_queueAt < m_queue.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t n = send(handle, m_queue.data() + m_queueAt, m_queue.size() - m_queueAt, MSG_NOSIGNAL);
        if (n < 0) {
            // A full kernel buffer is not a failure; the rest waits for the next call.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            if (errno == EINTR)
                continue;
            return false;
        }
        m_queueAt += size_t(n);
    }
    m_queue.clear();
    m_queueAt = 0;
    return true;
}

int32_t vxSocket::Send(const uint8_t* data, uint32_t length)
{
    if (handle < 0)
        return -1;
    if (Net_Debug) {
        MainConsole->Output("WRI : \n");
        Net_HexDump(MainConsole, data, length);
    }
    // Flushing first keeps the byte order, because new data may go straight to the kernel only
    // when nothing older is waiting.
    if (!FlushQueue())
        return -1;
    uint32_t sent = 0;
    if (!HasQueued()) {
        while (sent < length) {
            const ssize_t n = send(handle, data + sent, length - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                return -1;
            }
            sent += uint32_t(n);
        }
    }
    // What the kernel did not take goes out, in order, in later steps.
    m_queue.insert(m_queue.end(), data + sent, data + length);
    // The full length comes back even when part of it is only queued.
    return int32_t(length);
}

// The lookup's Net_LastResult when the name does not resolve, -2 when no handle can be made or
// sendto fails, -3 for a partial send, 0 when every byte went out.
int32_t vxSocket::SendTo(const char* address_, int32_t port_, const uint8_t* data, uint32_t length)
{
    in_addr resolved{};
    if (!Net_ResolveAddress(address_, &resolved))
        return Net_LastResult;
    if (handle < 0 && CreateHandle() < 0)
        return -2;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = resolved;
    target.sin_port = htons(uint16_t(port_));
    const ssize_t n = sendto(handle, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (n < 0)
        return -2;
    return uint32_t(n) == length ? 0 : -3;
}

int32_t vxSocket::SendBroadcast(int32_t port_, const uint8_t* data, uint32_t length)
{
    // Made lazily, once, and kept apart from the main handle so that only it carries SO_BROADCAST.
    if (broadcastHandle < 0) {
        broadcastHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (broadcastHandle < 0)
            return -1;
        const int on = 1;
        setsockopt(broadcastHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    target.sin_port = htons(uint16_t(port_));
    const ssize_t n =
        sendto(broadcastHandle, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (n < 0)
        return -2;
    return uint32_t(n) == length ? 0 : -3;
}

// The peer's port, or -1 with no handle or when getpeername fails.
int32_t vxSocket::GetPeer()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (handle < 0 || getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return -1;
    address = Dotted(peer.sin_addr);
    otherPort = ntohs(peer.sin_port);
    return otherPort;
}

int32_t vxSocket::ReadAvailable()
{
    if (handle < 0)
        return -1;
    int32_t total = 0;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = recv(handle, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_in.insert(m_in.end(), chunk, chunk + n);
            total += int32_t(n);
            // A short read means the kernel buffer is drained; a full 65536-byte read loops for
            // more.
            if (n < ssize_t(sizeof chunk))
                return total;
            continue;
        }
        // If the peer sent data and then closed, the count comes first and the close shows up as 0
        // on a later call.
        if (n == 0)
            return total > 0 ? total : 0;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return total > 0 ? total : -1;
        return total > 0 ? total : 0;  // reset: read as closed
    }
}
