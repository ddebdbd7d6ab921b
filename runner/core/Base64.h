#pragma once
// Base64 with the standard alphabet and "=" padding, as used by the Base64
// built-ins, buffers, the save file and the network layer.

#include <cstddef>

// Writes ceil(length / 3) × 4 characters and a terminator into `outText`;
// the caller provides that much space.
void Base64_Encode(const void* data, size_t length, char* outText);

// The number of bytes `Base64_Decode` can produce from `text`: three for
// every group of four characters before the last group, plus the characters
// of the last group after its first one up to the first "=" or character
// outside the alphabet. Never less than what decoding writes. Null gives 0.
size_t Base64_DecodedSize(const char* text);

// Decodes up to the first "=" or character outside the alphabet (white space
// included: nothing is skipped) and never fails. A final group of 2 or 3
// characters gives 1 or 2 bytes; a single leftover character gives none.
// With `terminate`, at most size − 1 bytes are written and a zero byte
// follows them; without it, up to `size` bytes and no terminator. Bytes that
// do not fit are dropped. Answers the number of bytes written, terminator
// not counted.
size_t Base64_Decode(const char* text, size_t size, void* outBytes, bool terminate);
