#pragma once
// The text form of the data structures: upper-case hex of a little-endian
// byte stream holding a version mark, the structure's own fields and its
// values in one shared value encoding. Games keep these texts in their save
// files, so the form is a stored format: writers produce the newer mark of
// each kind, readers accept both marks, and an optional legacy flag selects
// an older value layout.
//
// A text is outside input. Every count, width and height it gives is held
// against the bytes that are left before anything is allocated, array
// nesting is bounded, and a pointer value never comes back out of a text (it
// reads back as a 64-bit integer), so no text can make the reader allocate
// without bound, recurse without bound or hand a script a made-up address.

#include <cstdint>

struct RValue;
class CStream;

// How `ReadValue` reads: the current layout, the legacy layout (kind, real
// and text always present; the value becomes the text) and the layout of
// the older version marks.
enum DsReadMode : int32_t {
    DS_READ_CURRENT = 0,
    DS_READ_LEGACY = 1,
    DS_READ_OLDER = 2,
};

// Writes the value's kind (low 24 bits: nesting marks are not kept) and its
// payload. Kinds without a text form are written as their kind alone and
// logged on the main console.
void WriteValue(CStream* stream, const RValue* value);
// Releases `value`, then reads one value in `mode`.
void ReadValue(RValue* value, CStream* stream, int32_t mode);

// The smallest number of bytes a value takes in a mode: the bound that
// every count read from a text is held against.
int64_t DsText_MinValueBytes(int32_t mode);

// Hands back the hex text of everything written to `stream` as a new
// memory-manager block (null for an empty stream), which the caller frees.
char* DsText_Finish(CStream* stream);

// Sets `result` to the string `text` and frees the block (a null block
// gives the empty string): how the write built-ins answer.
void DsText_SetResult(RValue& result, char* text);
