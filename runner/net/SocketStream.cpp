// The socket's packets, WebSocket frames and the client half of the
// connection handshake.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"

namespace {

// The per-step limit while ConnectSync blocks on the handshake, used in place of
// Net_ConnectTimeoutMs.
constexpr int32_t SYNC_STEP_TIMEOUT_MS = 5000;

// A socket with no owning server opened the connection itself, and frames sent from the client end
// of a WebSocket must be masked.
bool IsClientEnd(const vxSocket* socket) { return socket->server == nullptr; }

}  // namespace

int32_t vxSocket::SendFrame(const uint8_t* data, uint32_t length, bool withHeader, uint8_t opcode)
{
    // With the header, the frame's payload is the packet header followed by data, so the peer can
    // cut it as it would a TCP packet.
    std::vector<uint8_t> payload;
    payload.reserve(length + NET_PACKET_HEADER_SIZE);
    if (withHeader)
        Packet_AppendHeader(payload, length);
    payload.insert(payload.end(), data, data + length);
    std::vector<uint8_t> frame;
    WebSocket_AppendFrame(frame, opcode, payload.data(), payload.size(), IsClientEnd(this), WebSocket_NewMask());
    // Send's result is the whole frame's length, framing and header included, not length.
    return Send(frame.data(), uint32_t(frame.size()));
}

int32_t vxSocket::SendPacket(const uint8_t* data, uint32_t length)
{
    // On a WebSocket the packet travels as one binary frame; on other streams the header and data
    // go to Send as a single buffer.
    if (kind == SOCKET_KIND_WEBSOCKET)
        return SendFrame(data, length, true);
    std::vector<uint8_t> packet;
    packet.reserve(length + NET_PACKET_HEADER_SIZE);
    Packet_AppendHeader(packet, length);
    packet.insert(packet.end(), data, data + length);
    return Send(packet.data(), uint32_t(packet.size()));
}

int32_t vxSocket::SendRaw(const uint8_t* data, uint32_t length)
{
    if (kind == SOCKET_KIND_WEBSOCKET)
        return SendFrame(data, length, false);
    return Send(data, length);
}

int32_t vxSocket::SendDatagram(const char* address_, int32_t port_, const uint8_t* data, uint32_t length,
                               bool withHeader)
{
    std::vector<uint8_t> datagram;
    if (withHeader)
        Packet_AppendHeader(datagram, length);
    datagram.insert(datagram.end(), data, data + length);
    if (Net_Debug) {
        MainConsole->Output("WRI : \n");
        Net_HexDump(MainConsole, datagram.data(), uint32_t(datagram.size()));
    }
    const int32_t result = SendTo(address_, port_, datagram.data(), uint32_t(datagram.size()));
    // On success, the count of bytes put on the wire, header included; otherwise SendTo's negative
    // code.
    return result < 0 ? result : int32_t(datagram.size());
}

void vxSocket::DeliverData(const uint8_t* data, uint32_t length)
{
    if (Net_Debug) {
        MainConsole->Output("RCV : \n");
        Net_HexDump(MainConsole, data, length);
    }
    const uint8_t* payload;
    uint32_t payloadLength;
    Packet_Payload(data, length, &payload, &payloadLength);
    // Only the payload reaches the event; address and port are the last ones stored, which for
    // datagrams is the sender just read.
    Network_PostDataEvent(id, payload, payloadLength, address.c_str(), port);
}

bool vxSocket::Deliver(vxServer* server_, const uint8_t* data, uint32_t length)
{
    if (server_ != nullptr)
        server_->ProcessClientData(this, data, length);
    else
        DeliverData(data, length);
    // False when the handler closed or orphaned the socket; the caller must then stop cutting and
    // delivering.
    return !orphaned && handle >= 0;
}

