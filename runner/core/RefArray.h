#pragma once
// The shared holder behind array values, and element access.
//
// A `RefArray` is a two-dimensional array of values in rows of their own
// lengths. Copying an array value only raises the count. Writes follow the
// owner rule: the one value recorded as the owner writes in place, any other
// holder of a shared array (count above 1) takes a private copy before its
// first write. So after b = a (a the owner), a write through a is seen
// through b, while a write through b leaves a unchanged.
//
// Compiled code addresses an element with one index, row * 32000 + column
// (both parts truncated toward zero, so -1 is row 0, column -1);
// `ARRAY_INDEX_NONE` means the whole value.

#include <cstddef>
#include <cstdint>

struct RValue;

constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
constexpr int32_t ARRAY_ROW_STRIDE = 32000;
// The most elements one array holds, all rows together: 2 GB of values, the
// size a buffer or a string stops at too. Growth past it is a run-time
// error instead of an allocation that runs the machine out of memory.
constexpr int32_t ARRAY_MAX_ELEMENTS = 1 << 27;
// The rows a flat index reaches.
constexpr int32_t ARRAY_MAX_ROWS = INT32_MAX / ARRAY_ROW_STRIDE + 1;

struct RefArrayRow {
    int32_t length;    // elements
    // Elements `items` has room for, when the array's own growth made the
    // block; 0 when not known (a row built elsewhere). Only a store one
    // past the end may use the room without asking the allocator.
    int32_t capacity;
    RValue* items;     // memory-manager block of `length` values; null while empty
};
static_assert(sizeof(RefArrayRow) == 16);

struct RefArray {
    int32_t count;         // values that point here (atomic access only)
    RefArrayRow* rows;     // memory-manager block of `rowCount` rows; null while none
    const RValue* owner;   // the value that writes in place; only ever compared
    int32_t visitStamp;    // mark of the text conversion; 0 when made
    int32_t rowCount;

    // Holders live in the allocator's small pools.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void IncRef() { __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED); }
    // Lowers the count and answers the count it had before.
    int32_t DecRefRaw() { return __atomic_fetch_sub(&count, 1, __ATOMIC_ACQ_REL); }
    int32_t Count() const { return __atomic_load_n(&count, __ATOMIC_ACQUIRE); }
};

// The last failed element access, for the caller to report as
// "Variable Index [%d,%d] out of range [%d,%d]". Only the interpreter clears
// `set`.
struct ArrayReadErrorRecord {
    bool set;
    int32_t row;
    int32_t column;
    int32_t rowCount;   // 0 when the value had no array
    int32_t rowLength;  // -1 when the row does not exist
};
extern ArrayReadErrorRecord ArrayReadError;

// A new zeroed array with count 1 and the given owner.
RefArray* RefArray_Create(const RValue* owner);
// A deep copy for copy-on-write, count 1, owned by `newOwner`; nested strings
// and arrays are shared by count. The source loses one reference. Null
// gives null.
RefArray* RefArray_Copy(RefArray* array, const RValue* newOwner);

// Drops one reference that `holder` had, under the value lock; `holder`
// stops being the owner. The last reference releases every element and
// frees the array (answers true).
bool RefArray_DropReference(RefArray* array, const RValue* holder);

// Copies one element (or the whole source for the no-index) into `out`.
// An element out of range fills `ArrayReadError`, makes `out` the number 0
// and answers false without a message.
bool Value_GetArrayElement(RValue* out, RValue* source, int32_t index);
// The existing element at `index` or null: no growth, no owner change.
RValue* Value_ArrayElementPtr(RValue* value, int32_t index);
// The element about to be overwritten, making, copying and growing the array
// as needed; null for a negative row or column, or (with a run-time error)
// for growth past `ARRAY_MAX_ELEMENTS`.
RValue* Value_ArraySlotForWrite(RValue* value, int32_t index);
// Stores `source` at `index` of `target`, or replaces the whole target for
// the no-index.
void Value_AssignIndexed(RValue* target, const RValue* source, int32_t index);
// Grows `arrayValue`'s own array to reach `index` and copies `source` there;
// a negative row or column fills `ArrayReadError` and stores nothing, and so
// does growth past `ARRAY_MAX_ELEMENTS`, after its run-time error.
void Value_ArraySetElement(RValue* arrayValue, const RValue* source, int32_t index);
