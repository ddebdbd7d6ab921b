// The digest and Base64 string built-ins: RFC 4648 and python3's hashlib as
// oracles, 16-bit units for the unicode forms, files from the save area
// first.
#include <gtest/gtest.h>

#include <string>

#include "core/ValueTestSupport.h"
#include "runner/functions/DigestBuiltins.h"
#include "support/SandboxFixture.h"

namespace {

// Calls a one-argument built-in the way the runner would, with one string argument and no self or
// other instance, and answers the result as text. "<null>" stands for a result with no C string,
// so that result fails a comparison instead of crashing.
std::string CallText(BuiltinFunctionPtr function, const char* text)
{
    RValue argument;
    argument.kind = VALUE_STRING;
    argument.flags = 0;
    argument.pString = nullptr;
    Value_InitString(&argument, text);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    // The result starts undefined so that the built-in alone sets its kind.
    function(result, nullptr, nullptr, 1, &argument);
    const char* out = Value_GetCString(&result);
    std::string answer = out != nullptr ? out : "<null>";
    // Both values are released only after the text has been copied into answer, so the returned
    // string outlives them.
    Value_Release(&result);
    Value_Release(&argument);
    return answer;
}

TEST(DigestBuiltins, Base64FollowsTheStandardAndItsStopRules)
{
    const struct {
        const char* text;
        const char* encoded;
    } rfc4648[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    // Each RFC pair is checked both ways, so decoding must undo encoding, padded forms included.
    for (const auto& c : rfc4648) {
        EXPECT_EQ(CallText(F_Base64Encode, c.text), c.encoded);
        EXPECT_EQ(CallText(F_Base64Decode, c.encoded), c.text);
    }
    // Decoding stops rather than fails. Missing padding is accepted, a '!' or a newline ends the
    // output, and a lone "Q" yields nothing. "QQBC" decodes to the bytes 41 00 42, and the text
    // read back ends at that zero byte, which leaves "A".
    const struct {
        const char* encoded;
        const char* decoded;
    } stops[] = {{"QQ", "A"}, {"QUJD!QUJD", "ABC"}, {"Q", ""}, {"QUJD\nQUJD", "ABC"}, {"QQBC", "A"}};
    for (const auto& c : stops)
        EXPECT_EQ(CallText(F_Base64Decode, c.encoded), c.decoded) << c.encoded;
}

TEST(DigestBuiltins, StringDigestsHashBytesOrSixteenBitUnits)
{
    // The Utf8 forms hash the string's bytes as they are, and the Unicode forms hash each 16-bit
    // unit low byte first. So "A" hashes as 41 00, while the empty string gives the same digest
    // both ways.
    const struct {
        BuiltinFunctionPtr function;
        const char* text;
        const char* digest;  // python3 hashlib over the bytes named
    } cases[] = {
        {F_MD5StringUtf8, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_MD5StringUnicode, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_MD5StringUtf8, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {F_MD5StringUnicode, "A", "8214d1003f68a7d9b0356c0cbd7eee1a"},                       // 41 00
        {F_MD5StringUtf8, "A\xF0\x9F\x98\x80", "d1644a32f9d4173d43e1a53b4cfc3775"},          // the UTF-8 bytes
        {F_MD5StringUnicode, "A\xF0\x9F\x98\x80", "d40909c7bfa7150b45e2f25435b1bb81"},       // 41 00 00 F6 01 00
        {F_SHA1StringUnicode, "A\xF0\x9F\x98\x80", "59b5ee0dfe5ab72ee6c0ad1bd5cd925a9c22c893"},
        {F_SHA1StringUtf8, "h\xC3\xA9llo", "35b5ea45c5e41f78b46a937cc74d41dfea920890"},
        {F_SHA1StringUnicode, "h\xC3\xA9llo", "2981924ae89d39f77207fef872ea1e151bc8d6fb"},  // UTF-16LE
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallText(c.function, c.text), c.digest) << c.text;
}

class DigestFileTest : public SandboxFixture {};

TEST_F(DigestFileTest, FilesAreDigestedFromTheSaveAreaFirst)
{
    // Only the game folder holds f.txt at this point, so its content is the one digested.
    Write(game + "/f.txt", "game");
    EXPECT_EQ(CallText(F_MD5File, "f.txt"), "c8d46d341bea4fd5bff866a65ff8aea9");  // md5sum of "game"
    // A save-area file with the same name then wins over the game folder's file, for both MD5 and
    // SHA-1.
    Write(save + "/f.txt", "abc");
    EXPECT_EQ(CallText(F_MD5File, "f.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallText(F_SHA1File, "f.txt"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // An absent file answers an empty string, not an error.
    EXPECT_EQ(CallText(F_MD5File, "missing.txt"), "");
    EXPECT_EQ(CallText(F_SHA1File, "/etc/hostname"), "");  // outside the sandbox: found nowhere
}

}  // namespace
