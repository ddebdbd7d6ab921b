/*
 * Converts script values between kinds in the manner of the ECMAScript abstract operations.
 * F_JS_ToPrimitive sends objects to JS_Object_DefaultValue, which calls their valueOf and
 * toString, and F_JS_ToString builds on it. F_JS_ToInt32 and F_JS_ToUint32 share LowWord over
 * F_JS_ToNumber. The ToObject variants differ in how they treat numbers, strings and booleans: two
 * wrap them in Number, String or Boolean objects and one refuses them. The int-returning functions
 * give 0 on success and 1 for a value that cannot be converted, and they pass on 2 when a called
 * script function fails, leaving each caller to raise or propagate the error.
 */
#include "runner/script/TypeConversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/NumberText.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/StringObject.h"

namespace {

// This is the size of the stack buffer that F_JS_ToString gives JS_NumberToText.
constexpr int32_t kNumberTextSize = 256;

void SetObject(RValue* out, VXObjectBase* object)
{
    Value_Release(out);
    out->kind = VALUE_OBJECT;
    out->pObject = object;
    out->flags = 0;
}

// `out` becomes another reference to the object `value` holds (`out` may
// be `value`).
void CopyObjectValue(RValue* out, const RValue* value)
{
    // pObject is read before SetObject releases `out`, so this works when `out` and `value` are
    // the same RValue.
    VXObjectBase* object = value->pObject;
    SetObject(out, object);
    Value_ObjectCopied(object);
}

void SetNumber(RValue* out, double number)
{
    Value_Release(out);
    out->kind = VALUE_NUMBER;
    out->val = number;
    out->flags = 0;
}

// A wrapper object of class `className` whose primitive value is `value`.
VXObjectBase* Wrap(const char* className, VXObjectBase* prototype, const RValue* value)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = className;
    object->m_prototype = prototype;
    if (prototype != nullptr)
        GC_WriteBarrier(object, prototype);
    RValue primitive = *value;
    primitive.flags = 0;
    JS_SetPrimitiveValue(object, &primitive);
    Value_Release(&primitive);
    return object;
}

bool IsNumberKind(uint32_t kind) { return kind == VALUE_NUMBER || kind == VALUE_INT32 || kind == VALUE_INT64; }

// The wrapper of a number, string or bool; null for other kinds.
VXObjectBase* WrapPrimitive(const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    // INT32 and INT64 values become a double first, so every Number wrapper made here holds a
    // VALUE_NUMBER.
    if (IsNumberKind(kind)) {
        RValue number;
        SetNumber(&number, Value_ToReal(value));
        return Wrap("Number", JS_Prototypes.number, &number);
    }
    if (kind == VALUE_STRING)
        return JS_NewStringObject(Value_GetCString(value));
    if (kind == VALUE_BOOL)
        return JS_NewBooleanObject(value->val != 0.0);
    return nullptr;
}

// Rounds toward zero: -2.7 gives -2 and 2.7 gives 2.
double Truncate(double x) { return x < 0 ? -std::floor(-x) : std::floor(x); }

// ToNumber, truncated toward zero to 64 bits and cut to its low 32 bits.
int LowWord(RValue* out, const RValue* value, uint32_t* word)
{
    RValue number;
    const int status = F_JS_ToNumber(&number, value);
    // A failed ToNumber leaves `*word` untouched and returns its status.
    if (status != 0) {
        Value_Release(&number);
        return status;
    }
    const double x = Value_Kind(&number) == VALUE_NUMBER ? number.val : 0.0;
    *word = 0;
    // NaN, the infinities and both zeros give 0.
    if (std::isfinite(x) && x != 0.0) {
        // Example: 4294967297.9 truncates to 4294967297, whose low 32 bits are 1; -1 gives
        // 0xFFFFFFFF.
        const double t = Truncate(x);
        // Beyond 64 bits the conversion gives the integer 0x8000000000000000.
        const int64_t whole = t >= 9223372036854775808.0 || t < -9223372036854775808.0 ? INT64_MIN : int64_t(t);
        *word = uint32_t(uint64_t(whole));
    }
    (void)out;
    return 0;
}

}  // namespace

bool JS_IsPrimitive(const RValue* value)
{
    // UNSET counts as primitive here, but F_JS_ToPrimitive still refuses it separately.
    switch (Value_Kind(value)) {
    case VALUE_NUMBER: case VALUE_STRING: case VALUE_UNDEFINED: case VALUE_INT32:
    case VALUE_INT64: case VALUE_NULL: case VALUE_BOOL: case VALUE_UNSET:
        return true;
    default:
        return false;
    }
}

int JS_Object_DefaultValue(VXObjectBase* object, RValue* out, uint32_t hintKind)
{
    // A string hint calls toString first and a number hint calls valueOf first. With any other
    // hint, only Date objects try toString first.
    bool textFirst = hintKind == VALUE_STRING;
    if (hintKind != VALUE_STRING && !IsNumberKind(hintKind))
        textFirst = object->m_className != nullptr && std::string_view(object->m_className) == "Date";
    // Example: with a number hint, an object whose valueOf returns an object and whose toString
    // returns "x" converts to "x".
    const char* const order[2] = {textFirst ? "toString" : "valueOf", textFirst ? "valueOf" : "toString"};
    for (const char* name : order) {
        RValue method;
        JS_GetPropertyValue(object, &method, name);
        CScriptRef* function = JS_FunctionOf(&method);
        // A property that is not a function is skipped, and the next name is tried.
        if (function != nullptr) {
            RValue answer;
            answer.kind = VALUE_UNDEFINED;
            // The method runs with the object as this and no arguments.
            const int status = JS_CallFunctionObject(object, &answer, function, 0, nullptr);
            Value_Release(&method);
            if (status == 2) {
                Value_Release(&answer);
                return 2;
            }
            // A method that returns an object does not count, so the next name is tried; when both
            // fail, the result is 1.
            if (JS_IsPrimitive(&answer)) {
                Value_Release(out);
                *out = answer;
                Value_Release(&answer);
                return 0;
            }
            Value_Release(&answer);
            continue;
        }
        Value_Release(&method);
    }
    return 1;
}

