// libFuzzer target: the achievement cache file as a player's save area
// hands it in. Any bytes decode without a crash into whole entries (a
// record cut short is dropped), and those entries encode and decode to
// themselves.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/support/AchievementCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<AchievementCacheEntry> entries = AchievementCache_Decode(bytes.data(), uint32_t(bytes.size()));
    const std::vector<uint8_t> written = AchievementCache_Encode(entries);
    const std::vector<AchievementCacheEntry> again = AchievementCache_Decode(written.data(), uint32_t(written.size()));
    if (again.size() != entries.size())
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (again[i].kind != entries[i].kind || again[i].name != entries[i].name || again[i].value != entries[i].value)
            std::abort();
    return 0;
}
