/*
 * Computes MD5 and SHA-1 digests incrementally: Init loads the starting words, Update buffers
 * bytes into a 64-byte block and runs the block function whenever one fills, and Final pads with
 * 0x80, zeros and the bit length. MD5 finds its partial-block length from its running bit count.
 * SHA-1 keeps an explicit `index` and `computed`/`corrupted` flags that turn later updates into
 * failures. The Hex functions read only `digest` or `hash`, so each must follow its matching
 * Final.
 */
#include "runner/support/Digest.h"

#include <cstdio>
#include <cstring>

namespace {

// Callers pass only shifts from 1 to 30, so `32 - n` stays a valid shift.
uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// MD5 reads message words little-endian whatever the host's byte order.
uint32_t LoadLE(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t kMD5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// One row per 16-step round, indexed by `i % 4` within the row.
constexpr int kMD5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void MD5_Init(MD5Context* context)
{
    // Zeroing the bit count also means no bytes are buffered.
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5_Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        // Each round has its own function and word order: step 17 takes k = (85+1) % 16 = 6, step
        // 33 takes (99+5) % 16 = 8, step 50 takes 350 % 16 = 14.
        const int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        const uint32_t next = b + Rotate(a + f + kMD5Sine[i] + x[k], kMD5Shift[round][i % 4]);
        // The words shift roles each step: d to a, c to d, b to c, and the new value to b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding onto the incoming state chains each block to the ones before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5_Update(MD5Context* context, const void* data, uint64_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Buffered bytes come from the count before this update: 100 bytes is 800 bits, 800 >> 3 =
    // 100, and 100 & 63 = 36 bytes wait.
    uint32_t used = (context->bitCount[0] >> 3) & 63;
    // Widening to 64 bits lets a carry from the low word reach the high one.
    const uint64_t bits = (uint64_t(context->bitCount[1]) << 32 | context->bitCount[0]) + (length << 3);
    context->bitCount[0] = uint32_t(bits);
    context->bitCount[1] = uint32_t(bits >> 32);
    // A partial block is topped up first; if input runs out before 64 bytes, the call ends with
    // them kept.
    if (used > 0) {
        const uint64_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context->block + used, in, size_t(take));
        in += take;
        length -= take;
        used += uint32_t(take);
        if (used < 64)
            return;
        MD5_Transform(context->state, context->block);
    }
    // Whole blocks are hashed straight from the input; a shorter tail goes to the block's start,
    // where the bit count will find it.
    for (; length >= 64; in += 64, length -= 64)
        MD5_Transform(context->state, in);
    if (length > 0)
        std::memcpy(context->block, in, size_t(length));
}

void MD5_Final(MD5Context* context)
{
    // Captured before padding, since the padding updates raise the count.
    uint8_t count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = uint8_t(context->bitCount[i / 4] >> (8 * (i % 4)));
    const uint32_t used = (context->bitCount[0] >> 3) & 63;
    static const uint8_t kPadding[64] = {0x80};
    // Pads so the 8 length bytes end a block: 36 buffered adds 20; 60 buffered adds 120 - 60 = 60,
    // leaving 56 in the next block. Only the first padding byte is 0x80.
    MD5_Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    MD5_Update(context, count, 8);
    // State words are written low byte first.
    for (int i = 0; i < 16; ++i)
        context->digest[i] = uint8_t(context->state[i / 4] >> (8 * (i % 4)));
}

void SHA1_Init(SHA1Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->hash[0] = 0x67452301;
    context->hash[1] = 0xEFCDAB89;
    context->hash[2] = 0x98BADCFE;
    context->hash[3] = 0x10325476;
    context->hash[4] = 0xC3D2E1F0;
}

void SHA1_ProcessBlock(SHA1Context* context)
{
    // The first 16 words are the block read big-endian; each later one is a rotated XOR of four
    // earlier ones.
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        const uint8_t* p = context->block + 4 * t;
        w[t] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    for (int t = 16; t < 80; ++t)
        w[t] = Rotate(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2], d = context->hash[3],
             e = context->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t next = Rotate(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = next;
    }
    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    // Marks the block empty for Update and PadMessage, which call this whenever it fills.
    context->index = 0;
}

void SHA1_Update(SHA1Context* context, const void* data, uint64_t length)
{
    if (length == 0)
        return;
    if (context->computed || context->corrupted) {
        context->corrupted = true;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint64_t bits = uint64_t(context->lengthHigh) << 32 | context->lengthLow;
    // Refuses input that would carry the bit count past 64 bits; dividing first keeps the test
    // from overflowing.
    if (length > (UINT64_MAX - bits) / 8) {
        context->corrupted = true;
        return;
    }
    const uint64_t total = bits + length * 8;
    context->lengthLow = uint32_t(total);
    context->lengthHigh = uint32_t(total >> 32);
    while (length > 0) {
        // With an empty block, whole 64-byte pieces are hashed at once; otherwise bytes fill the
        // block, hashed when it reaches 64.
        if (context->index == 0 && length >= 64) {
            std::memcpy(context->block, in, 64);
            SHA1_ProcessBlock(context);
            in += 64;
            length -= 64;
            continue;
        }
        const uint64_t room = uint64_t(64 - context->index);
        const uint64_t take = length < room ? length : room;
        std::memcpy(context->block + context->index, in, size_t(take));
        context->index += int32_t(take);
        in += take;
        length -= take;
        if (context->index == 64)
            SHA1_ProcessBlock(context);
    }
}

void SHA1_PadMessage(SHA1Context* context)
{
    // The marker fits because index is reset whenever the block fills. Past 56 bytes the length
    // cannot fit: with 60 buffered the marker makes 61, three zeros end the block, and 56 zeros
    // start the next.
    context->block[context->index++] = 0x80;
    if (context->index > 56) {
        std::memset(context->block + context->index, 0, size_t(64 - context->index));
        SHA1_ProcessBlock(context);
    }
    std::memset(context->block + context->index, 0, size_t(56 - context->index));
    // Bit length, big-endian, high word first, in bytes 56 to 63.
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = uint8_t(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = uint8_t(context->lengthLow >> (24 - 8 * i));
    }
    SHA1_ProcessBlock(context);
}

int32_t SHA1_Final(SHA1Context* context)
{
    if (context->corrupted)
        return 0;
    // Padding happens once; a second Final returns 1 unchanged, and `computed` makes later
    // nonempty updates corrupt the context.
    if (!context->computed) {
        SHA1_PadMessage(context);
        std::memset(context->block, 0, sizeof context->block);
        context->lengthLow = context->lengthHigh = 0;
        context->computed = true;
    }
    return 1;
}

std::string MD5_Hex(const MD5Context& context)
{
    // The last snprintf's terminator needs the 33rd byte; only 32 digits are kept.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
    return std::string(text, 32);
}

std::string SHA1_Hex(const SHA1Context& context)
{
    char text[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", context.hash[i]);
    return std::string(text, 40);
}