int F_JS_ToPrimitive(RValue* out, const RValue* value, uint32_t hintKind)
{
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) {
        // An object value with a null pointer cannot be converted.
        if (value->pObject == nullptr)
            return 1;
        return JS_Object_DefaultValue(value->pObject, out, hintKind);
    }
    // Primitives other than UNSET are copied into `out` as they are, while UNSET reaches
    // Error_Raise.
    if (JS_IsPrimitive(value) && kind != VALUE_UNSET) {
        Value_Release(out);
        *out = *value;
        return 0;
    }
    Error_Raise("unhandled type for F_JS_ToPrimitive (%d)", int(kind));
    return 1;
}

void JS_NumberToText(double number, char* buffer, int32_t size)
{
    // Both +0 and -0 print as "0".
    if (number == 0.0) {
        std::snprintf(buffer, size_t(size), "0");
        return;
    }
    if (std::isinf(number)) {
        std::snprintf(buffer, size_t(size), number > 0 ? "Infinity" : "-Infinity");
        return;
    }
    // A failed format leaves an empty string.
    if (JS_FormatNumber(buffer, number, 0, size) == nullptr && size > 0)
        buffer[0] = '\0';
}

int F_JS_ToString(RValue* out, const RValue* value)
{
    char text[kNumberTextSize];
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
    case VALUE_INT32:
    case VALUE_INT64:
        // All three number kinds are printed through their double value.
        JS_NumberToText(Value_ToReal(value), text, kNumberTextSize);
        Value_SetString(out, text);
        return 0;
    case VALUE_STRING: {
        RValue copy = *value;
        copy.flags = 0;
        Value_Release(out);
        *out = copy;
        Value_Release(&copy);
        return 0;
    }
    case VALUE_UNDEFINED:
        Value_SetString(out, "undefined");
        return 0;
    case VALUE_NULL:
        Value_SetString(out, "null");
        return 0;
    case VALUE_BOOL:
        Value_SetString(out, value->val == 0.0 ? "false" : "true");
        return 0;
    case VALUE_OBJECT: {
        RValue primitive;
        // The string hint makes toString the first method tried. The primitive it yields is
        // converted once more, and that step cannot recurse again because the primitive is not an
        // object.
        int status = F_JS_ToPrimitive(&primitive, value, VALUE_STRING);
        if (status == 0)
            status = F_JS_ToString(out, &primitive);
        Value_Release(&primitive);
        return status;
    }
    default:
        // Kinds with no rule become the fixed text "[[unknown]]" and still count as success.
        Value_SetString(out, "[[unknown]]");
        return 0;
    }
}

int F_JS_ToObject(RValue* out, const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) {
        CopyObjectValue(out, value);
        return 0;
    }
    // undefined and null have no object form and give status 1.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL)
        return 1;
    if (VXObjectBase* wrapped = WrapPrimitive(value)) {
        SetObject(out, wrapped);
        return 0;
    }
    Error_Raise("unhandled type (%d) for F_JS_ToObject", int(kind));
    return 1;
}

// This works like F_JS_ToObject, except that an unhandled kind returns 0 after Error_Raise.
int JS_ObjectCtor_ToObject(RValue* out, int, const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) {
        CopyObjectValue(out, value);
        return 0;
    }
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL)
        return 1;
    if (VXObjectBase* wrapped = WrapPrimitive(value)) {
        SetObject(out, wrapped);
        return 0;
    }
    Error_Raise("Calling ToObject on an unhandled type %d", int(kind));
    return 0;
}

int F_JS_ToObjectNoWrap(RValue* out, const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) {
        CopyObjectValue(out, value);
        return 0;
    }
    // This variant never wraps: every kind but object returns 1, and numbers, booleans and strings
    // first print a debug console message.
    if (IsNumberKind(kind) || kind == VALUE_BOOL)
        DebugConsole->Output("should be converting this to a Boolean or Number but they don't exist yet\n");
    else if (kind == VALUE_STRING)
        DebugConsole->Output("should be converting this to a String but they don't exist yet\n");
    else if (kind != VALUE_UNDEFINED && kind != VALUE_NULL)
        Error_Raise("unhandled type for F_JS_ToObject");
    return 1;
}

double F_JS_ToInteger(const RValue* value)
{
    RValue number;
    F_JS_ToNumber(&number, value);
    // A conversion that gives no number counts as 0.
    const double x = Value_Kind(&number) == VALUE_NUMBER ? number.val : 0.0;
    Value_Release(&number);
    if (std::isnan(x))
        return 0.0;
    // Infinities and both zeros are returned unchanged; other values truncate toward zero, so -3.9
    // gives -3.
    if (std::isinf(x) || x == 0.0)
        return x;
    return Truncate(x);
}

int F_JS_ToInt32(RValue* out, const RValue* value)
{
    uint32_t word = 0;
    const int status = LowWord(out, value, &word);
    if (status != 0)
        return status;
    // The low word is read as signed: 4294967295 gives -1 and 2147483648 gives -2147483648.
    SetNumber(out, double(int32_t(word)));
    return 0;
}

int F_JS_ToUint32(RValue* out, const RValue* value)
{
    uint32_t word = 0;
    const int status = LowWord(out, value, &word);
    if (status != 0)
        return status;
    // The low word is read as unsigned: -1 gives 4294967295.
    SetNumber(out, double(word));
    return 0;
}
