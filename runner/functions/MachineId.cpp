/*
 * Computes a SHA-1 digest as 40 lowercase hex digits, and uses it to turn the machine's systemd
 * machine id plus the game's project name into a per-machine, per-project identifier. The id is
 * read from the first line of /etc/machine-id, joined to the project name with "/", and hashed, so
 * the raw machine id is never returned.
 */
#include "runner/functions/MachineId.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "runner/data/GameHeader.h"

namespace {

// Left rotation of a 32-bit word; bits must lie in 1..31, since a shift by 32 is undefined. The
// callers use only 1, 5 and 30.
uint32_t Sha1Rotate(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

}  // namespace

std::string MachineId_Sha1Hex(const std::string& text)
{
    // The five standard SHA-1 starting words. Each 64-byte block adds its result into them.
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string message = text;
    const uint64_t bits = uint64_t(text.size()) * 8;
    // Padding: one 0x80 byte, then zeros until the length is 56 mod 64, then the bit count as 8
    // big-endian bytes. Empty text gives exactly one 64-byte block. Text of 56 bytes grows to 57,
    // pads to 120 and ends at 128, which is two blocks.
    message.push_back(char(0x80));
    while (message.size() % 64 != 56)
        message.push_back(0);
    for (int i = 7; i >= 0; --i)
        message.push_back(char((bits >> (8 * i)) & 0xFF));
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[80];
        // Each block's bytes are read as sixteen big-endian words. The uint8_t cast stops a
        // negative char from sign-extending.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(uint8_t(message[block + 4 * i])) << 24 | uint32_t(uint8_t(message[block + 4 * i + 1])) << 16
                 | uint32_t(uint8_t(message[block + 4 * i + 2])) << 8 | uint32_t(uint8_t(message[block + 4 * i + 3]));
        for (int i = 16; i < 80; ++i)
            w[i] = Sha1Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const uint32_t t = Sha1Rotate(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = Sha1Rotate(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    // Each snprintf writes 8 hex digits and a terminator. The last terminator lands at index 40,
    // which ends the returned string.
    char hex[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(hex + 8 * i, 9, "%08x", h[i]);
    return hex;
}

std::string Device_GetMachineGuid()
{
    std::ifstream file("/etc/machine-id");
    std::string id;
    // A missing file, an unreadable file or an empty first line all yield the fixed text instead
    // of a hash.
    if (!file || !std::getline(file, id) || id.empty())
        return "NOT SUPPORTED";
    const char* folder = GameHeader.projectName != nullptr ? GameHeader.projectName : "";
    return MachineId_Sha1Hex(id + "/" + folder);
}
