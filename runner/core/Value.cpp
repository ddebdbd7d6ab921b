#include "runner/core/Value.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "runner/core/Error.h"
#include "runner/core/GCBarrier.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"

namespace {

constexpr const char* kKindNames[] = {
    "number", "string", "array", "ptr", "vec3", "undefined", "object", "int32",
    "vec4", "vec44", "int64", "accessor", "null", "bool", "iterator",
};

// The error texts of one conversion, by the kind that cannot be converted;
// null where that kind converts.
struct ConversionErrors {
    const char* array;
    const char* ptr;
    const char* undefined;
    const char* unset;
    const char* otherKind;  // takes the kind number
};

constexpr ConversionErrors kBoolErrors = {"bool argument is array", "bool argument is ptr", nullptr,
                                          "bool argument is unset", "bool argument incorrect type %d"};
constexpr ConversionErrors kInt32Errors = {"I32 argument is array", nullptr, "I32 argument is undefined",
                                           "I32 argument is unset", "I32 argument incorrect type %d"};
constexpr ConversionErrors kInt64Errors = {"INT64 argument is array", nullptr,
                                           "I64 argument is undefined", "I64 argument is unset",
                                           "I64 argument incorrect type %d"};
constexpr ConversionErrors kRealErrors = {"REAL argument is array", nullptr,
                                          "REAL argument is undefined", "REAL argument is unset",
                                          "REAL argument incorrect type %d"};
constexpr ConversionErrors kPtrErrors = {"PTR argument is array", nullptr, "PTR argument is undefined",
                                         "PTR argument is unset", "PTR argument incorrect type %d"};

void RaiseConversionError(const ConversionErrors& errors, uint32_t kind)
{
    const char* text = errors.otherKind;
    if (kind == VALUE_ARRAY && errors.array != nullptr)
        text = errors.array;
    else if (kind == VALUE_PTR && errors.ptr != nullptr)
        text = errors.ptr;
    else if (kind == VALUE_UNDEFINED && errors.undefined != nullptr)
        text = errors.undefined;
    else if (kind == VALUE_UNSET)
        text = errors.unset;
    if (text == errors.otherKind)
        Error_Raise(text, int(kind));
    else
        Error_Raise("%s", text);
}

// Truncation toward zero; NaN and values outside the target range give the
// lowest value of the range, as the processor's conversion does.
constexpr double kTwoTo63 = 9223372036854775808.0;

int64_t TruncateToInt64(double x)
{
    if (!(x >= -kTwoTo63 && x < kTwoTo63))
        return INT64_MIN;
    return int64_t(x);
}

int32_t TruncateToInt32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return INT32_MIN;
    return int32_t(x);
}

const char* StringText(const RValue* value)
{
    return value->pString != nullptr ? value->pString->text : nullptr;
}

// A string value read as `T`: 0 (false) without text, an error raised when
// the text does not spell a `T` (`typeName` in the message).
template <class T>
T ParseStringOrRaise(const RValue* value, bool (*parse)(const char*, T*), const char* typeName)
{
    const char* text = StringText(value);
    T result{};
    if (text != nullptr && !parse(text, &result))
        Error_Raise("unable to convert string \"%s\" to %s", text, typeName);
    return result;
}

}  // namespace

// ---- release, copy, kinds ---------------------------------------------------

void Value_Free(RValue* value)
{
    switch (Value_Kind(value)) {
    case VALUE_STRING:
        if (value->pString != nullptr) {
            value->pString->DecRef();
            value->pString = nullptr;
        }
        break;
    case VALUE_ARRAY:
        if (value->pArray != nullptr && RefArray_DropReference(value->pArray, value))
            value->pArray = nullptr;
        break;
    case VALUE_PTR:
        if ((value->flags & VALUE_FLAG_OWNED) != 0 && value->ptr != nullptr) {
            delete static_cast<CInstanceBase*>(value->ptr);
            value->ptr = nullptr;
        }
        break;
    default:
        break;
    }
}

