// libFuzzer target: the packet cutter over a received stream cut into two
// reads at a point the input chooses, and the datagram payload bound. Every
// packet handed out must lie inside what was received, and a stream must
// cut the same whole or split.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/net/PacketFraming.h"

namespace {

std::vector<std::string> Cut(const uint8_t* data, size_t size, size_t split, bool debugger, bool* refused)
{
    PacketCutter cutter;
    std::vector<std::string> packets;
    *refused = false;
    for (int part = 0; part < 2 && !*refused; ++part) {
        const size_t from = part == 0 ? 0 : split;
        const size_t to = part == 0 ? split : size;
        std::vector<uint8_t> read(data + from, data + to);  // exact size: overreads show
        cutter.Begin(read.data(), uint32_t(read.size()));
        const uint8_t* packet;
        uint32_t length;
        for (;;) {
            const PacketResult result = cutter.Next(debugger, &packet, &length);
            if (result == PacketResult::TooLarge)
                *refused = true;
            if (result != PacketResult::Packet)
                break;
            packets.emplace_back(reinterpret_cast<const char*>(packet), length);
            const uint8_t* payload;
            uint32_t payloadLength;
            Packet_Payload(packet, length, &payload, &payloadLength);
            if (payload < packet || payload + payloadLength > packet + length)
                std::abort();
        }
    }
    return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool debugger = (data[0] & 1) != 0;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;
    const size_t split = length == 0 ? 0 : data[1] % (length + 1);
    bool refusedWhole = false, refusedSplit = false;
    const std::vector<std::string> whole = Cut(stream, length, length, debugger, &refusedWhole);
    const std::vector<std::string> parts = Cut(stream, length, split, debugger, &refusedSplit);
    // Framed packets come out the same however the stream was split; raw
    // chunks depend on the reads, so only streams of whole packets compare.
    // A packet is framed by its whole header: the magic and the header word
    // (a magic followed by another word starts raw data).
    bool allFramed = !refusedWhole && !refusedSplit;
    for (const std::string& p : whole) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p.data());
        allFramed = allFramed && p.size() >= NET_PACKET_HEADER_SIZE && Net_ReadU32(bytes) == NET_PACKET_MAGIC &&
                    Net_ReadU32(bytes + 4) == NET_PACKET_HEADER_SIZE;
    }
    if (allFramed && whole != parts)
        std::abort();
    return 0;
}
