/*
 * Binds the compiled game's table of functions to the data file's code entries by position and
 * writes the table index of each built-in the compiled code calls. The load installs a link in
 * CodeLink_Current, and CodeLink_GetPair then indexes its table. CodeLink_CheckCodeChunk checks a
 * CODE chunk's header. It then hands CodeLink_CheckNames a reader, CodeChunkEntryName over a
 * CodeChunkView on its stack, which pulls each entry's name out of the image, so the name
 * comparison is the same for any source of names. CodeLink_ResolveBuiltins writes each reference
 * once. The file also holds a few small text helpers.
 */
#include "runner/core/CodeLink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runner/core/BuiltinTable.h"
#include "runner/core/MemoryManager.h"

// Stays null until a link is installed, and while it is null every CodeLink_GetPair call answers
// null.
const CompiledCodeLink* CodeLink_Current = nullptr;

const CompiledFunctionPair* CodeLink_GetPair(int32_t codeIndex)
{
    const CompiledCodeLink* link = CodeLink_Current;
    // Any one of these conditions makes the answer null, so callers treat a missing table and a
    // bad index alike. With codeCount 3, indices 0 to 2 give pairs, while 3 or -1 give null.
    if (link == nullptr || link->functions == nullptr || codeIndex < 0 || codeIndex >= link->codeCount)
        return nullptr;
    return &link->functions[codeIndex];
}

