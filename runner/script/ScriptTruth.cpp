/*
 * Implements script truthiness and the same-value comparison that property redefinition uses, both
 * switching on the value's kind.
 */
#include "runner/script/ScriptTruth.h"

#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/Value.h"

bool JS_ToBoolean(const RValue* value)
{
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
        // `val == val` is false only for NaN, so NaN is falsy.
        return value->val != 0.0 && value->val == value->val;
    case VALUE_INT32:
        return value->v32 != 0;
    case VALUE_INT64:
        return value->v64 != 0;
    case VALUE_STRING: {
        const char* text = Value_GetCString(value);
        return text != nullptr && text[0] != '\0';
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return false;
    case VALUE_OBJECT:
        return true;
    case VALUE_BOOL:
        // A bool is kept in the double field; any non-zero value is true.
        return value->val != 0.0;
    default:
        Error_Raise("unhandled type (%d) for JS_ToBoolean", int(Value_Kind(value)));
        return false;
    }
}

bool JS_SameValue(const RValue* a, const RValue* b)
{
    const uint32_t kind = Value_Kind(a);
    // Kinds must match first, so an int32 1 and a number 1.0 are never the same.
    if (kind != Value_Kind(b))
        return false;
    switch (kind) {
    case VALUE_NUMBER:
        return a->val == b->val;
    case VALUE_INT32:
        return a->v32 == b->v32;
    case VALUE_INT64:
        return a->v64 == b->v64;
    case VALUE_STRING: {
        const char* x = Value_GetCString(a);
        const char* y = Value_GetCString(b);
        // A null string is compared as the empty string.
        return std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return a->pObject == b->pObject;
    case VALUE_BOOL:
        return (a->val != 0.0) == (b->val != 0.0);
    default:
        return false;
    }
}
