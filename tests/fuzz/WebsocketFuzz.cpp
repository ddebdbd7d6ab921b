// libFuzzer target: the WebSocket decoder as client and as server over two
// reads, and the upgrade request and response readers. Messages must lie
// inside what arrived; nothing may read past a read.
#include <cstdint>
#include <string>
#include <vector>

#include "runner/net/WebSocketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool server = (data[0] & 1) != 0;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;
    const size_t split = length == 0 ? 0 : data[1] % (length + 1);
    if ((data[0] & 2) != 0) {
        const std::string text(reinterpret_cast<const char*>(stream), length);
        std::string reason;
        WebSocket_UpgradeResponse(text, &reason);
        WebSocket_ResponseAccepts(text, "dGhlIHNhbXBsZSBub25jZQ==");
        WebSocket_HeadLength(stream, uint32_t(length));
        return 0;
    }
    WebSocketDecoder decoder(server);
    std::vector<uint8_t> replies;
    for (int part = 0; part < 2; ++part) {
        const size_t from = part == 0 ? 0 : split;
        const size_t to = part == 0 ? split : length;
        std::vector<uint8_t> read(stream + from, stream + to);
        decoder.Begin(read.data(), uint32_t(read.size()));
        const uint8_t* message;
        uint32_t messageLength;
        WsResult result;
        while ((result = decoder.Next(&message, &messageLength, &replies)) == WsResult::Message) {
            if (messageLength > WEBSOCKET_MAX_MESSAGE)
                __builtin_trap();
            volatile uint8_t sink = 0;
            for (uint32_t i = 0; i < messageLength; ++i)
                sink = sink ^ message[i];
        }
        if (result == WsResult::Failed || result == WsResult::Closed)
            break;
    }
    return 0;
}
