// libFuzzer target: buffer_decompress over arbitrary bytes. A damaged or
// hostile zlib stream is refused or inflates inside the cap, never crashes.
#include <cstdint>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/IBuffer.h"

namespace {

DummyConsole g_quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MainConsole = &g_quiet;
    if (size > 1 << 20)
        return 0;
    Buffer_Standard buffer(int64_t(size), BUFFER_KIND_FIXED, 1);
    if (size > 0)
        std::memcpy(buffer.data, data, size);
    buffer.usedSize = int64_t(size);
    int64_t inflated = 0;
    if (uint8_t* out = buffer.Decompress(&inflated))
        MemoryManager_Free(out);
    return 0;
}
