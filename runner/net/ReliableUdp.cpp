/*
 * Keeps the reliable-mode state in three globals: one sequence counter shared by every slot and
 * peer, a list of peers keyed by slot, address and port, and a list of sent data packets not yet
 * acknowledged. Rely_Send numbers a packet, sends it through the socket table and queues it.
 * Rely_CheckIncoming checks the checksum, records data numbers against their peer so repeats are
 * refused, and takes acknowledged numbers off the pending list. Rely_Tick, called each step,
 * flushes acknowledgements, forgets idle peers and resends or gives up on old packets, and
 * Rely_Forget clears the state of destroyed slots.
 */
#include "runner/net/ReliableUdp.h"

#include <cstring>
#include <list>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Crc32.h"
#include "runner/core/Timing.h"
#include "runner/net/PacketFraming.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"

namespace {

// One remote endpoint seen on one slot. Ring entries from tail up to head are received but not yet
// acknowledged. Older entries stay behind for the duplicate check until head overwrites them.
struct RelyPeer {
    std::string address;
    int32_t port;
    int32_t slot;
    uint32_t ring[RELY_RING_SIZE] = {};
    int32_t head = 0;
    int32_t tail = 0;
    // lastAck is the time of the last flush, which paces the periodic acknowledgement; lastHeard
    // is the time of the last data packet, which decides when the peer is forgotten.
    int64_t lastAck;
    int64_t lastHeard;
};

// The whole built packet is kept, so a resend repeats it byte for byte to the same slot, address
// and port.
struct RelyPending {
    uint32_t sequence;
    std::vector<uint8_t> packet;
    std::string address;
    int32_t port;
    int32_t slot;
    int64_t sentAt;
    int32_t resends = 0;
};

// Starts at 1 and shares its numbers between data and acknowledgement packets. The zero-filled
// ring entries hold 0, which is why the duplicate check skips number 0.
uint32_t g_sequence = 1;
std::list<RelyPeer> g_peers;
std::list<RelyPending> g_pending;

// Returns the full packet size on success, not the socket's own count, and -1 when the slot has no
// socket.
int32_t SendRaw(int32_t slot, const std::string& address, int32_t port, const std::vector<uint8_t>& packet)
{
    vxSocket* socket = SocketTable_Socket(slot);
    if (socket == nullptr)
        return -1;
    const int32_t result = socket->SendTo(address.c_str(), port, packet.data(), uint32_t(packet.size()));
    return result < 0 ? result : int32_t(packet.size());
}

// Example: head 3 and tail 250 give (3 - 250 + 255) % 255 = 8, which is entries 250 to 254 and 0
// to 2.
int32_t Waiting(const RelyPeer& peer) { return (peer.head - peer.tail + RELY_RING_SIZE) % RELY_RING_SIZE; }

// Packs each waiting number as a 4-byte little-endian word into one acknowledgement packet; 3
// waiting numbers give a 12-byte payload. That packet is never queued for resending, and the tail
// moves on even when the send fails.
void FlushAcks(RelyPeer& peer, int64_t now)
{
    if (Waiting(peer) == 0)
        return;
    std::vector<uint8_t> numbers;
    for (int32_t i = peer.tail; i != peer.head; i = (i + 1) % RELY_RING_SIZE) {
        uint8_t word[4];
        Net_WriteU32(word, peer.ring[i]);
        numbers.insert(numbers.end(), word, word + 4);
    }
    SendRaw(peer.slot, peer.address, peer.port,
            Rely_BuildPacket(RELY_TYPE_ACK, g_sequence++, numbers.data(), uint32_t(numbers.size())));
    peer.tail = peer.head;
    peer.lastAck = now;
}

RelyPeer* FindPeer(const char* address, int32_t port, int32_t slot)
{
    for (RelyPeer& peer : g_peers)
        if (peer.port == port && peer.slot == slot && peer.address == address)
            return &peer;
    return nullptr;
}

// False for a number this peer has sent before.
bool RecordReceived(int32_t slot, const char* address, int32_t port, uint32_t sequence)
{
    RelyPeer* peer = FindPeer(address, port, slot);
    const int64_t now = Timing_GetTime();
    if (peer != nullptr) {
        peer->lastHeard = now;
        for (uint32_t seen : peer->ring) {
            if (seen == sequence && sequence != 0) {
                MainConsole->Output("Already received packet %d from %s:%d\n", int32_t(sequence), address, port);
                return false;
            }
        }
    } else {
        // A new peer starts with an empty ring, and both of its timers start at now.
        g_peers.push_back(RelyPeer{address, port, slot, {}, 0, 0, now, now});
        peer = &g_peers.back();
    }
    peer->ring[peer->head] = sequence;
    peer->head = (peer->head + 1) % RELY_RING_SIZE;
    // One more would pass the tail: acknowledge what waits now.
    if (Waiting(*peer) == RELY_RING_SIZE - 1)
        FlushAcks(*peer, now);
    return true;
}

// Only the first pending packet with that number is removed. Numbers that match nothing, such as a
// repeated acknowledgement, are ignored.
void Acknowledge(uint32_t sequence)
{
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->sequence == sequence) {
            g_pending.erase(it);
            return;
        }
    }
}

}  // namespace

