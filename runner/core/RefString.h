#pragma once
// The shared holder behind string values.
//
// A string value points at a `RefString`; copying the value only raises the
// holder's count. The text lives in the same memory-manager block, right
// after the holder (one allocation per string, and the text on the holder's
// cache line when it is short), and never changes while the holder lives.
// Counts are atomic, so a value may be dropped on any thread; the thread
// that drops the last reference frees the holder.

#include <cstddef>
#include <cstdint>

struct RValue;

// The longest text a string holds, in bytes without the NUL; a longer one
// is a run-time error, never a wrapped length or allocation size.
constexpr uint64_t REFSTRING_MAX_LENGTH = 0x7FFFFFFE;

struct RefString {
    char* text;      // NUL-terminated, right after the holder; may be null
    int32_t count;   // values that point here (atomic access only)
    int32_t length;  // bytes without the NUL; 0 for a null text

    void IncRef() { __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED); }
    // Lowers the count; at zero frees the holder with its text.
    void DecRef();
    int32_t Count() const { return __atomic_load_n(&count, __ATOMIC_RELAXED); }
};

// A new holder, count 1, with room for `length` bytes of text and the NUL
// after them (the NUL written, the rest left for the caller to fill).
// `length` is at most `REFSTRING_MAX_LENGTH`; the caller checks.
RefString* RefString_Make(size_t length);
// A new holder of a copy of `text`, count 1; null gives a holder of no
// text, and so does a text past `REFSTRING_MAX_LENGTH` (after its run-time
// error).
RefString* RefString_New(const char* text);
// `DecRef` for a holder that may be null. Returns 0.
int RefString_Drop(RefString* holder);

// A new memory-manager copy of `text` and its length; null gives null, 0,
// and so does a text past `REFSTRING_MAX_LENGTH` (after its run-time error).
char* VM_DuplicateString(const char* text, int32_t* outLength);
// A new memory-manager block holding `a` followed by `b`; when exactly one
// is null, a copy of the other; both null give null, and so does a result
// past `REFSTRING_MAX_LENGTH` (after its run-time error). The caller frees
// it.
char* VM_ConcatStrings(const char* a, const char* b);

// `number` becomes a string holding `string`'s text repeated
// `Value_ToInt32(number)` times (nothing for 0 or less).
void Value_RepeatString(RValue* number, const RValue* string);
