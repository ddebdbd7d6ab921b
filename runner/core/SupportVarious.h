#pragma once
// Small platform and text helpers shared by built-ins, drawing and input.

#include <cstdint>
#include <string>

// A new memory-manager copy of the variable's value (UTF-8), or null when
// it is not set. The caller frees it.
char* Support_GetEnvironmentVariable(const char* name);

// The smallest power of two >= n; 0 gives 0, and so does anything above
// 2^31, for which no power fits in 32 bits.
uint32_t Support_NextPowerOfTwo(uint32_t n);

// Older games write '#' for a line break and "\#" for a literal '#'. Without
// the new object model the text is rewritten in place that way; with it the
// text is left alone. Answers the number of UTF-8 characters of the result
// (null gives 0).
int Support_ExpandHashNewlines(char* text);

// Number of UTF-8 characters before the terminating zero (lead bytes).
int Support_Utf8Length(const char* text);

bool Platform_IsBigEndian();

// `text` without its leading and trailing ASCII blanks (control characters
// and the space); other bytes, UTF-8 ones included, are kept. The caller's
// text is not touched. Null stays null (answers false).
bool String_Trim(const char* text, std::string* out);
