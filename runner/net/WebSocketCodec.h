#pragma once
// WebSocket (RFC 6455) framing and the upgrade handshake, apart from any
// socket: frames are built into and cut out of byte ranges.
//
// Sent frames are single binary frames; a client masks what it sends with a
// random key, a server never masks. Received frames are checked as the RFC
// asks: a server accepts only masked frames and a client only unmasked
// ones; control frames are short and whole; continuations follow a started
// message. A protocol error or a frame or message above
// `WEBSOCKET_MAX_MESSAGE` ends the connection; the caller closes it with
// the status the decoder answers.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t WEBSOCKET_MAX_MESSAGE = 16u * 1024u * 1024u;
// The largest upgrade request or response a peer may send.
constexpr uint32_t WEBSOCKET_MAX_HANDSHAKE = 16384;

enum : uint16_t {
    WEBSOCKET_CLOSE_NORMAL = 1000,
    WEBSOCKET_CLOSE_PROTOCOL_ERROR = 1002,
    WEBSOCKET_CLOSE_TOO_BIG = 1009,
};

// Appends one frame: FIN set, `opcode`, the payload masked with `maskKey`
// (least significant byte first) when `masked`.
void WebSocket_AppendFrame(std::vector<uint8_t>& out, uint8_t opcode, const uint8_t* payload, uint64_t length,
                           bool masked, uint32_t maskKey);

// The Sec-WebSocket-Accept value for a key.
std::string WebSocket_AcceptValue(const std::string& key);
// A fresh random 16-byte key in Base64.
std::string WebSocket_NewKey();
// A random masking key.
uint32_t WebSocket_NewMask();

enum class WsResult {
    Message,  // a whole data message
    Waiting,  // nothing more in this range (an incomplete frame is kept)
    Closed,   // the peer sent a close frame; `closeCode` holds its status
    Failed,   // protocol error or oversized; `closeCode` holds the status to send
};

class WebSocketDecoder {
public:
    // `server`: this end is the server (frames must come masked).
    explicit WebSocketDecoder(bool server = false) : m_server(server) {}
    void SetServer(bool server) { m_server = server; }

    void Begin(const uint8_t* data, uint32_t length);
    // The next whole message. Pings found on the way are answered by
    // appending a pong frame to `replies`, which the caller sends.
    WsResult Next(const uint8_t** data, uint32_t* length, std::vector<uint8_t>* replies);
    void Reset();
    // Keeps the part of the current range not yet taken for the next
    // `Begin` (a caller that stops before `Waiting`).
    void Keep();

    uint16_t closeCode = 0;

private:
    bool m_server;
    std::vector<uint8_t> m_stash;
    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_message;  // fragments gathered so far
    std::vector<uint8_t> m_done;     // the last reassembled message handed out
    bool m_inMessage = false;
    const uint8_t* m_at = nullptr;
    const uint8_t* m_end = nullptr;
};

// The client's upgrade request for `host` (with its port) and `path`.
std::string WebSocket_UpgradeRequest(const std::string& host, const std::string& path, const std::string& key);
// The server's answer to a request, or an empty text (with `*reason` set)
// when the request is not a WebSocket upgrade. Header names and tokens are
// read without regard to case.
std::string WebSocket_UpgradeResponse(const std::string& request, std::string* reason);
// True when `response` switches protocols with the accept value of `key`.
bool WebSocket_ResponseAccepts(const std::string& response, const std::string& key);
// The length of the head of an HTTP message (up to and with the blank line),
// 0 while it has not all arrived.
uint32_t WebSocket_HeadLength(const uint8_t* data, uint32_t length);
