#pragma once
// Reliable datagrams: payloads of `network_send_udp` on a socket in
// reliable mode travel in numbered, checksummed packets that the receiver
// acknowledges and the sender repeats until they are acknowledged; the
// receiver drops damaged packets and delivers each number once.
//
// Packet: checksum (CRC-32 register over every byte after it, no final
// inversion), type (1 data, 2 acknowledgement), sequence number, then the
// payload or the acknowledged numbers; all words little-endian.
//
// Bounds this layer keeps: acknowledgements are not acknowledged in turn;
// a packet is repeated at most `RELY_MAX_RESENDS` times; a peer that sent
// nothing for `RELY_PEER_IDLE_US` is forgotten; a peer's ring of received
// numbers is acknowledged at once when it fills. Main thread only.

#include <cstdint>
#include <vector>

constexpr uint32_t RELY_HEADER_SIZE = 12;
constexpr int64_t RELY_ACK_INTERVAL_US = 1000000;
constexpr int64_t RELY_RESEND_INTERVAL_US = 3000000;
constexpr int32_t RELY_MAX_RESENDS = 10;
constexpr int64_t RELY_PEER_IDLE_US = 60000000;
constexpr int32_t RELY_RING_SIZE = 255;

enum : uint32_t { RELY_TYPE_RAW = 0, RELY_TYPE_DATA = 1, RELY_TYPE_ACK = 2 };

// A whole packet with its checksum.
std::vector<uint8_t> Rely_BuildPacket(uint32_t type, uint32_t sequence, const uint8_t* payload, uint32_t length);

// Sends a payload reliably from the socket of `slot`: the payload length,
// a negative send result, or -4 when nothing was sent.
int32_t Rely_Send(int32_t slot, const char* address, int32_t port, const uint8_t* data, uint32_t size);
// Where the deliverable payload of a received datagram begins, or null
// when there is nothing to deliver (damaged, duplicate, acknowledgement).
const uint8_t* Rely_CheckIncoming(int32_t slot, const uint8_t* datagram, uint32_t length, const char* address,
                                  int32_t port);
// The per-step timers at engine time `now` (`Timing_GetTime`, which the
// sends and receipts are stamped with): acknowledgements, resends, idle
// peers.
void Rely_Tick(int64_t now);
// Drops every peer and pending packet of a slot (the slot was destroyed),
// or of every slot for -1.
void Rely_Forget(int32_t slot);
// Packets sent and not yet acknowledged.
int32_t Rely_PendingCount();