bool vxSocket::CutAndDeliver(vxServer* server_)
{
    if (m_in.empty())
        return true;
    std::vector<uint8_t> bytes;
    // Moving the bytes out of m_in first means reads made by handlers during delivery fill a fresh
    // buffer instead of the one being cut.
    bytes.swap(m_in);
    const bool webSocket = kind == SOCKET_KIND_WEBSOCKET;
    if (!webSocket)
        m_packets.Begin(bytes.data(), uint32_t(bytes.size()));
    else
        m_frames.Begin(bytes.data(), uint32_t(bytes.size()));
    for (;;) {
        const uint8_t* message = bytes.data();
        uint32_t messageLength = uint32_t(bytes.size());
        if (webSocket) {
            std::vector<uint8_t> replies;
            const WsResult result = m_frames.Next(&message, &messageLength, &replies);
            // Replies the decoder produced go out before its result is acted on.
            if (!replies.empty())
                Send(replies.data(), uint32_t(replies.size()));
            if (result == WsResult::Waiting)
                return true;
            if (result != WsResult::Message) {
                // Answer a close with a close, end a protocol error with its
                // status; either way the connection is over.
                if (result == WsResult::Closed)
                    MainConsole->Output("Socket(%d): Connection closed, error code %d.\n", id, m_frames.closeCode);
                else
                    MainConsole->Output("Socket(%d): WebSocket protocol error, closing with %d.\n", id,
                                        m_frames.closeCode);
                // The close status goes big-endian: code 1000 becomes 0x03, 0xE8, sent with opcode
                // 8, the close frame.
                const uint8_t status[2] = {uint8_t(m_frames.closeCode >> 8), uint8_t(m_frames.closeCode)};
                SendFrame(status, 2, false, 8);
                return false;
            }
            // Each frame's payload is cut into packets on its own.
            m_packets.Begin(message, messageLength);
        }
        for (;;) {
            const uint8_t* packet;
            uint32_t packetLength;
            const PacketResult cut = m_packets.Next(debugger, &packet, &packetLength);
            if (cut == PacketResult::TooLarge) {
                MainConsole->Output("Socket(%d): packet larger than %u bytes, dropping the connection.\n", id,
                                    NET_MAX_PACKET);
                return false;
            }
            // The next packet is not whole yet; on a WebSocket the outer loop moves on to the next
            // frame.
            if (cut == PacketResult::Waiting)
                break;
            if (!Deliver(server_, packet, packetLength))
                return !orphaned && handle >= 0;
        }
        // A plain stream has one buffer, so one pass is enough.
        if (!webSocket)
            return true;
    }
}

bool vxSocket::ReceiveStream(vxServer* server_)
{
    const int32_t n = ReadAvailable();
    // The peer closed, but whole packets already buffered are still delivered before the ended
    // connection is reported.
    if (n == 0) {
        CutAndDeliver(server_);
        return false;
    }
    // A server's WebSocket client must finish its upgrade before other bytes count; the read above
    // has already put them in m_in, so no bytes are passed.
    if (kind == SOCKET_KIND_WEBSOCKET && server_ != nullptr && clientState == CLIENT_AWAITING_UPGRADE) {
        if (!ServeUpgrade(nullptr, 0))
            return false;
        if (clientState == CLIENT_AWAITING_UPGRADE)
            return true;
    }
    // A server's client must send the 16-byte answer before any packet; until all of it has come,
    // the socket is kept and nothing is cut.
    if (server_ != nullptr && clientState == CLIENT_AWAITING_ANSWER) {
        std::vector<uint8_t> answer;
        if (!TakeHandshakeBytes(sizeof NET_ANSWER, &answer))
            return true;
        server_->ProcessClientData(this, answer.data(), uint32_t(answer.size()));
        // The server decides; anything short of connected stops processing here.
        if (orphaned || handle < 0 || clientState != CLIENT_CONNECTED)
            return !orphaned && handle >= 0;
    }
    return CutAndDeliver(server_);
}

void vxSocket::ReceiveDatagrams()
{
    uint8_t datagram[65536];
    for (;;) {
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n = recvfrom(handle, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&sender), &length);
        // Zero or a failure, including EAGAIN when nothing is left, ends the loop.
        if (n <= 0)
            return;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
        address = text;
        port = ntohs(sender.sin_port);
        if (reliableUdp) {
            // A non-null result points into datagram at the payload, and its length runs to the
            // end of the n bytes read.
            const uint8_t* payload = Rely_CheckIncoming(id, datagram, uint32_t(n), text, port);
            if (payload != nullptr)
                Network_PostDataEvent(id, payload, uint32_t(datagram + n - payload), text, port);
        } else {
            DeliverData(datagram, uint32_t(n));
        }
        // A handler that destroyed the socket orphaned it, so reading stops and no further events
        // carry its id.
        if (orphaned)
            return;
    }
}