void Value_ObjectCopied(VXObjectBase* object) { GC_WriteBarrier(GCContext_Top(), object); }

const char* Value_KindName(const RValue* value)
{
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT && value->pObject != nullptr && JS_IsFunctionObject(value->pObject))
        return "method";
    if (kind < sizeof kKindNames / sizeof kKindNames[0])
        return kKindNames[kind];
    return "unknown";
}

const void* Value_FromTyped(RValue* out, int typeCode, const void* source)
{
    const char* at = static_cast<const char*>(source);
    switch (typeCode) {
    case 0: {
        double x;
        std::memcpy(&x, at, sizeof x);
        out->val = x;
        out->kind = VALUE_NUMBER;
        return at + 8;
    }
    case 1: {
        float x;
        std::memcpy(&x, at, sizeof x);
        out->val = double(x);
        out->kind = VALUE_NUMBER;
        return at + 4;
    }
    case 2:
    case 4: {
        // A typed bool slot may hold any integer once the interpreter has
        // worked on it; the bool keeps that integer as its number.
        int32_t x;
        std::memcpy(&x, at, sizeof x);
        out->val = double(x);
        out->kind = typeCode == 2 ? VALUE_NUMBER : VALUE_BOOL;
        return at + 4;
    }
    case 3: {
        int64_t x;
        std::memcpy(&x, at, sizeof x);
        out->val = double(x);
        out->kind = VALUE_NUMBER;
        return at + 8;
    }
    case 5:
        std::memcpy(static_cast<void*>(out), at, sizeof(RValue));
        return at + sizeof(RValue);
    case 6:
        // A string holder pointer taken as it is: the slot keeps its count.
        // Pointers are native, so the slot is a whole pointer wide.
        std::memcpy(&out->pString, at, sizeof out->pString);
        out->kind = VALUE_STRING;
        return at + sizeof out->pString;
    case 9:
        out->v64 = 0;
        out->kind = VALUE_UNDEFINED;
        return at;
    default:
        return at;
    }
}

// ---- conversions ------------------------------------------------------------
//
// Addresses are native 64-bit words: a pointer value gives its whole address
// to the 64-bit, real and pointer conversions, and numbers, int32 and int64
// become pointers with all 64 bits (sign-extended for int32), where 32-bit
// addresses kept only the low word. The int32 conversion still gives the
// low 32 bits.

bool Value_ToBool(const RValue* value)
{
    Value_CheckBool(value);
    uint32_t kind = Value_Kind(value);
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return value->val > 0.5;
    case VALUE_INT32:
        return value->v32 > 0;
    case VALUE_INT64:
        return value->v64 > 0;
    case VALUE_UNDEFINED:
        return false;
    case VALUE_STRING:
        return ParseStringOrRaise<bool>(value, String_ParseBool, "bool");
    default:
        RaiseConversionError(kBoolErrors, kind);
        return false;
    }
}

int32_t Value_ToInt32(const RValue* value)
{
    Value_CheckBool(value);
    uint32_t kind = Value_Kind(value);
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return TruncateToInt32(value->val);
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
    case VALUE_PTR:
        return int32_t(uint32_t(uint64_t(value->v64)));
    case VALUE_STRING:
        return ParseStringOrRaise<int32_t>(value, String_ParseInt, "integer");
    default:
        RaiseConversionError(kInt32Errors, kind);
        return 0;
    }
}

int64_t Value_ToInt64(const RValue* value)
{
    Value_CheckBool(value);
    uint32_t kind = Value_Kind(value);
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return TruncateToInt64(value->val);
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
    case VALUE_PTR:
        return value->v64;
    case VALUE_STRING:
        return ParseStringOrRaise<int64_t>(value, String_ParseInt64, "int64");
    default:
        RaiseConversionError(kInt64Errors, kind);
        return 0;
    }
}

