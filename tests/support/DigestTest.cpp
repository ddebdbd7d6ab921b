// MD5 and SHA-1 against the published vectors (RFC 1321 A.5, RFC 3174) and
// python3's hashlib at the lengths where the padding changes blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/support/Digest.h"

namespace {

// Feeds data to MD5 in pieces of at most piece bytes, with the last piece shorter. For example,
// 100 bytes by 37 go in as 37, 37 and 26, and empty data gets no update at all.
std::string Md5(const std::string& data, size_t piece)
{
    MD5Context context;
    MD5_Init(&context);
    for (size_t at = 0; at < data.size(); at += piece)
        MD5_Update(&context, data.data() + at, std::min(piece, data.size() - at));
    MD5_Final(&context);
    return MD5_Hex(context);
}

// Feeds data the same way for SHA-1, whose Final answers 1 when it finishes and is checked on
// every call.
std::string Sha1(const std::string& data, size_t piece)
{
    SHA1Context context;
    SHA1_Init(&context);
    for (size_t at = 0; at < data.size(); at += piece)
        SHA1_Update(&context, data.data() + at, std::min(piece, data.size() - at));
    EXPECT_EQ(SHA1_Final(&context), 1);
    return SHA1_Hex(context);
}

// Byte i is (7i+1) mod 256, giving 1, 8, 15 and so on. Since 7 is odd, no byte repeats within 256
// bytes.
std::string Pattern(size_t n)
{
    std::string data;
    for (size_t i = 0; i < n; ++i)
        data += char((i * 7 + 1) & 255);
    return data;
}

// Joins times copies of unit, so 80 copies of the 8-byte unit make 640 bytes.
std::string Repeat(const std::string& unit, size_t times)
{
    std::string data;
    for (size_t i = 0; i < times; ++i)
        data += unit;
    return data;
}

// Both digests pad with one byte and an 8-byte length into 64-byte blocks. So 55 bytes fit in one
// block while 56 need two, and 119 fit in two while 120 need three.
TEST(Digest, PublishedVectorsAndBlockBoundaries)
{
    const struct {
        std::string data;
        const char* md5;   // null: not checked
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
         nullptr},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {Repeat("01234567", 80), nullptr, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        {Pattern(55), "8c3eb046bcdb1f0ffe75fdbaf890cf13", "04bb34aef4880b625e6b1564a014abd25fc02bfe"},
        {Pattern(56), "d5e0fa3122448ddd3d843a9c5ed9e839", "83b9fcb6d3e3b20f376ab989a1b6353bcc6c0f44"},
        {Pattern(63), "1dd0d6ddeb881b118518c2881555f34b", "ab15090e8dbe512f3733350f9623ab11f9b5165b"},
        {Pattern(64), "7b412e00d38c31b0845a4f502d39d5e3", "54305ee7e4c7bc5a96afc6d1994fc52d9bcb665f"},
        {Pattern(65), "ba03b626aceb7b09c86c2d544afe1dce", "5985422a25357371ebd2a7f6ecd7eebed43db42c"},
        {Pattern(119), "dac58560b386c3d5b29ebbdec5197e10", "6839d6c27f22ed884ac43ae6bd3bfcee9e04b938"},
        {Pattern(120), "6818845a0494b5fade3155f6a8e47b15", "8c40517a14ab8b78fd4b8958f4e31254a34c3fb0"},
    };
    // Fed whole, a byte at a time and in pieces that straddle blocks.
    for (const auto& c : cases) {
        // A piece one longer than the data feeds it in a single update, a piece of 1 feeds it byte
        // by byte, and 37 makes pieces that cross block edges.
        for (size_t piece : {c.data.size() + 1, size_t(1), size_t(37)}) {
            if (c.md5 != nullptr) {
                EXPECT_EQ(Md5(c.data, piece), c.md5) << c.data.size() << " by " << piece;
            }
            if (c.sha1 != nullptr) {
                EXPECT_EQ(Sha1(c.data, piece), c.sha1) << c.data.size() << " by " << piece;
            }
        }
    }
}

// After finishing, only an update that carries bytes changes what Final answers: it stays 1 until
// the "d" is added and becomes 0 after it.
TEST(Digest, AnUpdateAfterTheEndCorruptsASha1)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, "abc", 3);
    // ASSERT stops the test if the first Final fails, since every later check relies on a finished
    // context.
    ASSERT_EQ(SHA1_Final(&context), 1);
    EXPECT_EQ(SHA1_Final(&context), 1);  // finishing twice changes nothing
    EXPECT_EQ(SHA1_Hex(context), "a9993e364706816aba3e25717850c26c9cd0d89d");
    SHA1_Update(&context, "", 0);  // nothing to add is no update
    EXPECT_EQ(SHA1_Final(&context), 1);
    SHA1_Update(&context, "d", 1);
    EXPECT_EQ(SHA1_Final(&context), 0);
}

}  // namespace
