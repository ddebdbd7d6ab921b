/*
 * Encodes bytes as standard Base64 text with "=" padding, and decodes such text into a caller
 * buffer of bounded size. Decoding maps each character to its 6-bit value and gathers four values
 * at a time. Each full or final group then yields up to three bytes through a sink that drops
 * whatever exceeds its limit. Base64_DecodedSize works out the output size from the text length
 * and the last group alone, so callers can size the buffer before decoding.
 */
#include "runner/core/Base64.h"

#include <cstdint>
#include <cstring>

namespace {

// A character's position here is its 6-bit value; Base64_CharValue computes the inverse by
// character ranges instead of searching this string.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character, or -1 for one outside the alphabet.
int Base64_CharValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects decoded bytes into the caller's space, dropping what does not fit.
struct ByteSink {
    uint8_t* out;
    size_t limit;
    size_t written = 0;

    void Put(uint32_t byte)
    {
        if (written < limit)
            out[written++] = static_cast<uint8_t>(byte & 0xFF);
    }
};

void Base64_EmitGroup(ByteSink& sink, const int* c, int count)
{
    // Two values give one byte, three give two, four give three, one gives none; Put keeps only
    // the low 8 bits. For "TWE" (19, 22, 4): (19<<2)|(22>>4) = 77 'M', then (22<<4)|(4>>2) = 353,
    // masked to 97 'a'.
    if (count >= 2) sink.Put((c[0] << 2) | (c[1] >> 4));
    if (count >= 3) sink.Put((c[1] << 4) | (c[2] >> 2));
    if (count >= 4) sink.Put((c[2] << 6) | c[3]);
}

}  // namespace

void Base64_Encode(const void* data, size_t length, char* outText)
{
    const auto* in = static_cast<const uint8_t*>(data);
    char* out = outText;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, split high first into four 6-bit indexes.
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    // rest is 0, 1 or 2; the missing bytes count as zero, one leftover byte gives two characters
    // and "==", two give three and "=".
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2)
            v |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

size_t Base64_DecodedSize(const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    if (length == 0)
        return 0;
    // Start of the last group of four, counting a short tail as a group: length 10 gives (13 & ~3)
    // - 4 = 8, so 6 bytes come before it.
    const size_t lastGroup = ((length + 3) & ~size_t(3)) - 4;
    size_t size = lastGroup / 4 * 3;
    for (size_t i = lastGroup + 1; i < length && Base64_CharValue(text[i]) >= 0; ++i)
        ++size;
    return size;
}

size_t Base64_Decode(const char* text, size_t size, void* outBytes, bool terminate)
{
    // Returning here also keeps size - 1 below from wrapping around with terminate.
    if (size == 0 || outBytes == nullptr)
        return 0;
    ByteSink sink{static_cast<uint8_t*>(outBytes), terminate ? size - 1 : size};
    if (text != nullptr) {
        int group[4] = {};
        int count = 0;
        for (const char* p = text; *p != '\0'; ++p) {
            const int value = Base64_CharValue(*p);
            if (value < 0)
                break;
            group[count++] = value;
            if (count == 4) {
                Base64_EmitGroup(sink, group, 4);
                count = 0;
            }
        }
        // Flushes the 0 to 3 values left when the text ends or decoding stops; only the first
        // count entries of group are read.
        Base64_EmitGroup(sink, group, count);
    }
    // written never exceeds size - 1 here, so the zero byte stays inside the buffer.
    if (terminate)
        sink.out[sink.written] = 0;
    return sink.written;
}