double Value_ToReal(const RValue* value)
{
    Value_CheckBool(value);
    uint32_t kind = Value_Kind(value);
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return value->val;
    case VALUE_INT32:
        return double(value->v32);
    case VALUE_INT64:
    case VALUE_PTR:
        return double(value->v64);
    case VALUE_STRING:
        return ParseStringOrRaise<double>(value, String_ParseReal, "number");
    default:
        RaiseConversionError(kRealErrors, kind);
        return 0.0;
    }
}

uintptr_t Value_ToPtr(const RValue* value)
{
    Value_CheckBool(value);
    uint32_t kind = Value_Kind(value);
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return uintptr_t(TruncateToInt64(value->val));
    case VALUE_INT32:
        return uintptr_t(intptr_t(value->v32));
    case VALUE_INT64:
    case VALUE_PTR:
    case VALUE_OBJECT:
        return uintptr_t(value->v64);
    case VALUE_STRING: {
        const char* text = StringText(value);
        return text != nullptr ? uintptr_t(std::strtoull(text, nullptr, 16)) : 0;
    }
    default:
        RaiseConversionError(kPtrErrors, kind);
        return 0;
    }
}

// ---- parsing ----------------------------------------------------------------

bool String_ParseReal(const char* text, double* out)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    double x = std::strtod(text, &end);
    if (end == text)
        return false;
    *out = x;
    return true;
}

bool String_ParseInt(const char* text, int32_t* out)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    long long x = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    // The parse is the 32-bit strtol that stored files and games were made
    // with: a number beyond the int32 range saturates at its nearer end
    // instead of keeping its low 32 bits.
    if (x > INT32_MAX)
        x = INT32_MAX;
    else if (x < INT32_MIN)
        x = INT32_MIN;
    *out = int32_t(x);
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    long long x = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    *out = x;
    return true;
}

bool String_ParseBool(const char* text, bool* out)
{
    double x;
    if (String_ParseReal(text, &x)) {
        *out = x > 0.5;
        return true;
    }
    if (text == nullptr)
        return false;
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *out = false;
        return true;
    }
    return false;
}

double VM_StringToReal(const char* text, bool raise, bool* failed)
{
    double result = 0.0;
    *failed = !String_ParseReal(text, &result);
    if (*failed && raise)
        Error_Raise("unable to convert string \"%s\" to float", text != nullptr ? text : "");
    return result;
}

int64_t VM_StringToInt64(const char* text, bool raise, bool* failed)
{
    int64_t result = 0;
    *failed = !String_ParseInt64(text, &result);
    if (*failed && raise)
        Error_Raise("unable to convert string \"%s\" to int64", text != nullptr ? text : "");
    return result;
}

bool VM_StringToBool(const char* text, bool raise, bool* failed)
{
    bool result = false;
    *failed = !String_ParseBool(text, &result);
    if (*failed && raise)
        Error_Raise("unable to convert string \"%s\" to bool", text != nullptr ? text : "");
    return result;
}

// ---- makers -----------------------------------------------------------------

const char* Value_GetCString(const RValue* value)
{
    if (Value_Kind(value) != VALUE_STRING)
        return nullptr;
    return StringText(value);
}

void Value_SetString(RValue* value, const char* text)
{
    // The copy is made before the old holder goes, so the text may be the
    // value's own.
    RefString* holder = RefString_New(text);
    Value_Release(value);
    value->pString = holder;
    value->kind = VALUE_STRING;
}

void Value_InitString(RValue* value, const char* text)
{
    value->pString = RefString_New(text);
    value->kind = VALUE_STRING;
}

void Value_AdoptString(RValue* value, RefString* holder)
{
    // One holder, one count: the value shares the given holder.
    if (holder != nullptr)
        holder->IncRef();
    Value_Release(value);
    value->pString = holder;
    value->kind = VALUE_STRING;
}

