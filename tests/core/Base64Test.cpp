/*
 * Tests the Base64 encoder and decoder: the RFC 4648 vectors, round trips at every length from 0
 * to 300, where decoding stops, how the decoded size is counted, and what happens when the output
 * buffer is too small. The helpers prefill their buffers with '#', so a test can see exactly where
 * a terminator was written and where it was not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Base64.h"

namespace {

std::string Encode(const std::string& bytes)
{
    // Four characters per started group of three bytes, plus one for the terminator; for example,
    // 4 bytes need (4+2)/3*4+1 = 9.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '#');
    Base64_Encode(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

std::string DecodeText(const char* text)
{
    const size_t size = Base64_DecodedSize(text) + 1;
    std::vector<char> out(size, '#');
    // true asks for a terminator, and the size passed counts that terminator's byte.
    const size_t written = Base64_Decode(text, size, out.data(), true);
    EXPECT_EQ(out[written], '\0');
    return std::string(out.data(), written);
}

struct Vector {
    const char* plain;
    const char* encoded;
};

// The test vectors of RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},     {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectors)
{
    for (const Vector& v : kRfcVectors) {
        EXPECT_EQ(Encode(v.plain), v.encoded);
        EXPECT_EQ(Base64_DecodedSize(v.encoded), std::strlen(v.plain)) << v.encoded;
        EXPECT_EQ(DecodeText(v.encoded), v.plain);
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    std::string bytes;
    for (int length = 0; length <= 300; ++length) {
        const std::string encoded = Encode(bytes);
        ASSERT_EQ(Base64_DecodedSize(encoded.c_str()), bytes.size());
        std::string decoded(bytes.size(), '\0');
        ASSERT_EQ(Base64_Decode(encoded.c_str(), decoded.size(), decoded.data(), false),
                  bytes.size());
        ASSERT_EQ(decoded, bytes) << length;
        // Each pass appends one byte, length*37+11 cut to a char, so the next length is tested
        // with one more byte.
        bytes.push_back(static_cast<char>(length * 37 + 11));
    }
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    // A space, a newline, a '*' or text after padding ends decoding. An unfinished last group
    // yields only its whole bytes: "Zg" gives "f", and "Z" alone gives nothing.
    const Vector cases[] = {
        {"foo", "Zm9v Zm9v"},     {"foo", "Zm9v\nZm9v"},  {"fo", "Zm8=Zm9v"},
        {"f", "Zg"},              {"fo", "Zm8"},         {"", "Z"},
        {"foo", "Zm9vZ"},         {"", "*Zm9v"},
    };
    for (const Vector& c : cases)
        EXPECT_EQ(DecodeText(c.encoded), c.plain) << c.encoded;
}

TEST(Base64, DecodedSizeCountsOnlyTheLastGroupByItsCharacters)
{
    // nullptr counts as empty, a lone "Q" makes no byte, and "QUJDRA" gives 4 whether or not it
    // carries padding.
    const struct {
        const char* text;
        size_t size;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"Q", 0}, {"QQ==", 1}, {"QUJD", 3}, {"QUJDRA", 4}, {"QUJDRA==", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64_DecodedSize(c.text), c.size) << (c.text ? c.text : "(null)");
}

TEST(Base64, DecodeDropsWhatDoesNotFit)
{
    char out[4];
    std::memset(out, '#', sizeof out);
    // With a terminator, 3 bytes of room hold 2 decoded bytes plus '\0'; without one, all 3 bytes
    // fit and out[3] keeps its '#'.
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 3, out, true), 2u);
    EXPECT_STREQ(out, "fo");
    EXPECT_EQ(out[3], '#');

    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 3, out, false), 3u);
    EXPECT_EQ(std::string(out, 4), "foo#");

    EXPECT_EQ(Base64_Decode("Zm9v", 0, out, true), 0u);
}

}  // namespace
