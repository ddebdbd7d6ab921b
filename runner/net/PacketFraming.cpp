#include "runner/net/PacketFraming.h"

#include <cstring>

uint32_t Net_ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Net_WriteU32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

namespace {

// True when the bytes (fewer than 12) can still grow into a header of the
// given magic and second word.
bool CouldBeHeader(const uint8_t* p, uint32_t n, uint32_t magic, uint32_t word)
{
    uint8_t expected[8];
    Net_WriteU32(expected, magic);
    Net_WriteU32(expected + 4, word);
    return std::memcmp(p, expected, n < 8 ? n : 8) == 0;
}

// On a debugger socket stray bytes end where a header may begin, so a
// request that came in the same read as them is still cut out (a header
// cut short at the end waits in the stash for its rest).
uint32_t RawChunkLength(const uint8_t* p, uint32_t n)
{
    for (uint32_t at = 1; at < n; ++at) {
        if (CouldBeHeader(p + at, n - at, NET_DEBUGGER_MAGIC, NET_DEBUGGER_HEADER_WORD) ||
            CouldBeHeader(p + at, n - at, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE))
            return at;
    }
    return n;
}

}  // namespace

void PacketCutter::Begin(const uint8_t* data, uint32_t length)
{
    if (m_stash.bytes.empty()) {
        m_at = data;
        m_end = data + length;
        return;
    }
    m_work.swap(m_stash.bytes);
    m_stash.bytes.clear();
    m_work.insert(m_work.end(), data, data + length);
    m_at = m_work.data();
    m_end = m_work.data() + m_work.size();
}

void PacketCutter::Reset()
{
    m_stash.bytes.clear();
    m_work.clear();
    m_at = m_end = nullptr;
}

PacketResult PacketCutter::Next(bool debugger, const uint8_t** data, uint32_t* length)
{
    const uint32_t left = uint32_t(m_end - m_at);
    if (left == 0)
        return PacketResult::Waiting;
    uint64_t size = left;  // a raw chunk takes everything
    bool framed = false;
    if (left >= NET_PACKET_HEADER_SIZE && Net_ReadU32(m_at) == NET_PACKET_MAGIC &&
        Net_ReadU32(m_at + 4) == NET_PACKET_HEADER_SIZE) {
        size = uint64_t(NET_PACKET_HEADER_SIZE) + Net_ReadU32(m_at + 8);
        framed = true;
    } else if (debugger && left >= 12 && Net_ReadU32(m_at) == NET_DEBUGGER_MAGIC &&
               Net_ReadU32(m_at + 4) == NET_DEBUGGER_HEADER_WORD) {
        size = Net_ReadU32(m_at + 8);
        if (size < 12)
            size = 12;
        framed = true;
    } else if (left < NET_PACKET_HEADER_SIZE &&
               (CouldBeHeader(m_at, left, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE) ||
                (debugger && CouldBeHeader(m_at, left, NET_DEBUGGER_MAGIC, NET_DEBUGGER_HEADER_WORD)))) {
        // A header cut short: wait for the rest of it.
        m_stash.bytes.assign(m_at, m_end);
        m_at = m_end;
        return PacketResult::Waiting;
    }
    if (framed && size > uint64_t(NET_MAX_PACKET) + NET_PACKET_HEADER_SIZE) {
        Reset();
        return PacketResult::TooLarge;
    }
    if (!framed && debugger)
        size = RawChunkLength(m_at, left);
    if (size > left) {
        m_stash.bytes.assign(m_at, m_end);
        m_at = m_end;
        return PacketResult::Waiting;
    }
    *data = m_at;
    *length = uint32_t(size);
    m_at += size;
    return PacketResult::Packet;
}

void Packet_Payload(const uint8_t* data, uint32_t length, const uint8_t** payload, uint32_t* payloadLength)
{
    if (length >= NET_PACKET_HEADER_SIZE && Net_ReadU32(data) == NET_PACKET_MAGIC &&
        Net_ReadU32(data + 4) == NET_PACKET_HEADER_SIZE) {
        const uint32_t announced = Net_ReadU32(data + 8);
        const uint32_t present = length - NET_PACKET_HEADER_SIZE;
        *payload = data + NET_PACKET_HEADER_SIZE;
        *payloadLength = announced < present ? announced : present;
        return;
    }
    *payload = data;
    *payloadLength = length;
}

void Packet_AppendHeader(std::vector<uint8_t>& out, uint32_t length)
{
    uint8_t header[NET_PACKET_HEADER_SIZE];
    Net_WriteU32(header, NET_PACKET_MAGIC);
    Net_WriteU32(header + 4, NET_PACKET_HEADER_SIZE);
    Net_WriteU32(header + 8, length);
    out.insert(out.end(), header, header + sizeof header);
}
