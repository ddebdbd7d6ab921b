/*
 * Narrows UTF-16 text to one byte per code unit by keeping its low byte.
 */
#include "runner/core/WideText.h"

#include <cstddef>
#include <cstdint>

#include "runner/core/MemoryManager.h"

char* Common_WideToNarrow(const char16_t* wide)
{
    if (wide == nullptr)
        return nullptr;
    size_t units = 0;
    while (wide[units] != 0)
        ++units;
    // Refused lengths keep units + 1 within the uint32_t size the allocator takes.
    if (units >= 0xFFFFFF00u)
        return nullptr;
    auto* narrow = static_cast<char*>(
        MemoryManager_Alloc(static_cast<uint32_t>(units + 1), __FILE__, __LINE__, false));
    if (narrow == nullptr)
        return nullptr;
    for (size_t i = 0; i < units; ++i)
        narrow[i] = static_cast<char>(wide[i] & 0xFF);
    narrow[units] = '\0';
    return narrow;
}
