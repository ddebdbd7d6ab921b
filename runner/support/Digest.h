#pragma once
// MD5 and SHA-1 with an incremental interface: init, any number of
// updates, final. Each caller keeps its context for one digest and formats
// the result itself (`MD5_Hex`, `SHA1_Hex` give the usual lower-case text).

#include <cstdint>
#include <string>

struct MD5Context {
    uint32_t bitCount[2];  // low word first
    uint32_t state[4];
    uint8_t block[64];
    uint8_t digest[16];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* data, uint64_t length);
// Pads, appends the bit count and stores the 16 digest bytes.
void MD5_Final(MD5Context* context);
void MD5_Transform(uint32_t state[4], const uint8_t block[64]);

struct SHA1Context {
    uint32_t hash[5];
    uint32_t lengthLow;  // message length in bits
    uint32_t lengthHigh;
    int32_t index;       // bytes waiting in the block
    uint8_t block[64];
    bool computed;
    bool corrupted;
};

void SHA1_Init(SHA1Context* context);
// Adding to a finished or corrupted context, or past 2^64 bits, corrupts it.
void SHA1_Update(SHA1Context* context, const void* data, uint64_t length);
void SHA1_PadMessage(SHA1Context* context);
void SHA1_ProcessBlock(SHA1Context* context);
// 1 with the digest in `hash`; 0 for a corrupted context.
int32_t SHA1_Final(SHA1Context* context);

// The finished digests as lower-case hexadecimal text (32 and 40 digits).
std::string MD5_Hex(const MD5Context& context);
std::string SHA1_Hex(const SHA1Context& context);
