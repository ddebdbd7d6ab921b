#pragma once
// Cutting a received byte stream back into the packets the peer sent.
//
// An engine packet is a 12-byte header (three little-endian words: the
// magic 0xDEADC0DE, the header size 12, the payload length) and its payload.
// Bytes that do not start with a header are raw data and go out as one
// chunk. A packet that is not complete yet, a header cut short included,
// waits in the stash until the rest arrives, so the packets come out the
// same however the stream was split. Debugger frames (0xBE11C0DE, 44, total
// length) are cut the same way, but only on debugger sockets; there raw
// bytes end where the next header begins, so stray bytes never swallow a
// request that follows them in the same read.
//
// Everything here is outside input: a packet or frame larger than
// `NET_MAX_PACKET` is refused, and the connection must then be dropped.

#include <cstdint>
#include <vector>

constexpr uint32_t NET_PACKET_MAGIC = 0xDEADC0DE;
constexpr uint32_t NET_PACKET_HEADER_SIZE = 12;
constexpr uint32_t NET_DEBUGGER_MAGIC = 0xBE11C0DE;
constexpr uint32_t NET_DEBUGGER_HEADER_WORD = 44;
constexpr uint32_t NET_MAX_PACKET = 16u * 1024u * 1024u;

uint32_t Net_ReadU32(const uint8_t* p);
void Net_WriteU32(uint8_t* p, uint32_t value);

// The bytes of an incomplete packet or frame.
struct PendingData {
    std::vector<uint8_t> bytes;
};

enum class PacketResult {
    Packet,   // `*data`, `*length` is the next packet or raw chunk
    Waiting,  // the rest is in the stash; nothing more in this range
    TooLarge, // the peer announced more than NET_MAX_PACKET
};

// Cuts packets off a received range. Call `Begin` with each read, then
// `Next` until it answers anything but Packet. Handed-out data stays valid
// until the next `Begin`.
class PacketCutter {
public:
    void Begin(const uint8_t* data, uint32_t length);
    PacketResult Next(bool debugger, const uint8_t** data, uint32_t* length);
    void Reset();

private:
    PendingData m_stash;
    std::vector<uint8_t> m_work;  // stash + the new bytes
    const uint8_t* m_at = nullptr;
    const uint8_t* m_end = nullptr;
};

// The payload of a delivered packet: the bytes behind the header when the
// data begins with a whole header (its length bounded by what is there),
// else the data itself.
void Packet_Payload(const uint8_t* data, uint32_t length, const uint8_t** payload, uint32_t* payloadLength);

// Appends the header for a payload of `length` bytes.
void Packet_AppendHeader(std::vector<uint8_t>& out, uint32_t length);
