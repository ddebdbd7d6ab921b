#pragma once
// The two hash functions behind every engine table: MurmurHash3 for names,
// a multiplicative hash for integer keys.

#include <cstdint>

// The published MurmurHash3, x86 32-bit variant, over `length` bytes.
// Values are part of the engine's behaviour (table order, probe paths), so
// the function must stay bit-exact with the reference.
uint32_t MurmurHash3_x86_32(const void* data, int length, uint32_t seed);

// MurmurHash3 of a name's bytes (terminator excluded) with seed 0. The empty
// name and null both hash to 0.
uint32_t Hash_String(const char* text);

// key × 0x9E3779B1 + 1, modulo 2^32. Tables clear bit 31 before use; note
// that a few keys then hash to 0, which such tables must not take for an
// empty slot.
inline uint32_t Hash_Int(int32_t key)
{
    return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u;
}
