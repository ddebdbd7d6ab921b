/*
 * Moves operands between the interpreter's typed stack slots and its script values. VM_ReadOperand
 * decodes a slot by its declared type into a VMOperand, reducing variable slots to a class through
 * ReduceVariable. VM_ReleaseOperand then drops whatever string handle or held value that read
 * took. VM_StoreResult writes a computed VMResult back as a 4-byte, 8-byte or full value slot.
 * VM_ScriptValue, VM_TakeScriptOperands and the ToNumber, ToString and ToInt32/ToUint32
 * conversions serve instructions that compute with script rules instead of typed arithmetic.
 */
#include "runner/vm/VMOperands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/ValueOps.h"
#include "runner/vm/VMHandlers.h"

namespace {

// Under the parse-as-real rule a string operand becomes the number its
// text reads as; text that is no number is the instruction's error.
bool ParseStringOperand(VMFrame* frame, VMOperand* out, const char* stringText)
{
    bool failed = false;
    // A null string or null text parses as an empty string. On success the class becomes double
    // while `s` keeps the string.
    out->d = VM_StringToReal(out->s != nullptr && out->s->text != nullptr ? out->s->text : "", true, &failed);
    if (failed) {
        VM_Error(frame, "%s", stringText);
        return false;
    }
    out->cls = VMC_DOUBLE;
    return true;
}

bool ReduceVariable(VMFrame* frame, VMOperand* out, VMStringRule rule, const VMReduceTexts& texts,
                    const char* stringText, bool undefinedIsClass)
{
    const RValue& v = out->held;
    Value_CheckBool(&v);
    switch (v.kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        // Bools read as doubles through `val`, the same field numbers use.
        out->cls = VMC_DOUBLE;
        out->d = v.val;
        return true;
    case VALUE_INT32:
        out->cls = VMC_INT;
        out->i = v.v32;
        return true;
    case VALUE_INT64:
        out->cls = VMC_LONG;
        out->l = v.v64;
        return true;
    case VALUE_STRING:
        out->s = v.pString;
        out->cls = VMC_STRING;
        return rule != VMStringRule::ParseReal || ParseStringOperand(frame, out, stringText);
    case VALUE_ARRAY:
        VM_Error(frame, "%s", texts.array);
        return false;
    case VALUE_PTR:
        VM_Error(frame, "%s", texts.pointer);
        return false;
    case VALUE_UNDEFINED:
        // When undefinedIsClass is set, undefined becomes its own class instead of an error, with
        // its raw low word kept in `i`.
        if (undefinedIsClass) {
            out->cls = VMC_UNDEFINED;
            out->i = v.v32;
            return true;
        }
        VM_Error(frame, "%s", texts.undefinedValue);
        return false;
    default:
        VM_Error(frame, "%s", texts.malformed);
        return false;
    }
}

}  // namespace

bool VM_ReadOperand(VMFrame* frame, const uint8_t* at, uint32_t type, VMStringRule rule, const VMReduceTexts& texts,
                    const char* stringText, bool undefinedIsClass, VMOperand* out)
{
    // Only string and variable slots set `handle` and `holds`, so the caller must have them clear
    // before the read for VM_ReleaseOperand to be correct.
    out->declared = type;
    out->cls = VMC_VARIABLE;
    switch (type) {
    case VM_TYPE_DOUBLE:
        out->cls = VMC_DOUBLE;
        out->d = VM_Load<double>(at);
        return true;
    case VM_TYPE_FLOAT:
        out->cls = VMC_FLOAT;
        out->f = VM_Load<float>(at);
        return true;
    case VM_TYPE_INT:
        out->cls = VMC_INT;
        out->i = VM_Load<int32_t>(at);
        return true;
    case VM_TYPE_LONG:
        out->cls = VMC_LONG;
        out->l = VM_Load<int64_t>(at);
        return true;
    case VM_TYPE_BOOL:
        out->cls = VMC_BOOL;
        out->i = VM_Load<int32_t>(at);
        return true;
    case VM_TYPE_STRING: {
        out->handle = VM_Load<uint32_t>(at);
        out->s = VM_StringAt(out->handle);
        out->cls = VMC_STRING;
        return rule != VMStringRule::ParseReal || ParseStringOperand(frame, out, stringText);
    }
    case VM_TYPE_VARIABLE:
        VM_MoveValue(&out->held, VM_LoadValue(at));
        // Set before reducing, so the held value is released by VM_ReleaseOperand even when the
        // reduction reports an error.
        out->holds = true;
        return ReduceVariable(frame, out, rule, texts, stringText, undefinedIsClass);
    default:
        // Unknown types yield VMC_NONE and still succeed.
        out->cls = VMC_NONE;
        return true;
    }
}