std::vector<uint8_t> Rely_BuildPacket(uint32_t type, uint32_t sequence, const uint8_t* payload, uint32_t length)
{
    // The checksum in bytes 0 to 3 is written last, because it covers the type, sequence and
    // payload written before it.
    std::vector<uint8_t> packet(RELY_HEADER_SIZE + length);
    Net_WriteU32(packet.data() + 4, type);
    Net_WriteU32(packet.data() + 8, sequence);
    if (length > 0)
        std::memcpy(packet.data() + RELY_HEADER_SIZE, payload, length);
    Net_WriteU32(packet.data(), CRC32_Buffer(packet.data() + 4, packet.size() - 4));
    return packet;
}

// The packet is queued only when the send succeeded. A 100-byte payload sends 112 bytes and
// returns 100; an empty payload returns -4 even though it was sent and queued.
int32_t Rely_Send(int32_t slot, const char* address, int32_t port, const uint8_t* data, uint32_t size)
{
    const uint32_t sequence = g_sequence++;
    std::vector<uint8_t> packet = Rely_BuildPacket(RELY_TYPE_DATA, sequence, data, size);
    const int32_t sent = SendRaw(slot, address, port, packet);
    if (sent < 0)
        return sent;
    g_pending.push_back(RelyPending{sequence, std::move(packet), address, port, slot, Timing_GetTime()});
    return sent > int32_t(RELY_HEADER_SIZE) ? sent - int32_t(RELY_HEADER_SIZE) : -4;
}

const uint8_t* Rely_CheckIncoming(int32_t slot, const uint8_t* datagram, uint32_t length, const char* address,
                                  int32_t port)
{
    // The length test runs first, so length - 4 cannot wrap for a short datagram.
    if (length < RELY_HEADER_SIZE || Net_ReadU32(datagram) != CRC32_Buffer(datagram + 4, length - 4)) {
        MainConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    // Only the low byte of the type word selects the case.
    const uint32_t type = Net_ReadU32(datagram + 4) & 0xFF;
    const uint32_t sequence = Net_ReadU32(datagram + 8);
    switch (type) {
    case RELY_TYPE_RAW:
        return datagram + 8;
    case RELY_TYPE_DATA:
        return RecordReceived(slot, address, port, sequence) ? datagram + RELY_HEADER_SIZE : nullptr;
    case RELY_TYPE_ACK:
        // Reads each whole 4-byte word after the header; 1 to 3 trailing bytes are ignored.
        for (uint32_t at = RELY_HEADER_SIZE; at + 4 <= length; at += 4)
            Acknowledge(Net_ReadU32(datagram + at));
        return nullptr;
    default:
        MainConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return nullptr;
    }
}

void Rely_Tick(int64_t now)
{
    // Acknowledges a peer at least once per interval while numbers wait. A peer is dropped only
    // when nothing waits for it and it has been silent too long.
    for (auto it = g_peers.begin(); it != g_peers.end();) {
        if (now - it->lastAck > RELY_ACK_INTERVAL_US)
            FlushAcks(*it, now);
        if (Waiting(*it) == 0 && now - it->lastHeard > RELY_PEER_IDLE_US)
            it = g_peers.erase(it);
        else
            ++it;
    }
    // Oldest first; a repeated packet goes to the back with its new time.
    while (!g_pending.empty() && now - g_pending.front().sentAt > RELY_RESEND_INTERVAL_US) {
        RelyPending pending = std::move(g_pending.front());
        g_pending.pop_front();
        // The check comes before the send, so a packet goes out at most 11 times: once sent and 10
        // times repeated.
        if (pending.resends >= RELY_MAX_RESENDS) {
            MainConsole->Output("RELY: packet %d to %s:%d was never acknowledged, giving up.\n",
                                int32_t(pending.sequence), pending.address.c_str(), pending.port);
            continue;
        }
        // A packet whose resend fails leaves the pending list.
        if (SendRaw(pending.slot, pending.address, pending.port, pending.packet) < 0)
            continue;
        pending.sentAt = now;
        ++pending.resends;
        g_pending.push_back(std::move(pending));
    }
}

void Rely_Forget(int32_t slot)
{
    // Any negative slot matches every entry, not only -1.
    g_peers.remove_if([slot](const RelyPeer& p) { return slot < 0 || p.slot == slot; });
    g_pending.remove_if([slot](const RelyPending& p) { return slot < 0 || p.slot == slot; });
}

int32_t Rely_PendingCount() { return int32_t(g_pending.size()); }