bool vxSocket::TakeHandshakeBytes(uint32_t length, std::vector<uint8_t>* out)
{
    if (kind != SOCKET_KIND_WEBSOCKET) {
        // On a plain stream exactly length bytes are taken once all have come; bytes after them
        // stay in m_in.
        if (m_in.size() < length)
            return false;
        out->assign(m_in.begin(), m_in.begin() + length);
        m_in.erase(m_in.begin(), m_in.begin() + length);
        return true;
    }
    std::vector<uint8_t> bytes;
    bytes.swap(m_in);
    // On a WebSocket one frame is decoded regardless of length, and its whole payload becomes the
    // message.
    m_frames.Begin(bytes.data(), uint32_t(bytes.size()));
    const uint8_t* message;
    uint32_t messageLength;
    std::vector<uint8_t> replies;
    const WsResult result = m_frames.Next(&message, &messageLength, &replies);
    if (result == WsResult::Message)
        out->assign(message, message + messageLength);
    m_frames.Keep();
    if (!replies.empty())
        Send(replies.data(), uint32_t(replies.size()));
    if (result == WsResult::Message)
        return true;
    if (result != WsResult::Waiting)
        out->assign(1, 0);  // a close or a broken frame: a message that matches nothing
    // True once something was produced, including the one-byte message for a close or broken
    // frame, which then fails the exact length checks.
    return result != WsResult::Waiting;
}

bool vxSocket::StepTimedOut() const
{
    // Example: ConnectSync sets 5000, so a step expires after 5000000 us; at 0 the 50000 ms
    // connect timeout applies.
    const int64_t limit = int64_t(m_stepTimeoutMs > 0 ? m_stepTimeoutMs : Net_ConnectTimeoutMs) * 1000;
    return Timing_GetTime() - stepStartTime > limit;
}

bool vxSocket::SendUpgradeRequest()
{
    // A new key each time, kept so WebSocket_ResponseAccepts can check the server's answer against
    // it.
    m_wsKey = WebSocket_NewKey();
    const std::string request = WebSocket_UpgradeRequest(m_wsHost, m_wsPath, m_wsKey);
    return Send(reinterpret_cast<const uint8_t*>(request.data()), uint32_t(request.size())) >= 0;
}

int32_t vxSocket::HandshakeStep()
{
    if (handle < 0)
        return 0;
    if (handshakeStep == HANDSHAKE_NOT_STARTED) {
        stepStartTime = Timing_GetTime();
        // The decoder is set to client role before any server bytes are decoded.
        m_frames.SetServer(false);
        if (kind == SOCKET_KIND_WEBSOCKET) {
            MainConsole->Output("Starting WebSocket handshake for socket(%d) at t=%lld\n", id,
                                (long long)stepStartTime);
            if (!SendUpgradeRequest())
                return 0;
            handshakeStep = HANDSHAKE_AWAITING_UPGRADE;
            // Starting only sends the request; reading begins on the next call.
            return 1;
        }
        if (!engineHandshake)
            return 2;
        MainConsole->Output("Starting KLN handshake for socket(%d) at t=%lld\n", id, (long long)stepStartTime);
        handshakeStep = HANDSHAKE_AWAITING_GREETING;
        return 1;
    }
    // Only a 0 from ReadAvailable with nothing buffered counts as the peer closing; -1 lets the
    // step go on.
    if (ReadAvailable() == 0 && m_in.empty()) {
        MainConsole->Output("Socket(%d): connection closed during the handshake.\n", id);
        Close();
        return 0;
    }
    if (handshakeStep == HANDSHAKE_AWAITING_UPGRADE) {
        // 0 means the response header has not ended yet.
        const uint32_t head = WebSocket_HeadLength(m_in.data(), uint32_t(m_in.size()));
        if (head == 0) {
            if (m_in.size() > WEBSOCKET_MAX_HANDSHAKE || StepTimedOut()) {
                MainConsole->Output("Socket(%d): WebSocket handshake expired.\n", id);
                Close();
                return 0;
            }
            return 1;
        }
        const std::string response(m_in.begin(), m_in.begin() + head);
        // Only the header is removed, so an early greeting frame after it stays for the next step.
        m_in.erase(m_in.begin(), m_in.begin() + head);
        if (!WebSocket_ResponseAccepts(response, m_wsKey)) {
            MainConsole->Output("Socket(%d): WebSocket handshake refused.\n", id);
            Close();
            return 0;
        }
        MainConsole->Output("Socket(%d): WebSocket handshake completed.\n", id);
        if (!engineHandshake)
            return 2;
        // Each step restarts the timer, giving the greeting its own full timeout, and the code
        // falls through to look for it in the same call.
        stepStartTime = Timing_GetTime();
        handshakeStep = HANDSHAKE_AWAITING_GREETING;
    }
    if (handshakeStep == HANDSHAKE_AWAITING_GREETING) {
        std::vector<uint8_t> greeting;
        if (!TakeHandshakeBytes(sizeof NET_GREETING, &greeting)) {
            if (!StepTimedOut())
                return 1;
            MainConsole->Output("Socket(%d): Handshake step 1 timed out.\n", id);
            Close();
            return 0;
        }
        if (!AnswerGreeting(greeting.data(), uint32_t(greeting.size()))) {
            MainConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
            Close();
            return 0;
        }
        MainConsole->Output("Socket(%d): Handshake step 1 completed.\n", id);
        stepStartTime = Timing_GetTime();
        handshakeStep = HANDSHAKE_AWAITING_CONFIRMATION;
    }
    // Reached on a later call, or in the same call when the confirmation was already buffered.
    std::vector<uint8_t> confirmation;
    if (!TakeHandshakeBytes(sizeof NET_CONFIRMATION, &confirmation)) {
        if (!StepTimedOut())
            return 1;
        MainConsole->Output("Socket(%d): Handshake step 2 timed out.\n", id);
        Close();
        return 0;
    }
    if (!CheckConfirmation(confirmation.data(), uint32_t(confirmation.size()))) {
        MainConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
        Close();
        return 0;
    }
    MainConsole->Output("Socket(%d): Handshake completed.\n", id);
    return 2;
}

