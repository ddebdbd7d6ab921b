// libFuzzer target: "hiscore.dat" as a player's save area hands it in. Any
// bytes read without a crash; every place then holds a name no longer than
// the longest a file may give, and the table written back reads back to
// the same table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/support/HighScoreTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    Highscore_Clear();
    const std::vector<uint8_t> bytes(data, data + size);
    Highscore_Decode(bytes.data(), uint32_t(bytes.size()));
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place) {
        const char* name = Highscore_GetName(place);
        if (name != nullptr && std::strlen(name) > HIGHSCORE_LONGEST_NAME)
            std::abort();
    }
    const std::vector<uint8_t> written = Highscore_Encode();
    Highscore_Clear();
    Highscore_Decode(written.data(), uint32_t(written.size()));
    if (Highscore_Encode() != written)
        std::abort();
    return 0;
}
