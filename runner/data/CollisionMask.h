#pragma once
// The packed form of collision masks in a SPRT record: height rows of
// ceil(width / 8) bytes each; pixel x of a row is bit 7 - (x mod 8) of
// byte floor(x / 8), most significant bit first; a set bit is solid. Masks
// follow one another with no padding. The mask methods and pixel tests of
// `CSprite` live beside these helpers (CollisionMask.cpp).

#include <cstdint>

// Bytes of one packed mask of width x height pixels.
uint64_t CollisionMask_PackedSize(int32_t width, int32_t height);

// Expands one packed mask into width x height bytes of 1 (solid) and 0.
void CollisionMask_Unpack(const uint8_t* packed, int32_t width, int32_t height, uint8_t* out);
