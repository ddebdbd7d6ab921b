/*
 * Builds and parses WebSocket frames and the HTTP upgrade handshake over plain byte ranges and
 * strings, with no socket of its own. Outgoing frames go through WebSocket_AppendFrame, which a
 * client feeds with WebSocket_NewMask keys. Incoming bytes go to a WebSocketDecoder through Begin
 * and are then drained by calling Next until it answers Waiting, Closed or Failed. A frame split
 * across reads is carried in the decoder's stash into the next Begin. The handshake helpers share
 * one header reader that matches names and comma-separated tokens without regard to case, and both
 * sides derive the accept value with the same SHA-1 and Base64 steps.
 */
#include "runner/net/WebSocketCodec.h"

#include <sys/random.h>

#include <cstring>

#include "runner/core/Base64.h"
#include "runner/core/Timing.h"
#include "runner/support/Digest.h"

namespace {

// SHA-1 digest bytes of the text, most significant first.
void Sha1(const std::string& text, uint8_t digest[20])
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, text.data(), text.size());
    SHA1_Final(&context);
    // The digest is five 32-bit words, each written high byte first, so word 0 fills digest[0..3]
    // with shifts 24, 16, 8 and 0.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = uint8_t(context.hash[i] >> (24 - j * 8));
}

std::string Base64(const uint8_t* data, size_t length)
{
    // Room for the padded Base64 text plus a terminator the encoder writes: 20 bytes give
    // (20+2)/3*4 = 28 characters and a size of 29, cut back to 28 below.
    std::string text((length + 2) / 3 * 4 + 1, '\0');
    Base64_Encode(data, length, text.data());
    text.resize(text.size() - 1);
    return text;
}

