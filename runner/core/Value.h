#pragma once
// The script value: the one 16-byte value type that compiled code, built-ins,
// variables, array elements and data structures hold and pass.
//
// Strings and arrays point at shared holders (RefString.h, RefArray.h);
// copying such a value only raises the holder's count, and numbers never
// allocate. A value has no destructor: whoever overwrites or discards a
// value that may hold a reference releases it (`Value_Release`).

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"

class VXObjectBase;

// Value kinds (the low 24 bits of the kind word).
enum : uint32_t {
    VALUE_NUMBER = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0x00FFFFFF,
};
constexpr uint32_t VALUE_KIND_MASK = 0x00FFFFFF;
// On a pointer value: the value owns the object (a `CInstanceBase`) and
// deletes it when released. Other flag bits are the object model's
// property flags, carried along by every copy.
constexpr uint32_t VALUE_FLAG_OWNED = 0x8;

struct RValue {
    union {
        double val;         // number, bool
        int32_t v32;        // int32 (the high half means nothing)
        int64_t v64;        // int64
        void* ptr;          // pointer, iterator
        RefString* pString; // string; may be null
        RefArray* pArray;   // array; may be null
        VXObjectBase* pObject;
    };
    uint32_t flags;
    uint32_t kind;

    // A fresh value is unset: never assigned.
    RValue() : v64(0), flags(0), kind(VALUE_UNSET) {}
    // Copies kind, flags and payload; strings and arrays are shared by count;
    // an array without owner gets `other` as its owner; object values pass
    // the collector's write barrier.
    RValue(const RValue& other);
    // The same, after releasing what this value held. Assigning a value that
    // lives inside this value's own array is safe.
    RValue& operator=(const RValue& other);

    // The element at `index` for reading; after an index error (once the
    // error returns) a shared undefined value, never null.
    RValue* operator[](int index);

    // Arithmetic in place; the result kind follows the operand kinds.
    RValue& operator+=(const RValue& right);
    RValue& operator-=(const RValue& right);
    RValue& operator*=(const RValue& right);
    RValue& operator/=(const RValue& right);
    RValue& operator%=(const RValue& right);
    RValue& operator+=(int right);
    RValue& operator+=(double right);
    RValue& operator+=(int64_t right);
    RValue& operator+=(const char* right);
    RValue& operator|=(int right);
    RValue operator++(int);  // postfix: answers the old value
    RValue operator--(int);
};
static_assert(sizeof(RValue) == 16, "values are 16 bytes: 8-byte payload, flags, kind");
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);

inline uint32_t Value_Kind(const RValue* value) { return value->kind & VALUE_KIND_MASK; }

// Kinds 1 to 4 hold something to release (vec3 passes but releases nothing).
inline bool Value_NeedsRelease(const RValue* value)
{
    return ((value->kind - 1) & VALUE_KIND_MASK) < 4;
}

// Releases what the payload holds; the kind word is left as it was.
void Value_Free(RValue* value);