void VM_ReleaseOperand(VMOperand* operand)
{
    if (operand->handle != 0)
        VM_DropString(operand->handle);
    operand->handle = 0;
    if (operand->holds)
        Value_Release(&operand->held);
    operand->holds = false;
}

int64_t VM_TruncLong(double value)
{
    // NaN fails both compares. The bounds are ±2^63, exclusive, so 1e19 gives INT64_MIN and -3.7
    // truncates to -3.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

int32_t VM_TruncInt(double value)
{
#if defined(__SSE2__)
    // The processor's truncation answers the minimum int itself for NaN and
    // values out of range: no compares on the interpreter's hot paths.
    typedef double Pair __attribute__((vector_size(16)));
    return __builtin_ia32_cvttsd2si(Pair{value, 0.0});
#else
    // The exclusive bounds admit every value that truncates into range: -2147483648.5 gives
    // -2147483648, while 2147483648.0 gives the minimum int.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
#endif
}

void VM_StoreResult(uint8_t* at, int32_t place, const VMResult& result)
{
    // A 4-byte place stores a string as its handle and a long as its low 32 bits.
    if (place == 4) {
        if (result.cls == VMC_STRING)
            VM_Store<uint32_t>(at, VM_StringHandle(result.s));
        else
            VM_Store<int32_t>(at, result.cls == VMC_LONG ? int32_t(result.l) : result.i);
        return;
    }
    if (place == 8) {
        if (result.cls == VMC_DOUBLE)
            VM_Store<double>(at, result.d);
        else
            VM_Store<int64_t>(at, result.cls == VMC_LONG ? result.l : result.i);
        return;
    }
    RValue value;
    value.flags = 0;
    switch (result.cls) {
    case VMC_INT:
        // Clearing all 64 bits first leaves the upper half zero under the 32-bit payload.
        value.v64 = 0;
        value.v32 = result.i;
        value.kind = VALUE_INT32;
        break;
    case VMC_LONG:
        value.v64 = result.l;
        value.kind = VALUE_INT64;
        break;
    case VMC_STRING:
        value.pString = result.s;
        value.kind = VALUE_STRING;
        break;
    case VMC_BOOL:
        Value_SetBool(&value, result.i != 0);
        break;
    // Any other class is written as a number taken from `d`.
    default:
        value.val = result.d;
        value.kind = VALUE_NUMBER;
        break;
    }
    VM_StoreValue(at, value);
}

RValue VM_ScriptValue(const uint8_t* at, uint32_t type)
{
    RValue value;
    value.flags = 0;
    switch (type) {
    case VM_TYPE_DOUBLE:
        // Every numeric slot type widens to a script number, so int 7 and long 7 both become 7.0.
        value.val = VM_Load<double>(at);
        value.kind = VALUE_NUMBER;
        break;
    case VM_TYPE_FLOAT:
        value.val = double(VM_Load<float>(at));
        value.kind = VALUE_NUMBER;
        break;
    case VM_TYPE_INT:
        value.val = double(VM_Load<int32_t>(at));
        value.kind = VALUE_NUMBER;
        break;
    case VM_TYPE_LONG:
        value.val = double(VM_Load<int64_t>(at));
        value.kind = VALUE_NUMBER;
        break;
    case VM_TYPE_BOOL:
        Value_SetBool(&value, VM_Load<int32_t>(at) != 0);
        break;
    case VM_TYPE_VARIABLE: {
        // The copy gives the new value a reference separate from the stack's, so dropping the
        // stack slot later leaves it valid.
        VM_MoveValue(&value, VM_CopyValue(VM_LoadValue(at)));  // a reference of its own
        break;
    }
    case VM_TYPE_STRING: {
        RefString* string = VM_StringAt(VM_Load<uint32_t>(at));
        value.pString = string;
        value.kind = VALUE_STRING;
        // The extra reference balances the VM_DropTyped that the caller applies to the slot.
        if (string != nullptr)
            string->IncRef();
        break;
    }
    case VM_TYPE_UNDEFINED:
        value.v64 = 0;
        value.kind = VALUE_UNDEFINED;
        break;
    default:
        break;
    }
    return value;
}

bool VM_ScriptToNumber(const RValue& value, double* out)
{
    Value_CheckBool(&value);
    switch (Value_Kind(&value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        *out = value.val;
        return true;
    case VALUE_INT32:
        *out = value.v32;
        return true;
    case VALUE_INT64:
        *out = double(value.v64);
        return true;
    case VALUE_UNDEFINED:
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    case VALUE_NULL:
        *out = 0.0;
        return true;
    case VALUE_STRING: {
        const char* text = Value_GetCString(&value);
        if (text == nullptr)
            text = "";
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
            ++text;
        // Blank or whitespace-only text is 0.
        if (*text == 0) {
            *out = 0.0;
            return true;
        }
        char* end = nullptr;
        double number = strtod(text, &end);
        // Only space, tab, newline and carriage return may trail the number. " 12 " gives 12, and
        // "12px" gives NaN.
        while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
            ++end;
        *out = end != nullptr && *end == 0 ? number : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    default:
        // Other kinds answer false with `out` untouched.
        return false;
    }
}

RefString* VM_ScriptToString(const RValue& value)
{
    switch (Value_Kind(&value)) {
    case VALUE_STRING: {
        // The caller owns one reference either way: a shared string is IncRef'd, and a null one is
        // replaced by a new empty string.
        RefString* string = value.pString != nullptr ? value.pString : RefString_New("");
        if (value.pString != nullptr)
            string->IncRef();
        return string;
    }
    case VALUE_NUMBER:
    case VALUE_INT32:
    case VALUE_INT64: {
        double number = 0.0;
        VM_ScriptToNumber(value, &number);
        char text[64];
        if (std::isnan(number))
            snprintf(text, sizeof text, "NaN");
        else if (std::isinf(number))
            snprintf(text, sizeof text, number > 0 ? "Infinity" : "-Infinity");
        else if (number == std::floor(number) && std::fabs(number) < 1e21)
            snprintf(text, sizeof text, "%.0f", number);
        else
            snprintf(text, sizeof text, "%.17g", number);
        return RefString_New(text);
    }
    case VALUE_BOOL:
        return RefString_New(value.val != 0.0 ? "true" : "false");
    case VALUE_UNDEFINED:
        return RefString_New("undefined");
    case VALUE_NULL:
        return RefString_New("null");
    default:
        return nullptr;
    }
}

int32_t VM_ToInt32(double number)
{
    // Reinterprets the unsigned wrap, so -1 gives 4294967295 and then -1.
    return int32_t(VM_ToUint32(number));
}

uint32_t VM_ToUint32(double number)
{
    // NaN and the infinities give 0.
    if (!std::isfinite(number))
        return 0;
    double truncated = std::trunc(number);
    double modulo = std::fmod(truncated, 4294967296.0);
    // fmod keeps the sign, so negatives are shifted into [0, 2^32). 4294967297.5 truncates and
    // wraps to 1.
    if (modulo < 0)
        modulo += 4294967296.0;
    return uint32_t(modulo);
}

void VM_DropTyped(const uint8_t* at, uint32_t type)
{
    // Only string handles and variables hold references; the other types need no release.
    if (type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING) {
        VM_DropString(VM_Load<uint32_t>(at));
    } else if (type == VM_TYPE_VARIABLE) {
        RValue value = VM_LoadValue(at);
        Value_Release(&value);
    }
}

uint8_t* VM_TakeScriptOperands(uint32_t word, uint8_t* sp, RValue* left, RValue* right)
{
    const uint32_t rightType = VM_FirstType(word);
    const uint32_t leftType = VM_SecondType(word);
    // The right operand is on top at sp, and the left lies just below it.
    uint8_t* leftAt = sp + VM_StackSize(rightType);
    VM_MoveValue(right, VM_ScriptValue(sp, rightType));
    VM_MoveValue(left, VM_ScriptValue(leftAt, leftType));
    // Both are dropped only after their owned copies exist. The returned address is the stack with
    // both operands popped.
    VM_DropTyped(sp, rightType);
    VM_DropTyped(leftAt, leftType);
    return leftAt + VM_StackSize(leftType);
}