void RandomBytes(void* out, size_t length)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < length) {
        // getrandom may return fewer bytes than asked, so the loop keeps filling from where it
        // stopped; an error or zero return ends it and the rest is filled below.
        const ssize_t n = getrandom(p + got, length - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // getrandom does not fail once the pool is up; should it, the clock
    // still gives keys that differ per connection.
    for (; got < length; ++got)
        p[got] = uint8_t(Timing_GetTime() >> (got % 8 * 8));
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerText(std::string text)
{
    for (char& c : text)
        c = Lower(c);
    return text;
}

std::string Trim(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return text.substr(a, b - a);
}

// The value of header `name` (lower case) in an HTTP head; `*found` tells
// whether it was there.
std::string HeaderValue(const std::string& head, const char* name, bool* found)
{
    *found = false;
    // The first line (request or status line) is skipped because scanning starts after the first
    // newline; each later line loses a trailing carriage return before its name is trimmed and
    // lowered.
    size_t at = head.find('\n');
    while (at != std::string::npos && at + 1 < head.size()) {
        const size_t start = at + 1;
        size_t end = head.find('\n', start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon != std::string::npos && LowerText(Trim(line.substr(0, colon))) == name) {
            *found = true;
            return Trim(line.substr(colon + 1));
        }
        // A line without a colon is passed over, and when a name repeats the first matching header
        // wins.
        at = end < head.size() ? end : std::string::npos;
    }
    return {};
}

// True when a comma-separated header value lists `token` (lower case).
bool HasToken(const std::string& value, const char* token)
{
    size_t start = 0;
    // The <= lets the piece after the last comma be tested: "keep-alive, Upgrade" gives
    // "keep-alive" and "Upgrade", and the second, trimmed and lowered, matches "upgrade".
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        if (LowerText(Trim(value.substr(start, end - start))) == token)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

void WebSocket_AppendFrame(std::vector<uint8_t>& out, uint8_t opcode, const uint8_t* payload, uint64_t length,
                           bool masked, uint32_t maskKey)
{
    out.push_back(uint8_t(0x80 | (opcode & 0x0F)));
    const uint8_t maskBit = masked ? 0x80 : 0x00;
    // Up to 125 the length fits in the second byte. Up to 65535 the marker 126 is followed by two
    // big-endian bytes (300 gives 0x7E, 0x01, 0x2C). Larger lengths use 127 and eight bytes.
    if (length <= 125) {
        out.push_back(uint8_t(maskBit | length));
    } else if (length <= 0xFFFF) {
        out.push_back(uint8_t(maskBit | 126));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(length));
    } else {
        out.push_back(uint8_t(maskBit | 127));
        for (int i = 7; i >= 0; --i)
            out.push_back(uint8_t(length >> (i * 8)));
    }
    // Payload byte i is XORed with key[i % 4], and these are the four key bytes as they appear on
    // the wire.
    uint8_t key[4] = {uint8_t(maskKey), uint8_t(maskKey >> 8), uint8_t(maskKey >> 16), uint8_t(maskKey >> 24)};
    if (masked)
        out.insert(out.end(), key, key + 4);
    // start is taken before the payload is appended, so only payload bytes are masked and the
    // header and key are not.
    const size_t start = out.size();
    if (length > 0)
        out.insert(out.end(), payload, payload + length);
    if (masked)
        for (uint64_t i = 0; i < length; ++i)
            out[start + i] ^= key[i % 4];
}

std::string WebSocket_AcceptValue(const std::string& key)
{
    uint8_t digest[20];
    // The fixed GUID of RFC 6455 is appended to the client key; the server replies with the Base64
    // of their SHA-1, and the client recomputes it to check the reply.
    Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", digest);
    return Base64(digest, sizeof digest);
}

std::string WebSocket_NewKey()
{
    // 16 random bytes encode to 24 Base64 characters.
    uint8_t bytes[16];
    RandomBytes(bytes, sizeof bytes);
    return Base64(bytes, sizeof bytes);
}

uint32_t WebSocket_NewMask()
{
    uint32_t key;
    RandomBytes(&key, sizeof key);
    return key;
}

void WebSocketDecoder::Begin(const uint8_t* data, uint32_t length)
{
    // With nothing stashed the decoder reads the caller's buffer in place, and Next unmasks inside
    // that buffer.
    if (m_stash.empty()) {
        m_at = data;
        m_end = data + length;
        return;
    }
    // A stashed partial frame moves into m_work with the new bytes appended behind it, so a frame
    // split across reads is read as one range; this replaces m_work, so a message pointer into
    // m_work is not usable afterwards.
    m_work.swap(m_stash);
    m_stash.clear();
    m_work.insert(m_work.end(), data, data + length);
    m_at = m_work.data();
    m_end = m_work.data() + m_work.size();
}

void WebSocketDecoder::Keep()
{
    // The untaken bytes go after anything already stashed, and the range is marked consumed so the
    // next Next answers Waiting.
    std::vector<uint8_t> rest(m_at, m_end);
    rest.insert(rest.begin(), m_stash.begin(), m_stash.end());
    m_stash.swap(rest);
    m_at = m_end;
}

void WebSocketDecoder::Reset()
{
    m_stash.clear();
    m_work.clear();
    m_message.clear();
    m_inMessage = false;
    m_at = m_end = nullptr;
}

WsResult WebSocketDecoder::Next(const uint8_t** data, uint32_t* length, std::vector<uint8_t>* replies)
{
    // Each failure records the status to send and clears all buffered state, so a Failed decoder
    // starts again from nothing.
    auto fail = [this](uint16_t code) {
        closeCode = code;
        Reset();
        return WsResult::Failed;
    };
    for (;;) {
        const uint64_t left = uint64_t(m_end - m_at);
        if (left == 0)
            return WsResult::Waiting;
        auto wait = [this] {
            m_stash.assign(m_at, m_end);
            m_at = m_end;
            return WsResult::Waiting;
        };
        // wait stashes every untaken byte, including a partial header, so the next Begin resumes
        // at this frame's first byte.
        if (left < 2)
            return wait();
        const uint8_t first = m_at[0];
        const bool fin = (first & 0x80) != 0;
        const uint8_t opcode = first & 0x0F;
        const bool masked = (m_at[1] & 0x80) != 0;
        uint64_t payloadLength = m_at[1] & 0x7F;
        uint64_t headerLength = 2;
        // The three reserved bits must be clear, and only opcodes 0 to 2 and 8 to 10 are accepted.
        if ((first & 0x70) != 0 || (opcode > 2 && opcode < 8) || opcode > 10)
            return fail(WEBSOCKET_CLOSE_PROTOCOL_ERROR);
        if (masked != m_server)
            return fail(WEBSOCKET_CLOSE_PROTOCOL_ERROR);
        const bool control = opcode >= 8;
        if (control && (!fin || payloadLength > 125))
            return fail(WEBSOCKET_CLOSE_PROTOCOL_ERROR);
        if (payloadLength == 126) {
            if (left < 4)
                return wait();
            payloadLength = uint64_t(m_at[2]) << 8 | m_at[3];
            headerLength = 4;
        } else if (payloadLength == 127) {
            if (left < 10)
                return wait();
            payloadLength = 0;
            for (int i = 0; i < 8; ++i)
                payloadLength = payloadLength << 8 | m_at[2 + i];
            headerLength = 10;
        }
        // The size check comes before waiting for the payload, so a frame claiming more than the
        // limit fails at once instead of being buffered. For data frames the fragments gathered so
        // far count as well.
        if (payloadLength > WEBSOCKET_MAX_MESSAGE ||
            (!control && m_message.size() + payloadLength > WEBSOCKET_MAX_MESSAGE))
            return fail(WEBSOCKET_CLOSE_TOO_BIG);
        // The mask key, when there is one, sits right after the length bytes, at offset 2, 4 or
        // 10.
        const uint64_t keyAt = headerLength;
        if (masked)
            headerLength += 4;
        if (left < headerLength + payloadLength)
            return wait();
        // Unmask in place: the bytes are ours (the caller's read buffer or
        // the stash) and are handed out only once.
        uint8_t* payload = const_cast<uint8_t*>(m_at + headerLength);
        if (masked)
            for (uint64_t i = 0; i < payloadLength; ++i)
                payload[i] ^= m_at[keyAt + i % 4];
        m_at += headerLength + payloadLength;
        if (opcode == 8) {
            // A close payload starts with a big-endian status; a shorter payload means a normal
            // close (1000).
            closeCode = payloadLength >= 2 ? uint16_t(payload[0] << 8 | payload[1]) : uint16_t(WEBSOCKET_CLOSE_NORMAL);
            Reset();
            return WsResult::Closed;
        }
        if (opcode == 9) {
            // The pong echoes the ping's payload and is masked with a fresh key only when this end
            // is a client; the loop then reads the next frame.
            WebSocket_AppendFrame(*replies, 10, payload, payloadLength, !m_server, WebSocket_NewMask());
            continue;
        }
        if (opcode == 10)
            continue;
        // A continuation needs a message in progress, and a new text or binary frame may not start
        // while one is open.
        if (opcode == 0 && !m_inMessage)
            return fail(WEBSOCKET_CLOSE_PROTOCOL_ERROR);
        if (opcode != 0 && m_inMessage)
            return fail(WEBSOCKET_CLOSE_PROTOCOL_ERROR);
        // An unfragmented message is handed out where it lies, in the caller's buffer or m_work,
        // without copying.
        if (fin && !m_inMessage) {
            *data = payload;
            *length = uint32_t(payloadLength);
            return WsResult::Message;
        }
        m_message.insert(m_message.end(), payload, payload + payloadLength);
        m_inMessage = !fin;
        if (fin) {
            // The swap moves the whole message into m_done, so the returned pointer stays usable
            // while the next message gathers in m_message, until the next reassembled message
            // replaces it.
            m_done.swap(m_message);
            m_message.clear();
            *data = m_done.data();
            *length = uint32_t(m_done.size());
            return WsResult::Message;
        }
    }
}

std::string WebSocket_UpgradeRequest(const std::string& host, const std::string& path, const std::string& key)
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

std::string WebSocket_UpgradeResponse(const std::string& request, std::string* reason)
{
    // compare on a request shorter than four bytes finds no match, so such a request fails here as
    // well.
    if (request.compare(0, 4, "GET ") != 0) {
        *reason = "first packet isn't a HTTP request";
        return {};
    }
    bool found = false;
    const std::string upgrade = HeaderValue(request, "upgrade", &found);
    if (!found) {
        *reason = "'Upgrade' was not sent";
        return {};
    }
    if (!HasToken(upgrade, "websocket")) {
        *reason = "'Upgrade' is not 'websocket'";
        return {};
    }
    const std::string connection = HeaderValue(request, "connection", &found);
    if (!found) {
        *reason = "'Connection' was not sent";
        return {};
    }
    if (!HasToken(connection, "upgrade")) {
        *reason = "'Connection' does not contain 'Upgrade'";
        return {};
    }
    const std::string key = HeaderValue(request, "sec-websocket-key", &found);
    // An empty key counts as not sent.
    if (!found || key.empty()) {
        *reason = "'Sec-WebSocket-Key' was not sent";
        return {};
    }
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           WebSocket_AcceptValue(key) + "\r\n\r\n";
}

bool WebSocket_ResponseAccepts(const std::string& response, const std::string& key)
{
    // Only the status line's prefix is checked; other headers are not required.
    if (response.compare(0, 12, "HTTP/1.1 101") != 0)
        return false;
    bool found = false;
    const std::string accept = HeaderValue(response, "sec-websocket-accept", &found);
    return found && accept == WebSocket_AcceptValue(key);
}

uint32_t WebSocket_HeadLength(const uint8_t* data, uint32_t length)
{
    // Returns the index just past the first CRLFCRLF: for "A\r\n\r\n" (5 bytes) the match ends at
    // i = 4 and 5 is returned, while fewer than 4 bytes give 0.
    for (uint32_t i = 3; i < length; ++i)
        if (data[i - 3] == '\r' && data[i - 2] == '\n' && data[i - 1] == '\r' && data[i] == '\n')
            return i + 1;
    return 0;
}