// Releases the payload when needed and leaves the value undefined.
inline void Value_Release(RValue* value)
{
    if (Value_NeedsRelease(value))
        Value_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

inline void Value_SetUnset(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// Releases the value, then makes it the bool `truth`: the one way a truth
// becomes a value. A bool keeps its truth in the number field, so it is
// written as the number 1.0 or 0.0, never as an integer's bits.
inline void Value_SetBool(RValue* value, bool truth)
{
    Value_Release(value);
    value->val = truth ? 1.0 : 0.0;
    value->kind = VALUE_BOOL;
}

// Whether a bool's payload reads as the number it should be. Arithmetic may
// leave any number in a bool (the bool 1 plus 1 is the bool 2); what never
// belongs there is an integer's bit pattern: the 64-bit 1 read as a double
// is 5e-324, false to every truth test. Such patterns have a zero exponent
// and are not a zero.
inline bool Value_BoolPayloadIsNumber(const RValue* value)
{
    const uint64_t bits = uint64_t(value->v64);
    return (bits & 0x7FF0000000000000u) != 0 || (bits << 1) == 0;
}

// Debug builds stop where a bool that holds an integer's bits is read as a
// number or a truth: its producer wrote it wrongly.
inline void Value_CheckBool([[maybe_unused]] const RValue* value)
{
    assert((Value_Kind(value) != VALUE_BOOL || Value_BoolPayloadIsNumber(value)) &&
           "a bool holds an integer's bits instead of the number 1.0 or 0.0");
}

// A bool read back from a file or buffer into a value that holds nothing
// yet (flags untouched): a number payload is kept as it was stored; an
// integer's bit pattern, which damaged or faulty writers leave, becomes
// true, as the non-zero integer it is meant for.
inline void Value_InitStoredBool(RValue* value, double payload)
{
    value->val = payload;
    value->kind = VALUE_BOOL;
    if (!Value_BoolPayloadIsNumber(value))
        value->val = 1.0;
}

// Object values: called for every copy of a non-null object reference.
void Value_ObjectCopied(VXObjectBase* object);

// Raises the holder count a bitwise copy of `value` needs.
inline void Value_TakeReference(const RValue* value)
{
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_STRING && value->pString != nullptr)
        value->pString->IncRef();
    else if (kind == VALUE_ARRAY && value->pArray != nullptr)
        value->pArray->IncRef();
}

// The rest of a copy once the count is taken: an array without owner gets
// `source` as its owner; an object reference passes the write barrier.
inline void Value_FinishCopy(const RValue* value, const RValue* source)
{
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_ARRAY) {
        if (value->pArray != nullptr && value->pArray->owner == nullptr)
            value->pArray->owner = source;
    } else if (kind == VALUE_OBJECT && value->pObject != nullptr) {
        Value_ObjectCopied(value->pObject);
    }
}

inline RValue::RValue(const RValue& other) : v64(other.v64), flags(other.flags), kind(other.kind)
{
    Value_TakeReference(this);
    Value_FinishCopy(this, &other);
}

inline RValue& RValue::operator=(const RValue& other)
{
    if (this == &other)
        return *this;
    // Take the new reference before dropping the old one: the source may
    // live inside what this value releases.
    int64_t payload = other.v64;
    uint32_t newFlags = other.flags;
    uint32_t newKind = other.kind;
    Value_TakeReference(&other);
    if (Value_NeedsRelease(this))
        Value_Free(this);
    v64 = payload;
    flags = newFlags;
    kind = newKind;
    Value_FinishCopy(this, &other);
    return *this;
}

// "number", "string", ... ("method" for a function object, "unknown" for
// unset and any kind not listed).
const char* Value_KindName(const RValue* value);

// Loads `out` from an interpreter stack slot by byte-code type code and
// answers the source advanced past what was read. The flags are untouched.
const void* Value_FromTyped(RValue* out, int typeCode, const void* source);

// Conversions. A failed conversion raises its error; when the error returns
// the result is false, 0 or 0.0.
bool Value_ToBool(const RValue* value);
int32_t Value_ToInt32(const RValue* value);
int64_t Value_ToInt64(const RValue* value);
double Value_ToReal(const RValue* value);
uintptr_t Value_ToPtr(const RValue* value);

// Text parsing: true when at least one character was consumed (trailing
// text is ignored); on failure the output is untouched.
bool String_ParseBool(const char* text, bool* out);
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);

// The interpreter's parsers: on failure `failed` is set and, with `raise`,
// the conversion error is raised.
double VM_StringToReal(const char* text, bool raise, bool* failed);
int64_t VM_StringToInt64(const char* text, bool raise, bool* failed);
bool VM_StringToBool(const char* text, bool raise, bool* failed);

// The text of a string value; null for other kinds and for a null holder.
const char* Value_GetCString(const RValue* value);
// Releases the value, then makes it a string holding a copy of `text`
// (a null text gives a holder without text). `text` may be the value's own.
void Value_SetString(RValue* value, const char* text);
// The same for a value that holds nothing yet; flags untouched.
void Value_InitString(RValue* value, const char* text);
// Releases the value, then makes it share `holder` (its count rises).
void Value_AdoptString(RValue* value, RefString* holder);

// Appends the value's text at `*cursor` in the memory-manager block
// `*start` of `*capacity` bytes, growing the block as needed; the text stays
// NUL-terminated.
void Value_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* value);
void TextCursor_Append(char** cursor, char** start, int32_t* capacity, const char* text);