namespace {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatText(const char* format, ...)
{
    // Text past 1,023 bytes is cut, and vsnprintf still terminates the buffer, so the returned
    // string is always whole up to the cut.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void SetMessage(std::string* message, std::string text)
{
    // A null destination lets a caller ask only for the yes-or-no answer of a check.
    if (message != nullptr)
        *message = std::move(text);
}

// A view of one CODE chunk inside the data image, for the name check.
struct CodeChunkView {
    const uint8_t* image;
    size_t imageSize;
    size_t payloadOffset;
    size_t payloadSize;
};

bool ReadU32(const uint8_t* image, size_t imageSize, size_t offset, uint32_t* value)
{
    // The bound is written as a subtraction so that offset + 4 cannot wrap. The four bytes are
    // read little-endian, so bytes 01 00 00 00 give 1.
    if (offset > imageSize || imageSize - offset < 4)
        return false;
    *value = uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 | uint32_t(image[offset + 2]) << 16 |
             uint32_t(image[offset + 3]) << 24;
    return true;
}

// The name of code entry `index`, or null when any offset on the way leaves
// the image or the name has no terminator inside it.
const char* CodeChunkEntryName(int32_t index, void* context)
{
    const CodeChunkView& chunk = *static_cast<const CodeChunkView*>(context);
    uint32_t recordOffset = 0;
    uint32_t nameOffset = 0;
    // Slot i sits after the chunk's u32 count: entry 0 is at payloadOffset + 4 and entry 2 at
    // payloadOffset + 12. CodeLink_CheckCodeChunk has already bounded the count, so these slots
    // lie inside the payload.
    size_t slot = chunk.payloadOffset + 4 + size_t(index) * 4;
    // A record offset of zero counts as damage, just like a read past the end of the image.
    if (!ReadU32(chunk.image, chunk.imageSize, slot, &recordOffset) || recordOffset == 0)
        return nullptr;
    if (!ReadU32(chunk.image, chunk.imageSize, recordOffset, &nameOffset) || nameOffset == 0 ||
        nameOffset >= chunk.imageSize)
        return nullptr;
    const char* name = reinterpret_cast<const char*>(chunk.image + nameOffset);
    // The search for the terminator stops at the end of the image, so a name that runs off it is
    // rejected rather than read past the buffer.
    if (memchr(name, 0, chunk.imageSize - nameOffset) == nullptr)
        return nullptr;
    return name;
}

}  // namespace

bool CodeLink_CheckNames(const CompiledCodeLink& link, int32_t codeEntryCount,
                         const char* (*codeEntryName)(int32_t index, void* context), void* context,
                         std::string* message)
{
    // A file may use the start of the table only (one without code uses
    // none of it); an entry past the table's end has no routine.
    if (codeEntryCount > link.codeCount) {
        SetMessage(message, FormatText("The data file has %d code entries but the program was built with %d",
                                       codeEntryCount, link.codeCount));
        return false;
    }
    for (int32_t i = 0; i < codeEntryCount; ++i) {
        const char* expected = codeEntryName(i, context);
        if (expected == nullptr) {
            SetMessage(message, FormatText("The data file's code entry %d is damaged", i));
            return false;
        }
        // An absent table, or a pair with a null name, compares as empty text, which differs from
        // any non-empty name the file records.
        const char* bound = link.functions != nullptr ? link.functions[i].name : nullptr;
        if (bound == nullptr)
            bound = "";
        if (strcmp(expected, bound) != 0) {
            SetMessage(message,
                       FormatText("Code entry %d is \"%s\" in the data file but \"%s\" in the program", i,
                                  expected, bound));
            return false;
        }
    }
    return true;
}

bool CodeLink_CheckCodeChunk(const CompiledCodeLink& link, const uint8_t* image, size_t imageSize,
                             size_t payloadOffset, size_t payloadSize, std::string* message)
{
    uint32_t count = 0;
    // The payload bound is checked as a subtraction so that offset plus size cannot wrap.
    bool payloadInside =
        image != nullptr && payloadOffset <= imageSize && payloadSize <= imageSize - payloadOffset;
    // Passing payloadOffset + payloadSize as the size keeps the count read inside the payload.
    // Because the OR stops at the first failure, payloadSize is at least 4 before (payloadSize -
    // 4) / 4 is computed, so a 12-byte payload allows at most 2 entries. The INT32_MAX cap makes
    // the later cast to int32_t exact.
    if (!payloadInside || !ReadU32(image, payloadOffset + payloadSize, payloadOffset, &count) ||
        count > (payloadSize - 4) / 4 || count > uint32_t(INT32_MAX)) {
        SetMessage(message, "The data file's code chunk is damaged");
        return false;
    }
    // The view lives on this stack frame and is used only while CodeLink_CheckNames runs, calling
    // back into CodeChunkEntryName with it.
    CodeChunkView chunk{image, imageSize, payloadOffset, payloadSize};
    return CodeLink_CheckNames(link, int32_t(count), CodeChunkEntryName, &chunk, message);
}

int32_t CodeLink_ResolveBuiltins(const CompiledCodeLink& link)
{
    int32_t standIns = 0;
    // With no reference list there is nothing to write, and the count of late-bound names is 0.
    if (link.builtins == nullptr)
        return 0;
    for (CodeBuiltinRef* const* ref = link.builtins; *ref != nullptr; ++ref) {
        const char* name = (*ref)->name != nullptr ? (*ref)->name : "";
        // The index starts as FUNCTION_NOT_FOUND, so a lookup that leaves it untouched still goes
        // through the range check below.
        int32_t index = FUNCTION_NOT_FOUND;
        Function_Find(name, &index);
        // Any index outside the built-in table, not only a negative one, is replaced by
        // Function_BindLate's entry and counted. The answer is how many names took that path.
        if (index < 0 || index >= Function_Count) {
            index = Function_BindLate(name);
            ++standIns;
        }
        (*ref)->index = index;
    }
    return standIns;
}

char* VM_CopyString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The size includes the terminator, which memcpy copies too, so the copy is a complete string.
    // A failed allocation answers null, just as a null input does.
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, false));
    if (copy != nullptr)
        memcpy(copy, text, size);
    return copy;
}

int String_Format(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, size, format, args);
    va_end(args);
    // Any negative result from vsnprintf becomes -1. Otherwise the full length is returned even
    // when size cut the text.
    return length < 0 ? -1 : length;
}

const char* VM_GetCallStackText()
{
    return "";
}
