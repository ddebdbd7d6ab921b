#pragma once
// The shared holder behind string values.
//
// A string value points at a `RefString`; copying the value only raises the
// holder's count. The text is the holder's own memory-manager copy and never
// changes while the holder lives. Counts are atomic, so a value may be
// dropped on any thread; the thread that drops the last reference frees the
// holder.

#include <cstddef>
#include <cstdint>

struct RValue;

// The longest text a string holds, in bytes without the NUL; a longer one
// is a run-time error, never a wrapped length or allocation size.
constexpr uint64_t REFSTRING_MAX_LENGTH = 0x7FFFFFFE;

struct RefString {
    char* text;      // own NUL-terminated copy; may be null
    int32_t count;   // values that point here (atomic access only)
    int32_t length;  // bytes without the NUL; 0 for a null text

    // Holders live in the allocator's small pools.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void IncRef() { __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED); }
    // Lowers the count; at zero frees the text and deletes the holder.
    void DecRef();
    int32_t Count() const { return __atomic_load_n(&count, __ATOMIC_RELAXED); }
};

// text = own copy of `text` (null stays null), length from it, count 1.
void RefString_Init(RefString* holder, const char* text);
// A new holder made by `RefString_Init`.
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
