#pragma once
// Narrowing of UTF-16 texts that are known to hold only single-byte
// characters (names and numbers handed back by platform calls).

// A new memory-manager text with one byte per UTF-16 code unit of `wide`
// (its low byte) and a terminator; the caller frees it. Null gives null.
char* Common_WideToNarrow(const char16_t* wide);
