/*
 * Implements Base64 and MD5 / SHA-1 built-ins over strings and files. Each built-in takes its
 * first argument through TextArgument, which never yields null. The string digests hash either the
 * raw UTF-8 bytes or the 16-bit unit form built by Units, and answer the hexadecimal text of the
 * finished context. The file digests stream the file through FeedFile in 64 KiB chunks into one
 * context, and answer an empty string when the file is found nowhere or cannot be opened.
 */
#include "runner/functions/DigestBuiltins.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Base64.h"
#include "runner/core/Value.h"
#include "runner/core/Utf8.h"
#include "runner/support/Digest.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Gives "" both when no argument is passed and when VXGS yields null, so callers can pass the
// result to strlen without a check.
const char* TextArgument(int argc, RValue* args)
{
    if (argc < 1)
        return "";
    const char* text = VXGS(args, 0);
    return text != nullptr ? text : "";
}

// The text as 16-bit units, little-endian: one unit per character, and a
// second unit holding the code point shifted right by 16 for characters
// past U+FFFF (the form digests stored by other games have; not UTF-16
// surrogates).
std::vector<uint8_t> Units(const char* text)
{
    std::vector<uint8_t> bytes;
    for (;;) {
        // UTF8_ReadChar advances `text`; a zero code point ends the loop, so the text stops at its
        // first NUL byte. For example, 'A' gives 41 00, and U+1F600 gives 00 F6 01 00.
        const uint32_t c = UTF8_ReadChar(&text);
        if (c == 0)
            break;
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
        if (c >= 0x10000) {
            bytes.push_back(uint8_t(c >> 16));
            bytes.push_back(uint8_t(c >> 24));
        }
    }
    return bytes;
}

// Feeds the file's bytes (the save area's copy first, then the game's);
// false when it is found nowhere or cannot be read.
template <typename Feed>
bool FeedFile(const char* name, Feed feed)
{
    std::string path;
    // The save area is checked first, so a copy there hides a game file of the same name.
    if (File_ExistsSavePath(name))
        path = SaveSandbox_WritePath(name);
    else if (File_ExistsReadPath(name))
        path = SaveSandbox_ReadPath(name);
    // An empty path means neither area holds the file.
    if (path.empty())
        return false;
    const int fd = File_OpenRegular(path);
    if (fd < 0)
        return false;
    char chunk[65536];
    for (;;) {
        // A zero count (end of file) ends the loop, and so does a negative one; every chunk read
        // before that has already been fed.
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        feed(chunk, size_t(n));
    }
    close(fd);
    return true;
}

// One-shot digest of a memory block; the file forms drive the context step by step instead.
std::string Md5Of(const void* data, size_t size)
{
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, data, size);
    MD5_Final(&context);
    return MD5_Hex(context);
}

std::string Sha1Of(const void* data, size_t size)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, data, size);
    SHA1_Final(&context);
    return SHA1_Hex(context);
}

}  // namespace

void F_Base64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = TextArgument(argc, args);
    const size_t length = std::strlen(text);
    // Four characters per 3-byte group, rounded up, plus one byte. The vector is zero-filled, so
    // that byte stays a terminator for Value_SetString. For example, length 4 gives (6 / 3) * 4 +
    // 1 = 9 bytes.
    std::vector<char> encoded((length + 2) / 3 * 4 + 1);
    Base64_Encode(text, length, encoded.data());
    Value_SetString(&result, encoded.data());
}

void F_Base64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = TextArgument(argc, args);
    // Decoding stops at the first character outside the alphabet; the
    // result ends at the first zero byte decoded.
    std::vector<char> decoded(std::strlen(text) * 3 / 4 + 4);
    // The zero-filled buffer is strlen * 3 / 4 + 4 bytes, so zeros always follow the decoded
    // bytes. For example, 8 input characters give 6 + 4 = 10 bytes.
    Base64_Decode(text, decoded.size(), decoded.data(), true);
    Value_SetString(&result, decoded.data());
}

void F_MD5StringUtf8(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = TextArgument(argc, args);
    // Hashes the UTF-8 bytes up to the first NUL, which is the length strlen gives.
    Value_SetString(&result, Md5Of(text, std::strlen(text)).c_str());
}

void F_MD5StringUnicode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Hashes the 16-bit unit bytes, so results differ from the UTF-8 form for any character above
    // U+007F.
    const std::vector<uint8_t> units = Units(TextArgument(argc, args));
    Value_SetString(&result, Md5Of(units.data(), units.size()).c_str());
}

void F_SHA1StringUtf8(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = TextArgument(argc, args);
    Value_SetString(&result, Sha1Of(text, std::strlen(text)).c_str());
}

void F_SHA1StringUnicode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::vector<uint8_t> units = Units(TextArgument(argc, args));
    Value_SetString(&result, Sha1Of(units.data(), units.size()).c_str());
}

void F_MD5File(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    MD5Context context;
    MD5_Init(&context);
    // The context is initialised before FeedFile, so the chunks accumulate in file order.
    const bool found = FeedFile(TextArgument(argc, args), [&](const char* data, size_t n) { MD5_Update(&context, data, n); });
    MD5_Final(&context);
    // Final runs even when the file was not found, but then the answer is "" and the digest is not
    // used.
    Value_SetString(&result, found ? MD5_Hex(context).c_str() : "");
}

void F_SHA1File(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SHA1Context context;
    SHA1_Init(&context);
    const bool found =
        FeedFile(TextArgument(argc, args), [&](const char* data, size_t n) { SHA1_Update(&context, data, n); });
    SHA1_Final(&context);
    Value_SetString(&result, found ? SHA1_Hex(context).c_str() : "");
}
