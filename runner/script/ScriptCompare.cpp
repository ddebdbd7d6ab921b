/*
 * Implements the script's ==, === and relational comparisons over RValue kinds. JS_AbstractEquals
 * compares equal kinds directly. Otherwise it converts one side with F_JS_ToNumber or
 * F_JS_ToPrimitive through CompareConverted, which calls JS_AbstractEquals again on the converted
 * value. Conversions report a status: 0 continues, 1 throws a TypeError here, and any other value
 * goes back to the caller unchanged. JS_RelationalCompare converts both sides to primitives in the
 * order `leftFirst` asks for, then compares two strings by characters and anything else as
 * numbers.
 */
#include "runner/script/ScriptCompare.h"

#include <cmath>
#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/Value.h"
#include "runner/core/Utf8.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/TypeConversion.h"

namespace {

// Writes only `val`; the kind of the result is left as the caller set it.
void SetTruth(RValue* result, bool equal) { result->val = equal ? 1.0 : 0.0; }

const char* TextOf(const RValue* value)
{
    const char* text = Value_GetCString(value);
    return text != nullptr ? text : "";
}

bool IsNumericGroup(uint32_t kind)
{
    return kind == VALUE_NUMBER || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Compares after converting one operand: `convertLeft` says which, `toNumber`
// how; the converted value is compared again with ==.
int CompareConverted(RValue* result, const RValue* x, const RValue* y, bool convertLeft, bool toNumber,
                     const char* failure)
{
    RValue converted;
    const RValue* from = convertLeft ? x : y;
    // Booleans and strings use ToNumber; objects use ToPrimitive with a number hint.
    const int status = toNumber ? F_JS_ToNumber(&converted, from) : F_JS_ToPrimitive(&converted, from, VALUE_NUMBER);
    if (status != 0) {
        Value_Release(&converted);
        if (status == 1)
            JS_ThrowTypeError(failure);
        return status;
    }
    // The converted value goes back through JS_AbstractEquals with the other operand unchanged:
    // true == 1 becomes 1 == 1.
    const int answer = convertLeft ? JS_AbstractEquals(result, &converted, y) : JS_AbstractEquals(result, x, &converted);
    Value_Release(&converted);
    return answer;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int JS_AbstractEquals(RValue* result, const RValue* x, const RValue* y)
{
    const uint32_t kx = Value_Kind(x);
    const uint32_t ky = Value_Kind(y);
    if (kx == ky) {
        switch (kx) {
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            SetTruth(result, true);
            break;
        case VALUE_NUMBER:
            SetTruth(result, x->val == y->val);
            break;
        case VALUE_BOOL:
            SetTruth(result, x->val == y->val);
            break;
        case VALUE_STRING:
            SetTruth(result, std::strcmp(TextOf(x), TextOf(y)) == 0);
            break;
        case VALUE_OBJECT:
            SetTruth(result, x->pObject == y->pObject);
            break;
        default:
            SetTruth(result, false);
            break;
        }
        return 0;
    }
    // undefined and null equal each other; mixed with anything else they reach the final false.
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) {
        SetTruth(result, true);
        return 0;
    }
    if (kx == VALUE_NUMBER && ky == VALUE_STRING)
        return CompareConverted(result, x, y, false, true, "Failed to convert right-hand-side of == to a number.");
    if (kx == VALUE_STRING && ky == VALUE_NUMBER)
        return CompareConverted(result, x, y, true, true, "Failed to convert left-hand-side of == to a number.");
    // A boolean is converted first, whichever side it is on. For false == "0", false becomes 0,
    // and then 0 == "0" converts the string.
    if (kx == VALUE_BOOL)
        return CompareConverted(result, x, y, true, true, "Failed to convert left-hand-side of == to a number.");
    if (ky == VALUE_BOOL)
        return CompareConverted(result, x, y, false, true, "Failed to convert right-hand-side of == to a number.");
    if ((kx == VALUE_NUMBER || kx == VALUE_STRING) && ky == VALUE_OBJECT)
        return CompareConverted(result, x, y, false, false,
                                "Failed to convert right-hand-side of == to a primitive.");
    if (kx == VALUE_OBJECT && (ky == VALUE_NUMBER || ky == VALUE_STRING))
        return CompareConverted(result, x, y, true, false, "Failed to convert left-hand-side of == to a primitive.");
    // Remaining mixes, such as null == 0 or undefined == "", are false.
    SetTruth(result, false);
    return 0;
}

bool JS_StrictEquals(const RValue* x, const RValue* y)
{
    const uint32_t kx = Value_Kind(x);
    const uint32_t ky = Value_Kind(y);
    // Numbers, both integer kinds and booleans form one group compared through Value_ToReal, so an
    // INT32 3 and a NUMBER 3.0 are strictly equal. Other kinds must match exactly.
    if (kx != ky && !(IsNumericGroup(kx) && IsNumericGroup(ky)))
        return false;
    switch (kx) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_NUMBER:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const double a = Value_ToReal(x);
        const double b = Value_ToReal(y);
        return a == b;
    }
    case VALUE_STRING:
        return std::strcmp(TextOf(x), TextOf(y)) == 0;
    case VALUE_OBJECT:
        return x->pObject == y->pObject;
    default:
        return false;
    }
}