bool vxSocket::AnswerGreeting(const uint8_t* data, uint32_t length)
{
    if (length != sizeof NET_GREETING || std::memcmp(data, NET_GREETING, length) != 0)
        return false;
    // On a WebSocket the answer goes as one binary frame with no packet header, so the payload is
    // exactly the 16 answer bytes.
    if (kind == SOCKET_KIND_WEBSOCKET)
        return SendFrame(NET_ANSWER, sizeof NET_ANSWER, false) >= 0;
    return Send(NET_ANSWER, sizeof NET_ANSWER) >= 0;
}

bool vxSocket::CheckConfirmation(const uint8_t* data, uint32_t length)
{
    return length == sizeof NET_CONFIRMATION && std::memcmp(data, NET_CONFIRMATION, length) == 0;
}

int32_t vxSocket::ConnectSync(const char* address_, int32_t port_, bool engineHandshake_)
{
    // "host/path" names a WebSocket resource on the host.
    std::string host = address_ != nullptr ? address_ : "";
    // Without a slash the path is "/"; "myhost/rooms/1" gives host "myhost" and path "/rooms/1".
    m_wsPath.assign(1, '/');
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        m_wsPath = host.substr(slash);
        host.resize(slash);
    }
    const int32_t result = Connect(host.c_str(), port_);
    if (result != 0)
        return result;
    // The Host value: port 8080 gives "myhost:8080".
    m_wsHost = host + ":" + std::to_string(port_);
    engineHandshake = engineHandshake_;
    handshakeStep = HANDSHAKE_NOT_STARTED;
    if (Net_NonBlockingConnect) {
        // PollConnect starts the handshake once the deferred connect ends, so 0 here means only
        // that the connect has begun.
        handshakeAfterConnect = true;
        return 0;
    }
    m_stepTimeoutMs = SYNC_STEP_TIMEOUT_MS;
    for (;;) {
        const int32_t step = HandshakeStep();
        if (step == 2)
            break;
        if (step == 0) {
            // Reset on both exits so later polled handshakes use the connect timeout again.
            m_stepTimeoutMs = 0;
            MainConsole->Output("Socket(%d): synchronous handshake failed.\n", id);
            return -1;
        }
        // A server of this program may be the peer: let it answer.
        Network_PollServers();
        // Waits up to 2 ms for incoming bytes so the loop does not spin; the next HandshakeStep
        // reads whatever has arrived.
        pollfd p{handle, POLLIN, 0};
        poll(&p, 1, 2);
    }
    m_stepTimeoutMs = 0;
    return 0;
}
