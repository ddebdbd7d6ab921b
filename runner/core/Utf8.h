#pragma once
// UTF-8 text helpers for every part of the engine that walks a text by
// characters (script strings, the keyboard string, dialog texts, file names).
//
// Texts are zero-terminated and read without validation: the lead byte
// alone decides how long a character is (1 byte below 0x80, 4 bytes for
// 11110xxx, 3 bytes when bit 0x20 is set, else 2), and continuation bytes
// are taken as they come. A lone continuation byte therefore reads as the
// lead of a two- or three-byte character. A character that the terminator
// cuts short ends at the terminator: no reader here ever steps past it.
//
// Positions: character indexes where a name says so, byte pointers
// otherwise. The reading helpers allocate nothing and keep no state, so
// they may be called from any thread. Helpers that make a text hand out a
// memory-manager block that the caller frees.

#include <cstdint>

struct RValue;

// Longest text a string holder takes (its length is a signed 32-bit count);
// helpers and built-ins that build texts refuse anything longer.
constexpr uint64_t UTF8_MAX_TEXT_BYTES = 0x7FFFFFFE;

// The code point of the character at `*text`; `*text` moves past it, but
// never past the terminator (at the terminator the answer is 0 and the
// pointer stays). Missing bytes of a cut-short character count as 0.
uint32_t UTF8_ReadChar(const char** text);
uint32_t UTF8_ReadChar(char** text);

// Bytes the character starting at `text` occupies, the terminator's
// limit respected (0 at the terminator).
int32_t UTF8_CharBytes(const char* text);

// Writes the 1 to 4 bytes of `codePoint` (unsigned comparisons: anything
// from 0x10000 up takes four bytes, its bits above 21 dropped) and moves
// `*text` past them. No terminator is written.
void UTF8_WriteChar(char** text, uint32_t codePoint);
// Bytes a character with this lead byte has when nothing cuts it short
// (1 for the terminator).
int32_t UTF8_LeadLength(unsigned char lead);

// Bytes `UTF8_WriteChar` writes for `codePoint`.
int32_t UTF8_EncodedLength(uint32_t codePoint);

// Characters up to the terminator; 0 for null.
int32_t UTF8_Length(const char* text);

// The character `index` (0-based) of `text`, or the terminator when the
// text has fewer characters. A negative index counts as 0.
const char* UTF8_CharAt(const char* text, int32_t index);

// Compares at most `n` characters from the starts: 0 when they are equal
// (or `n` is 0 or less); otherwise a's code point minus b's at the first
// difference, the end of a text counting as code point 0.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);

// Compares character by character after mapping each code point to lower
// case (`UTF8_ToLower`), to the end of either text: 0 when both end
// together, otherwise the difference of the unmapped code points where the
// mapped ones differ.
int32_t UTF8_CompareNoCase(const char* a, const char* b);

// 0-based character index of the first occurrence of `needle` in
// `haystack`; -1 when it is absent or either text is empty or null.
int32_t UTF8_Find(const char* needle, const char* haystack);

// The first occurrence of `needle` in `haystack`, searched character by
// character with code points compared exactly; null when absent or the
// haystack is empty. An empty needle is found at the start.
const char* UTF8_FindSubstring(const char* haystack, const char* needle);

// The last character of `text` that is `c1` or `c2` (ASCII characters);
// null when there is none. Characters are delimited from the start, so a
// byte inside a multi-byte character never matches.
const char* UTF8_FindLastOf(const char* text, char c1, char c2);

// `*out` receives a new block (the caller frees it; what `*out` held
// before is not freed) with up to `count` characters from character
// `start` (0-based; below 0 counts as 0); empty when start is at or past
// the end or count is 0 or less.
void UTF8_Substring(char** out, const char* text, int32_t start, int32_t count);

// Deletes in place min(count, characters from `index` to the end)
// characters starting at 1-based character `index`; nothing when the
// index is below 1 or beyond the last character, or count <= 0.
void UTF8_DeleteChars(char** text, int32_t index, int32_t count);

// Replaces `*text` by a new block holding `*text` followed by `more`,
// freeing the old block. Null on either side counts as empty.
void Text_Append(char** text, const char* more);

// `*out` receives a new block (what it held is not freed): `text` with its
// first occurrence of `needle` replaced by `replacement`, or every
// occurrence when `all` is set (searching on after each replaced one, never
// inside the replacement). An empty or absent needle leaves the text as it
// is; a null text gives "". Null when the result would be longer than a
// string can hold (`UTF8_MAX_TEXT_BYTES`).
void UTF8_ReplaceText(char** out, const char* text, const char* needle, const char* replacement, bool all);

// A new block holding the value's text form as the `string` built-in makes
// it (numbers whole or with two decimals, strings as they are, arrays in
// braces).
char* Value_ToNewText(const RValue* value);

// Simple case mapping of one code point, the same in every process locale:
// the code points of the Basic Multilingual Plane that have a single
// lower-case (upper-case) form map to it; everything else, and every code
// point above U+FFFF, maps to itself.
uint32_t UTF8_ToLower(uint32_t codePoint);
uint32_t UTF8_ToUpper(uint32_t codePoint);
