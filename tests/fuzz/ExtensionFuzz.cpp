// libFuzzer target: the extension chunk of a data file. The input is a
// whole data file whose EXTN chunk is read (or, without one, the input read
// as the chunk itself at offset 0). Any input is read or refused without a
// crash, and what is read holds only ids the tables can take.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/net/ExtensionPackage.h"
#include "runner/net/ExtensionReader.h"

namespace {

uint32_t Word(const uint8_t* at)
{
    uint32_t value = 0;
    memcpy(&value, at, 4);
    return value;
}

// The EXTN payload of a container, if the input is one.
bool FindChunk(const uint8_t* data, size_t size, uint32_t* offset, uint32_t* length)
{
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t chunk = Word(data + at + 4);
        if (chunk > size - at - 8)
            return false;
        if (memcmp(data + at, "EXTN", 4) == 0) {
            *offset = uint32_t(at + 8);
            *length = chunk;
            return true;
        }
        at += 8 + size_t(chunk);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The reader may keep nothing pointing into the input: copy it so that
    // a later read of a freed input would show.
    std::vector<uint8_t> image(data, data + size);
    uint32_t offset = 0;
    uint32_t length = uint32_t(size);
    FindChunk(image.data(), image.size(), &offset, &length);
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    std::string error;
    const bool read = ExtensionReader_Read(image.data(), uint32_t(image.size()), offset, length, &packages, &error);
    if (!read && (!packages.empty() || error.empty()))
        std::abort();
    image.clear();
    for (const auto& package : packages) {
        if (package == nullptr)
            continue;
        package->FindFunction("f");
        for (int32_t f = 0; f < package->FileCount(); ++f) {
            const CExtensionFile* file = package->File(f);
            for (int32_t i = 0; i < file->FunctionCount(); ++i) {
                const CExtensionFunction* function = file->Function(i);
                if (function->id < 0 || function->id >= EXTENSION_ID_LIMIT)
                    std::abort();
                volatile size_t touch = function->name.size() + function->externalName.size();
                (void)touch;
            }
        }
    }
    return 0;
}
