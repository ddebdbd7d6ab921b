/*
 * Builds little-endian request frames, sends them over one blocking TCP socket and parses what
 * comes back with a bounds-checked cursor. A test calls Connect, then Handshake, then SendToken,
 * and after that Request for each command, which is a Send of a Frame followed by ReadReply.
 * Cursor then walks the returned bytes field by field. Peer owns the socket descriptor, closes it
 * on destruction and cannot be copied; -1 means no socket.
 */
#pragma once
// The debugger's end of the link, as a test plays it: a loopback TCP
// connection to the runner's debug server, the engine handshake, the
// session token, request frames and the replies read back whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runner/net/Socket.h"

namespace debug_peer {

constexpr uint32_t kMagic = 0xBE11C0DE;

// Low byte first: 0x01020304 is appended as 04 03 02 01.
inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

// Low word first, so the eight bytes come out little-endian as a whole.
inline void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    PutU32(out, uint32_t(value));
    PutU32(out, uint32_t(value >> 32));
}

// A request frame {magic, 44, length, command, payload}.
inline std::vector<uint8_t> Frame(uint32_t command, const std::vector<uint8_t>& payload = {})
{
    std::vector<uint8_t> out;
    PutU32(out, kMagic);
    PutU32(out, 44);
    // The length word counts the 16 header bytes as well as the payload: an empty payload gives
    // 16, a 4-byte one 20.
    PutU32(out, uint32_t(16 + payload.size()));
    PutU32(out, command);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Reads little-endian fields off a reply; `ok` turns false past its end.
class Cursor {
public:
    // Keeps a reference, so `bytes` must outlive the cursor; `at` lets reading start partway in.
    explicit Cursor(const std::vector<uint8_t>& bytes, size_t at = 0) : m_bytes(bytes), m_at(at) {}
    uint32_t U32()
    {
        // A short read returns 0 and marks the cursor failed; every later read then fails too,
        // because Need checks m_ok first.
        if (!Need(4))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(m_bytes[m_at + size_t(i)]) << (8 * i);
        m_at += 4;
        return value;
    }
    int32_t I32() { return int32_t(U32()); }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint16_t value = uint16_t(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
        m_at += 2;
        return value;
    }
    uint64_t U64()
    {
        // The low word is read in its own statement so the two U32 calls run in a fixed order.
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }
    float F32()
    {
        const uint32_t bits = U32();
        // The bits are copied unchanged into a float rather than converted as an integer.
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    double F64()
    {
        const uint64_t bits = U64();
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    std::string String()
    {
        const uint32_t length = U32();
        // The length counts one last byte that is left out of the text, so 6 bytes on the wire
        // give 5 characters; a zero length gives an empty string without failing.
        if (length == 0 || !Need(length))
            return {};
        std::string text(reinterpret_cast<const char*>(&m_bytes[m_at]), length - 1);
        m_at += length;
        return text;
    }
    std::vector<uint8_t> Block()
    {
        const uint32_t length = U32();
        // The data is padded to a multiple of 4, and the padding must be present too: a length of
        // 5 needs 8 bytes, a length of 8 needs 8.
        if (!Need(length + (4 - length % 4) % 4))
            return {};
        std::vector<uint8_t> bytes(m_bytes.begin() + std::ptrdiff_t(m_at), m_bytes.begin() + std::ptrdiff_t(m_at + length));
        m_at += length + (4 - length % 4) % 4;
        return bytes;
    }
    void Skip(size_t n)
    {
        if (Need(n))
            m_at += n;
    }
    size_t At() const { return m_at; }
    size_t Left() const { return m_ok ? m_bytes.size() - m_at : 0; }
    bool Ok() const { return m_ok; }

private:
    bool Need(size_t n)
    {
        // m_at only moves after Need succeeds, so once false m_ok stays false and later reads all
        // return defaults.
        if (!m_ok || m_bytes.size() - m_at < n)
            m_ok = false;
        return m_ok;
    }
    const std::vector<uint8_t>& m_bytes;
    size_t m_at;
    bool m_ok = true;
};

class Peer {
public:
    Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { Close(); }

    // Connects to `address`:`port`; false when refused.
    bool Connect(int port, const char* address = "127.0.0.1")
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Each recv waits at most 10 seconds, which bounds Read, ReadReply and Closed.
        timeval timeout{10, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const int on = 1;
        // Turns off Nagle's algorithm so small frames go out at once.
        setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, address, &to.sin_addr);
        return connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }

    // The engine handshake: the greeting, our answer, the confirmation.
    bool Handshake()
    {
        std::vector<uint8_t> greeting;
        // sizeof takes the full array length of each constant, both to read and to compare.
        if (!Read(sizeof NET_GREETING, &greeting) || std::memcmp(greeting.data(), NET_GREETING, sizeof NET_GREETING) != 0)
            return false;
        Send(std::vector<uint8_t>(NET_ANSWER, NET_ANSWER + sizeof NET_ANSWER));
        std::vector<uint8_t> confirmation;
        return Read(sizeof NET_CONFIRMATION, &confirmation) &&
               std::memcmp(confirmation.data(), NET_CONFIRMATION, sizeof NET_CONFIRMATION) == 0;
    }

    void SendToken(const std::string& token) { Send(Frame(0, std::vector<uint8_t>(token.begin(), token.end()))); }

    void Send(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE; an error or a zero return
            // just ends sending, with nothing reported to the caller.
            const ssize_t n = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

    // Exactly `n` bytes; false when the connection ended or timed out.
    bool Read(size_t n, std::vector<uint8_t>* out)
    {
        // On failure `out` keeps length n, with the bytes past those received left unread.
        out->resize(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = recv(m_socket, out->data() + got, n - got, 0);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }

    // One reply frame, whole: {magic, length, ...}; empty when none came.
    std::vector<uint8_t> ReadReply()
    {
        std::vector<uint8_t> head;
        if (!Read(8, &head))
            return {};
        Cursor cursor(head);
        // Only the magic and the length are checked; on a mismatch the rest of the stream is left
        // unread.
        if (cursor.U32() != kMagic)
            return {};
        const uint32_t length = cursor.U32();
        if (length < 8)
            return {};
        std::vector<uint8_t> rest;
        // length includes the 8 header bytes, so a length of 20 reads 12 more; the result is the
        // whole frame, header included.
        if (!Read(length - 8, &rest))
            return {};
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }

    std::vector<uint8_t> Request(uint32_t command, const std::vector<uint8_t>& payload = {})
    {
        Send(Frame(command, payload));
        return ReadReply();
    }

    // True once the runner has closed the connection (within the timeout).
    bool Closed()
    {
        uint8_t byte;
        // recv returns 0 only on an orderly close; a pending byte, which is consumed, or the
        // timeout gives false.
        return recv(m_socket, &byte, 1, 0) == 0;
    }

    void Close()
    {
        // Resetting to -1 makes a second Close, such as the destructor's, do nothing.
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket = -1;
};

}  // namespace debug_peer
