// Packet framing, WebSocket frames and the reliable-datagram packet, as
// byte ranges: splits, bounds, protocol errors and the published examples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/PeerProcess.h"
#include "runner/core/Crc32.h"
#include "runner/net/PacketFraming.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/WebSocketCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Packet(const std::string& payload)
{
    Bytes out;
    Packet_AppendHeader(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Every packet the cutter hands out for the stream cut into the pieces.
std::vector<std::string> Cut(PacketCutter& cutter, const Bytes& stream, const std::vector<size_t>& cuts,
                             bool debugger = false)
{
    // The cut offsets are treated as piece ends, and stream.size() is appended so the last piece
    // runs to the end of the stream. With no cuts the stream goes in as one piece; with cuts {3} a
    // 10-byte stream goes in as [0,3) and then [3,10).
    std::vector<std::string> packets;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        // Each piece is a copy that is freed when the iteration ends, so the cutter sees only the
        // bytes of the current Begin call. For the tests to pass, the cutter must carry any partly
        // received packet over to the next call itself.
        Bytes piece(stream.begin() + from, stream.begin() + end);
        from = end;
        cutter.Begin(piece.data(), uint32_t(piece.size()));
        const uint8_t* data;
        uint32_t length;
        // Packets are drained until Next returns anything but Packet. Each one is copied into a
        // string at once, before its piece is released.
        while (cutter.Next(debugger, &data, &length) == PacketResult::Packet)
            packets.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    return packets;
}

// Each packet is built separately, then the three are joined into one stream; the third has an
// empty payload, so it is nothing but a header.
TEST(FramingTest, AStreamSplitAtEveryOffsetYieldsTheSamePackets)
{
    Bytes stream = Packet("first");
    const Bytes second = Packet(std::string(300, 'x'));
    const Bytes empty = Packet("");
    stream.insert(stream.end(), second.begin(), second.end());
    stream.insert(stream.end(), empty.begin(), empty.end());
    PacketCutter whole;
    // The whole stream in a single Begin call gives the reference list that every split must
    // reproduce.
    const std::vector<std::string> expected = Cut(whole, stream, {});
    ASSERT_EQ(expected.size(), 3u);
    // The payload starts twelve bytes into what the cutter returns, so a packet comes out with its
    // header still attached.
    EXPECT_EQ(expected[0].substr(12), "first");
    // Every single split point from 1 to size-1 is tried. Each uses a fresh cutter, so no state is
    // left over from an earlier split.
    for (size_t a = 1; a < stream.size(); ++a) {
        PacketCutter cutter;
        EXPECT_EQ(Cut(cutter, stream, {a}), expected) << "split at " << a;
    }
    // One byte per Begin call, so every header arrives spread over many calls.
    PacketCutter bytewise;
    std::vector<size_t> everyByte;
    for (size_t a = 1; a < stream.size(); ++a)
        everyByte.push_back(a);
    EXPECT_EQ(Cut(bytewise, stream, everyByte), expected);
}

TEST(FramingTest, RawBytesGoOutAsTheyComeAndHugePacketsAreRefused)
{
    PacketCutter cutter;
    // Bytes that do not begin with a packet header come out unchanged as one chunk.
    EXPECT_THAT(Cut(cutter, Bytes{'h', 'e', 'l', 'l', 'o', '!', '!', '!'}, {}), testing::ElementsAre("hello!!!"));
    Bytes huge;
    // Only a header is written, claiming NET_MAX_PACKET + 1 bytes. The cutter must refuse on the
    // header alone, without waiting for a body that never arrives.
    Packet_AppendHeader(huge, NET_MAX_PACKET + 1);
    cutter.Begin(huge.data(), uint32_t(huge.size()));
    const uint8_t* data;
    uint32_t length;
    EXPECT_EQ(cutter.Next(false, &data, &length), PacketResult::TooLarge);
}

TEST(FramingTest, DebuggerFramesAreCutOnlyOnDebuggerSockets)
{
    // Twenty bytes hold a debugger header whose length word is 16, followed by zeros. The length
    // counts the header too, so the frame is the first 16 bytes and 4 bytes are left over.
    Bytes frame(20, 0);
    Net_WriteU32(frame.data(), NET_DEBUGGER_MAGIC);
    Net_WriteU32(frame.data() + 4, NET_DEBUGGER_HEADER_WORD);
    Net_WriteU32(frame.data() + 8, 16);  // a 16-byte frame, then 4 more bytes
    PacketCutter debugger;
    const std::vector<std::string> cut = Cut(debugger, frame, {}, true);
    // On a debugger socket the 16-byte frame comes out first, and the 4 leftover bytes come out as
    // a second chunk.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), 16u);
    PacketCutter plain;
    EXPECT_EQ(Cut(plain, frame, {}).size(), 1u);  // one raw chunk
}

TEST(FramingTest, StrayBytesOnADebuggerSocketLeaveTheFramesAfterThemWhole)
{
    // Builds a 16-byte debugger frame whose last word is the command.
    auto debuggerFrame = [](uint32_t command) {
        Bytes frame(16, 0);
        Net_WriteU32(frame.data(), NET_DEBUGGER_MAGIC);
        Net_WriteU32(frame.data() + 4, NET_DEBUGGER_HEADER_WORD);
        Net_WriteU32(frame.data() + 8, 16);
        Net_WriteU32(frame.data() + 12, command);
        return frame;
    };
    const Bytes stray = {0x5A, 0x5A, 0xDE, 0xC0, 0x5A, 0x5A, 0x5A};  // holds half a magic
    const struct {
        const char* name;
        Bytes after;
    } cases[] = {
        {"a debugger frame", debuggerFrame(7)},
        {"an engine packet", Packet("ping")},
    };
    // Each stream is the stray bytes, then the case's frame or packet, then a closing debugger
    // frame with command 1.
    for (const auto& c : cases) {
        Bytes stream = stray;
        stream.insert(stream.end(), c.after.begin(), c.after.end());
        const Bytes closing = debuggerFrame(1);
        stream.insert(stream.end(), closing.begin(), closing.end());
        for (size_t a = 0; a < stream.size(); ++a) {
            PacketCutter cutter;
            // a == 0 stands for no cut at all: the whole stream goes in one call.
            const std::vector<size_t> cuts = a == 0 ? std::vector<size_t>{} : std::vector<size_t>{a};
            const std::vector<std::string> cut = Cut(cutter, stream, cuts, true);
            // Stray bytes may come out in any number of chunks, so only the last two chunks are
            // pinned. At least one chunk has to come before them.
            ASSERT_GE(cut.size(), 3u) << c.name << " split at " << a;
            EXPECT_EQ(cut[cut.size() - 1], std::string(closing.begin(), closing.end())) << c.name << " split at " << a;
            EXPECT_EQ(cut[cut.size() - 2], std::string(c.after.begin(), c.after.end())) << c.name << " split at " << a;
            std::string strayOut;
            // All chunks before the last two are joined and must equal the stray bytes exactly.
            // None may be lost, and none may be swallowed into the frame that follows.
            for (size_t i = 0; i + 2 < cut.size(); ++i)
                strayOut += cut[i];
            EXPECT_EQ(strayOut, std::string(stray.begin(), stray.end())) << c.name << " split at " << a;
        }
    }
}

TEST(FramingTest, ADatagramHeaderCannotClaimMoreThanTheDatagramHolds)
{
    // The header claims 1000 bytes but only one byte follows. Packet_Payload limits the length to
    // what the datagram really holds, giving 1 here.
    Bytes datagram;
    Packet_AppendHeader(datagram, 1000);
    datagram.push_back('a');
    const uint8_t* payload;
    uint32_t length;
    Packet_Payload(datagram.data(), uint32_t(datagram.size()), &payload, &length);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(*payload, 'a');
}

TEST(WebSocketCodecTest, TheRfcHandshakeExampleGivesItsAcceptValue)
{
    EXPECT_EQ(WebSocket_AcceptValue("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // The header names are in lower case, the Upgrade value is mixed case, and Connection lists
    // two tokens. The upgrade is still expected to succeed.
    const std::string request =
        "GET /chat HTTP/1.1\r\nhost: x\r\nupgrade: WebSocket\r\nconnection: keep-alive, Upgrade\r\n"
        "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string reason;
    const std::string response = WebSocket_UpgradeResponse(request, &reason);
    EXPECT_THAT(response, testing::HasSubstr("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
    // The accept value in the response is checked against the key the client sent; a different key
    // must not match.
    EXPECT_TRUE(WebSocket_ResponseAccepts(response, "dGhlIHNhbXBsZSBub25jZQ=="));
    EXPECT_FALSE(WebSocket_ResponseAccepts(response, "AAAAAAAAAAAAAAAAAAAAAA=="));
    // A request without a Connection header gets an empty response, and the reason is filled in.
    EXPECT_TRUE(WebSocket_UpgradeResponse("GET / HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", &reason).empty());
    EXPECT_EQ(reason, "'Connection' was not sent");
}

struct FrameCase {
    const char* what;
    Bytes wire;
    bool masked;  // the sender was a client
    std::string message;
};

// RFC 6455 section 5.7.
const FrameCase kRfcFrames[] = {
    {"unmasked text", {0x81, 0x05, 'H', 'e', 'l', 'l', 'o'}, false, "Hello"},
    {"masked text", {0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}, true, "Hello"},
    {"fragmented", {0x01, 0x03, 'H', 'e', 'l', 0x80, 0x02, 'l', 'o'}, false, "Hello"},
};

TEST(WebSocketCodecTest, TheRfcExampleFramesDecodeWholeAndSplit)
{
    for (const FrameCase& c : kRfcFrames) {
        // Split 0 gives the first Begin call no bytes at all. Later splits cut through the header,
        // the masking key or the payload.
        for (size_t split = 0; split < c.wire.size(); ++split) {
            WebSocketDecoder decoder(c.masked);
            Bytes wire = c.wire;
            std::string got;
            std::vector<uint8_t> replies;
            const uint8_t* data;
            uint32_t length;
            decoder.Begin(wire.data(), uint32_t(split));
            while (decoder.Next(&data, &length, &replies) == WsResult::Message)
                got.append(reinterpret_cast<const char*>(data), length);
            // The second call gets the rest of the frame. The decoder must carry any partial
            // header or payload over from the first call.
            decoder.Begin(wire.data() + split, uint32_t(wire.size() - split));
            while (decoder.Next(&data, &length, &replies) == WsResult::Message)
                got.append(reinterpret_cast<const char*>(data), length);
            EXPECT_EQ(got, c.message) << c.what << " split at " << split;
        }
    }
}

TEST(WebSocketCodecTest, FramesAreBuiltAsTheRfcShowsThem)
{
    Bytes masked;
    // The key 0x3d21fa37 must land on the wire as 37 fa 21 3d, the byte order of the masked
    // example frame, so the whole frame compares equal.
    WebSocket_AppendFrame(masked, 1, reinterpret_cast<const uint8_t*>("Hello"), 5, true, 0x3d21fa37);
    EXPECT_EQ(masked, kRfcFrames[1].wire);
    Bytes big;
    const Bytes payload(256, 7);
    // 256 bytes do not fit in the 7-bit length of the second byte. So 0x7E follows 0x82, then a
    // two-byte big-endian length 0x0100.
    WebSocket_AppendFrame(big, 2, payload.data(), payload.size(), false, 0);
    EXPECT_THAT(Bytes(big.begin(), big.begin() + 4), testing::ElementsAre(0x82, 0x7E, 0x01, 0x00));
    Bytes huge;
    const Bytes payload64k(65536, 1);
    // 65,536 does not fit in 16 bits either. So 0x7F comes next, followed by an eight-byte
    // big-endian length of 0x10000.
    WebSocket_AppendFrame(huge, 2, payload64k.data(), payload64k.size(), false, 0);
    EXPECT_THAT(Bytes(huge.begin(), huge.begin() + 10),
                testing::ElementsAre(0x82, 0x7F, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00));
}

TEST(WebSocketCodecTest, APingIsAnsweredWithItsPayloadAndTheNextFrameStillDecodes)
{
    WebSocketDecoder client(false);
    // A ping carrying "abc" comes first, then a one-byte binary frame holding "z".
    Bytes wire = {0x89, 0x03, 'a', 'b', 'c', 0x82, 0x01, 'z'};
    std::vector<uint8_t> replies;
    const uint8_t* data;
    uint32_t length;
    client.Begin(wire.data(), uint32_t(wire.size()));
    // The first Next call goes past the ping, adding a pong to replies, and returns the data frame
    // after it.
    ASSERT_EQ(client.Next(&data, &length, &replies), WsResult::Message);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "z");
    // A client's pong is masked: undo it with the key it carries.
    ASSERT_EQ(replies.size(), 2u + 4u + 3u);
    // 0x8A is a final pong. 0x83 has the mask bit set and a length of 3.
    EXPECT_EQ(replies[0], 0x8A);
    EXPECT_EQ(replies[1], 0x83);
    std::string pong;
    // The masking key sits at bytes 2 to 5 and the masked payload starts at byte 6.
    for (int i = 0; i < 3; ++i)
        pong += char(replies[6 + i] ^ replies[2 + i]);
    EXPECT_EQ(pong, "abc");
}

struct ErrorCase {
    const char* what;
    Bytes wire;
    // Chooses the decoder's side, which in turn decides whether masked or unmasked frames are
    // refused.
    bool server;
    WsResult result;
    uint16_t code;
};

TEST(WebSocketCodecTest, ProtocolErrorsAndOversizedFramesEndTheConnection)
{
    // Each frame is fed whole to a fresh decoder. In "over 16 MB" the eight-byte length is
    // 0x01000001 = 16,777,217, one byte past 16 MiB, refused from the header alone. In "long
    // control frame" the length is 128, more than a control frame may carry. The close frame
    // carries status 0x03E8 = 1000.
    const ErrorCase cases[] = {
        {"unmasked frame to a server", {0x82, 0x01, 'x'}, true, WsResult::Failed, 1002},
        {"masked frame to a client", {0x82, 0x81, 0, 0, 0, 0, 'x'}, false, WsResult::Failed, 1002},
        {"continuation with nothing started", {0x80, 0x01, 'x'}, false, WsResult::Failed, 1002},
        {"reserved opcode", {0x83, 0x00}, false, WsResult::Failed, 1002},
        {"reserved bit", {0xC2, 0x00}, false, WsResult::Failed, 1002},
        {"long control frame", {0x89, 0x7E, 0x00, 0x80}, false, WsResult::Failed, 1002},
        {"over 16 MB", {0x82, 0x7F, 0, 0, 0, 0, 0x01, 0, 0, 1}, false, WsResult::Failed, 1009},
        {"close with status", {0x88, 0x02, 0x03, 0xE8}, false, WsResult::Closed, 1000},
    };
    for (const ErrorCase& c : cases) {
        WebSocketDecoder decoder(c.server);
        Bytes wire = c.wire;
        std::vector<uint8_t> replies;
        const uint8_t* data;
        uint32_t length;
        decoder.Begin(wire.data(), uint32_t(wire.size()));
        EXPECT_EQ(decoder.Next(&data, &length, &replies), c.result) << c.what;
        // closeCode must hold the status the decoder ends the connection with: 1002, 1009, or the
        // code a close frame carried.
        EXPECT_EQ(decoder.closeCode, c.code) << c.what;
    }
}

TEST(ReliableUdpTest, APacketIsTwelveBytesLongerAndItsChecksumIsTheRegisterOfTheRest)
{
    // The CRC table is filled before any packet is built and checksummed.
    CRC32_BuildTable();
    const uint8_t payload[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const Bytes packet = Rely_BuildPacket(RELY_TYPE_DATA, 7, payload, sizeof payload);
    // 22 bytes: the 10 payload bytes plus the 12 bytes the packet adds.
    ASSERT_EQ(packet.size(), 22u);
    std::string hex;
    // Hex of everything after the first four bytes, which hold the checksum itself.
    for (size_t i = 4; i < packet.size(); ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", packet[i]);
        hex += two;
    }
    // zlib.crc32 inverts its result at the end, and XOR with 0xFFFFFFFF undoes that. The reference
    // is therefore the raw register over the rest of the packet, printed in decimal with a newline
    // to match the output.
    const std::string python = NetTest_Run("/usr/bin/python3 -c \"import zlib;print(zlib.crc32(bytes.fromhex('" +
                                           hex + "')) ^ 0xFFFFFFFF)\"");
    EXPECT_EQ(std::to_string(Net_ReadU32(packet.data())) + "\n", python);
}

}  // namespace
