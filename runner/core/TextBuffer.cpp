#include "runner/core/TextBuffer.h"

#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"

namespace {

uint64_t HalfAgain(uint64_t n)
{
    return n + n / 2;
}

}  // namespace

CTextBuffer::~CTextBuffer()
{
    MemoryManager_Free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}

char* CTextBuffer::Reserve(size_t n)
{
    const uint64_t needed = uint64_t(length) + n + 1;
    // A text no string could hold is refused before it is grown, with the
    // error the string operations give for it, instead of at 4 GB.
    if (needed - 1 > REFSTRING_MAX_LENGTH) {
        Error_Raise("unable to build a string: %llu bytes is longer than the longest string of %llu bytes",
                    static_cast<unsigned long long>(needed - 1),
                    static_cast<unsigned long long>(REFSTRING_MAX_LENGTH));
        return nullptr;
    }
    if (needed > capacity) {
        uint64_t grown = HalfAgain(capacity != 0 ? capacity : n);
        // Half again the length needed; never less than the length plus the
        // terminator, which the half-again rule misses for tiny texts.
        if (grown < needed)
            grown = HalfAgain(needed - 1);
        if (grown < needed)
            grown = needed;
        // Room past the longest string is never taken.
        if (grown > REFSTRING_MAX_LENGTH + 1)
            grown = needed;
        auto* block = static_cast<char*>(
            MemoryManager_Alloc(static_cast<uint32_t>(grown), __FILE__, __LINE__, false));
        if (block == nullptr)
            return nullptr;
        if (text != nullptr)
            std::memcpy(block, text, capacity);
        block[length] = '\0';
        MemoryManager_Free(text);
        text = block;
        capacity = static_cast<uint32_t>(grown);
    }
    return text + length;
}

void CTextBuffer::Advance(size_t n)
{
    if (text == nullptr)
        return;
    length += static_cast<uint32_t>(n);
    text[length] = '\0';
}

void CTextBuffer::Append(const char* appended)
{
    if (appended == nullptr)
        return;
    const size_t n = std::strlen(appended);
    char* at = Reserve(n + 1);
    if (at == nullptr)
        return;
    std::memcpy(at, appended, n + 1);
    length += static_cast<uint32_t>(n);
}
