// libFuzzer target: the data-file writer's JSON description reader over
// arbitrary text. Bad text or bad fields must only give false and a message.
#include <cstdint>
#include <string>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/Description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    datafile::DataFileDesc desc;
    std::string error;
    datafile::Description_Parse(text, desc, error);
    return 0;
}
