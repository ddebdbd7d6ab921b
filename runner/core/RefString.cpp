/*
 * Builds and releases reference-counted string holders whose text sits in the same memory-manager
 * block, and makes plain memory-manager copies and joins of C strings. Holders start at count 1
 * and DecRef frees the block when the last reference goes. Every path that would make a text
 * longer than REFSTRING_MAX_LENGTH raises the run-time error first, then gives a holder of no
 * text, null, or an empty repeat.
 */
#include "runner/core/RefString.h"

#include <cstring>

#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/TextBuffer.h"
#include "runner/core/Value.h"

namespace {

RefString* RefStringBlock(size_t textBytes)
{
    // With the text length capped at REFSTRING_MAX_LENGTH, this sum stays under 2^32, so the
    // uint32_t cast below keeps it whole.
    const size_t bytes = sizeof(RefString) + textBytes;
    auto* holder = static_cast<RefString*>(MemoryManager_Alloc(uint32_t(bytes), __FILE__, __LINE__, false));
    if (holder == nullptr)
        MemoryManager_OutOfMemory(bytes);
    holder->count = 1;
    return holder;
}

// True when a text of `length` bytes fits a string; otherwise the run-time
// error is raised and the answer is false.
bool FitsString(size_t length)
{
    if (length <= REFSTRING_MAX_LENGTH)
        return true;
    Error_Raise("a string of %zu bytes is longer than the longest string of %llu bytes", length,
                static_cast<unsigned long long>(REFSTRING_MAX_LENGTH));
    return false;
}

}  // namespace

void RefString::DecRef()
{
    // fetch_sub answers the count before the drop, so only the one caller that saw 1 frees;
    // acquire-release ordering puts every other holder's last use before the free.
    if (__atomic_fetch_sub(&count, 1, __ATOMIC_ACQ_REL) != 1)
        return;
    MemoryManager_Free(this);
}

RefString* RefString_Make(size_t length)
{
    RefString* holder = RefStringBlock(length + 1);
    // holder + 1 is the first byte past the struct, the text room that RefStringBlock added to the
    // block.
    holder->text = reinterpret_cast<char*>(holder + 1);
    holder->text[length] = 0;
    holder->length = int32_t(length);
    return holder;
}

RefString* RefString_New(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // A null text or a too-long one gets a block with no text room, a null text and length 0.
    if (text == nullptr || !FitsString(length)) {
        RefString* holder = RefStringBlock(0);
        holder->text = nullptr;
        holder->length = 0;
        return holder;
    }
    RefString* holder = RefString_Make(length);
    std::memcpy(holder->text, text, length);
    return holder;
}

int RefString_Drop(RefString* holder)
{
    if (holder != nullptr)
        holder->DecRef();
    return 0;
}

char* VM_DuplicateString(const char* text, int32_t* outLength)
{
    if (text == nullptr) {
        if (outLength != nullptr)
            *outLength = 0;
        return nullptr;
    }
    size_t length = std::strlen(text);
    if (!FitsString(length)) {
        if (outLength != nullptr)
            *outLength = 0;
        return nullptr;
    }
    char* copy = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    // The reported length is 0 when the allocation failed, matching the null answer.
    if (outLength != nullptr)
        *outLength = copy != nullptr ? int32_t(length) : 0;
    return copy;
}

char* VM_ConcatStrings(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return VM_CopyString(a != nullptr ? a : b);
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    // The sum is taken in 64 bits so two long texts cannot wrap: 0x40000000 + 0x40000000 =
    // 0x80000000, above the limit, so the error is raised.
    if (uint64_t(lengthA) + lengthB > REFSTRING_MAX_LENGTH) {
        Error_Raise("unable to add strings: %llu bytes is longer than the longest string of %llu bytes",
                    static_cast<unsigned long long>(uint64_t(lengthA) + lengthB),
                    static_cast<unsigned long long>(REFSTRING_MAX_LENGTH));
        return nullptr;
    }
    char* joined = static_cast<char*>(
        MemoryManager_Alloc(uint32_t(lengthA + lengthB + 1), __FILE__, __LINE__, false));
    if (joined == nullptr)
        return nullptr;
    std::memcpy(joined, a, lengthA);
    // b is copied with its NUL, which ends the joined text.
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

void Value_RepeatString(RValue* number, const RValue* string)
{
    // A source that is not a string, or has no holder, repeats the empty text, so the result is an
    // empty string.
    const char* text = "";
    if (Value_Kind(string) == VALUE_STRING && string->pString != nullptr)
        text = string->pString->text;
    int32_t times = Value_ToInt32(number);
    // The product is checked in 64 bits: a 3-byte text repeated 1,000,000,000 times is 3e9 bytes,
    // past the limit, so times becomes 0 and the result is empty.
    if (text != nullptr && times > 0 && uint64_t(std::strlen(text)) * uint64_t(times) > REFSTRING_MAX_LENGTH) {
        Error_Raise("unable to repeat a string %d times: the result is longer than the longest string of %llu bytes",
                    times, static_cast<unsigned long long>(REFSTRING_MAX_LENGTH));
        times = 0;
    }
    CTextBuffer buffer;
    if (text != nullptr && text[0] != '\0') {
        for (int32_t i = 0; i < times; ++i)
            buffer.Append(text);
    }
    // times was read before number is released and overwritten with the buffer's text.
    Value_Release(number);
    Value_SetString(number, buffer.Text());
}