int JS_RelationalCompare(RValue* result, const RValue* x, const RValue* y, bool leftFirst)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->flags = 0;
    result->val = 0.0;
    RValue px;
    RValue py;
    // `leftFirst` only decides which operand is converted first; px always holds x's primitive and
    // py holds y's.
    const RValue* order[2] = {leftFirst ? x : y, leftFirst ? y : x};
    RValue* into[2] = {leftFirst ? &px : &py, leftFirst ? &py : &px};
    for (int i = 0; i < 2; ++i) {
        const int status = F_JS_ToPrimitive(into[i], order[i], VALUE_NUMBER);
        if (status != 0) {
            Value_Release(&px);
            Value_Release(&py);
            if (status == 1)
                JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
            return status;
        }
    }
    // For two strings, `val` is 1 when x sorts before y. If y is a prefix of x (equal strings
    // included), the result is 0. If x is a proper prefix of y, it is 1: "ab" against "abc" gives
    // 1.
    if (Value_Kind(&px) == VALUE_STRING && Value_Kind(&py) == VALUE_STRING) {
        const char* a = TextOf(&px);
        const char* b = TextOf(&py);
        if (StartsWith(a, b)) {
            result->val = 0.0;
        } else if (StartsWith(b, a)) {
            result->val = 1.0;
        } else {
            // Neither text is a prefix of the other, so a differing character comes before either
            // one ends; characters are compared as decoded UTF-8 code points.
            for (;;) {
                const uint32_t ca = UTF8_ReadChar(&a);
                const uint32_t cb = UTF8_ReadChar(&b);
                if (ca == 0 || cb == 0) {
                    Error_Raise("I don't think we should get here...");
                    result->val = 1.0;
                    break;
                }
                if (ca != cb) {
                    result->val = ca < cb ? 1.0 : 0.0;
                    break;
                }
            }
        }
        Value_Release(&px);
        Value_Release(&py);
        return 0;
    }
    RValue nx;
    RValue ny;
    // Anything that is not a number after ToNumber counts as NaN, and any NaN gives undefined
    // instead of 0 or 1.
    F_JS_ToNumber(&nx, &px);
    F_JS_ToNumber(&ny, &py);
    const double a = Value_Kind(&nx) == VALUE_NUMBER ? nx.val : std::nan("");
    const double b = Value_Kind(&ny) == VALUE_NUMBER ? ny.val : std::nan("");
    Value_Release(&px);
    Value_Release(&py);
    if (std::isnan(a) || std::isnan(b)) {
        result->kind = VALUE_UNDEFINED;
        result->v64 = 0;
        return 0;
    }
    // Infinities are settled before the plain < test. Equal values or +Infinity on the left give
    // 0, +Infinity on the right gives 1, -Infinity on the right gives 0, and -Infinity on the left
    // gives 1.
    if (a == b || a == HUGE_VAL)
        result->val = 0.0;
    else if (b == HUGE_VAL)
        result->val = 1.0;
    else if (b == -HUGE_VAL)
        result->val = 0.0;
    else if (a == -HUGE_VAL)
        result->val = 1.0;
    else
        result->val = a < b ? 1.0 : 0.0;
    return 0;
}
