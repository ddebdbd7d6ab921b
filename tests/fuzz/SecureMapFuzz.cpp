// libFuzzer target: the stored form of a secure map, as a file or buffer
// hands it in. The first byte chooses whether this machine's tag is put in
// front of the rest (so the Base64 and JSON readers are reached) or the
// rest is taken as it is; either way it loads without a crash, and a map
// it makes is destroyed again.
#include <cstdint>
#include <string>

#include "runner/support/DSMap.h"
#include "runner/support/SecureMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    static const std::string tag = SecureMap_MachineTag();
    std::string stored = (data[0] & 1) != 0 ? tag : std::string();
    stored.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const int32_t map = SecureMap_Decode(stored.c_str(), stored.size());
    if (map >= 0)
        DsMap_Destroy(map);
    return 0;
}
