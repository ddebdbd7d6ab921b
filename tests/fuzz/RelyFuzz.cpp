// libFuzzer target: reliable datagrams as they arrive, on a slot with no
// socket (acknowledgements then go nowhere). A delivered payload must lie
// inside the datagram.
#include <cstdint>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Crc32.h"
#include "runner/core/Timing.h"
#include "runner/net/ReliableUdp.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    CRC32_BuildTable();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    std::vector<uint8_t> datagram(data, data + size);
    // Half the inputs get a valid checksum, so the types behind it are met.
    if (size >= 12 && (data[size - 1] & 1) != 0) {
        const std::vector<uint8_t> fixed =
            Rely_BuildPacket(uint32_t(data[4]) | uint32_t(data[5]) << 8, uint32_t(data[8]) | uint32_t(data[9]) << 8,
                             data + 12, uint32_t(size - 12));
        datagram = fixed;
    }
    const uint8_t* payload =
        Rely_CheckIncoming(3, datagram.data(), uint32_t(datagram.size()), "127.0.0.1", 4000);
    if (payload != nullptr && (payload < datagram.data() || payload > datagram.data() + datagram.size()))
        __builtin_trap();
    // The first byte moves the clock up to 255 s on, so resends, giving up
    // and idle peers are reached too.
    Rely_Tick(Timing_GetTime() + (size > 0 ? int64_t(data[0]) * 1000000 : 0));
    return 0;
}
