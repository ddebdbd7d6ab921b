/*
 * Small helpers: environment copies, power-of-two rounding, UTF-8 counting, the in-place '#'
 * newline rewrite for older games, and blank trimming.
 */
#include "runner/core/SupportVarious.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/core/GameInfo.h"

namespace {

// Blank means any byte up to the space, control characters included; UTF-8 bytes are above 0x7F
// and never blank.
bool IsAsciiBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the UTF-8 character a lead byte starts (no validation).
int Utf8SequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xF0) return 4;
    if (byte >= 0xE0) return 3;
    if (byte >= 0xC0) return 2;
    return 1;
}

}  // namespace

char* Support_GetEnvironmentVariable(const char* name)
{
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    const size_t length = std::strlen(value);
    auto* copy = static_cast<char*>(
        MemoryManager_Alloc(static_cast<uint32_t>(length + 1), __FILE__, __LINE__, false));
    if (copy != nullptr) std::memcpy(copy, value, length + 1);
    return copy;
}

uint32_t Support_NextPowerOfTwo(uint32_t n)
{
    // Above 2^31 the next power would need 33 bits, which bit_ceil cannot give; 5 gives 8, and 8
    // stays 8.
    if (n == 0 || n > (1u << 31)) return 0;
    return std::bit_ceil(n);
}

int Support_Utf8Length(const char* text)
{
    if (text == nullptr) return 0;
    int count = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (!IsContinuationByte(*p)) ++count;
    return count;
}

int Support_ExpandHashNewlines(char* text)
{
    if (text == nullptr) return 0;
    if (Game_NewObjectModel()) return Support_Utf8Length(text);

    const char* in = text;
    // Writing in place works because out never gets ahead of in: each input byte gives at most one
    // output byte.
    char* out = text;
    int count = 0;
    bool afterBackslash = false;
    while (*in != '\0') {
        if (*in == '#') {
            // The backslash was already copied and counted, so "a\#b" becomes "a#b" with a count
            // of 3.
            if (afterBackslash) {
                out[-1] = '#';  // "\#" is a literal '#': it takes the backslash's place
            } else {
                *out++ = '\n';
                ++count;
            }
            ++in;
            // Reset, so in "\##" only the first '#' is literal and the second becomes a newline.
            afterBackslash = false;
            continue;
        }
        afterBackslash = *in == '\\';
        // Copy one whole character, never past the terminating zero.
        const int bytes = Utf8SequenceLength(*in);
        *out++ = *in++;
        for (int i = 1; i < bytes && *in != '\0'; ++i) *out++ = *in++;
        ++count;
    }
    *out = '\0';
    return count;
}

bool Platform_IsBigEndian() { return std::endian::native == std::endian::big; }

bool String_Trim(const char* text, std::string* out)
{
    out->clear();
    if (text == nullptr)
        return false;
    size_t begin = 0;
    size_t end = strlen(text);
    while (begin < end && IsAsciiBlankByte(text[begin]))
        ++begin;
    while (end > begin && IsAsciiBlankByte(text[end - 1]))
        --end;
    out->assign(text + begin, end - begin);
    return true;
}
