/*
 * Implements the Number constructor and Number.prototype. A Number object is a plain object whose
 * class name is "Number", whose prototype is JS_Prototypes.number and whose "[[PrimitiveValue]]"
 * property holds the double. The prototype methods read that double back through PrimitiveNumberOf
 * and write text either through JS_NumberToText or through snprintf into a 256-byte buffer.
 * Arguments are converted with F_JS_ToNumber, whose status separates a finished conversion, a
 * failed one and one during which a called method threw; after a throw each method returns with
 * `result` untouched. JS_CreateNumberObject must run first, because JS_NewNumberObject reads the
 * prototype pointer each time it makes an object.
 */
#include "runner/script/NumberObject.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "runner/core/GCContext.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/NumberText.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

namespace {

// Every text the printf-style methods make fits: toFixed hands magnitudes
// of 1e21 and more to ToString.
constexpr int32_t kFormattedTextSize = 256;

// Number objects are recognised by class name alone. Any object whose m_className is "Number"
// passes, and that includes Number.prototype itself.
bool IsNumberObject(const VXObjectBase* object)
{
    return object != nullptr && object->m_className != nullptr && std::string_view(object->m_className) == "Number";
}

// The number `object` wraps: +0 when it wraps none.
double PrimitiveNumberOf(VXObjectBase* object)
{
    // toFixed, toExponential and toPrecision call this without the class check, so any object, or
    // null, can arrive here.
    if (object == nullptr)
        return 0.0;
    RValue primitive;
    JS_PrimitiveValueOf(object, &primitive);
    double x = 0.0;
    // Booleans share the double payload `val`. Strings, objects and every other kind leave x at
    // +0.
    switch (Value_Kind(&primitive)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        x = primitive.val;
        break;
    case VALUE_INT32:
        x = double(primitive.v32);
        break;
    case VALUE_INT64:
        x = double(primitive.v64);
        break;
    default:
        break;
    }
    // The primitive is released on every path, whatever kind JS_PrimitiveValueOf wrote into it.
    Value_Release(&primitive);
    return x;
}

void NumberSetResult(RValue* result, double x)
{
    // Releasing first drops whatever `result` held before it is overwritten as a plain number.
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = x;
}

// The same text as ToString. toLocaleString uses it too, so it has no locale-specific form.
void NumberSetText(RValue* result, double x)
{
    char text[kFormattedTextSize];
    JS_NumberToText(x, text, sizeof text);
    Value_SetString(result, text);
}

bool IsAbsentArgument(int argc, const RValue* args)
{
    // An undefined or unset first argument counts as missing. So toString(undefined) keeps radix
    // 10 and toExponential(undefined) keeps its default of 5 digits.
    return argc < 1 || Value_Kind(&args[0]) == VALUE_UNDEFINED || Value_Kind(&args[0]) == VALUE_UNSET;
}

// ToInteger of the first argument (a value that cannot be converted reads
// as 0); false when a called method threw.
bool DigitsArgument(const RValue* args, double* digits)
{
    RValue number;
    const int status = F_JS_ToNumber(&number, &args[0]);
    // A conversion that does not end in a number kind reads as 0, and NaN also reads as 0. Other
    // values truncate toward zero: 2.9 gives 2 and -2.9 gives -2. A failed conversion (neither
    // done nor threw) still answers true, with digits 0.
    const double x = Value_Kind(&number) == VALUE_NUMBER ? number.val : 0.0;
    Value_Release(&number);
    *digits = std::isnan(x) ? 0.0 : std::trunc(x);
    return status != JS_CONVERT_THREW;
}

// The text of x in `radix` (2..36, not 10): sign, integer digits, then the
// fraction's digits until it ends or the text holds 1,279 characters.
void RadixText(double x, int32_t radix, char* text)
{
    // Example: -10.5 in radix 2 writes '-', then the integer digits "1010", then ".1" for the
    // fraction 0.5, giving "-1010.1".
    char* at = text;
    if (x < 0.0)
        *at++ = '-';
    const double magnitude = std::fabs(x);
    double whole = 0.0;
    const double fraction = std::modf(magnitude, &whole);
    JS_RadixIntegerDigits(whole, at, radix);
    at += std::strlen(at);
    // The point is written only when at least three bytes are free: the point, one fraction digit
    // and the terminating zero. The fraction then gets every byte left in the buffer as its room.
    if (fraction != 0.0 && at - text < JS_RADIX_TEXT_CAPACITY - 2) {
        *at++ = '.';
        JS_RadixFractionDigits(fraction, at, radix, int32_t(JS_RADIX_TEXT_CAPACITY - (at - text)));
    }
}

// Constants are added with attribute bits 0, unlike the prototype methods, which are added hidden.
void NumberAddConstant(VXObjectBase* constructor, const char* name, double value)
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = value;
    JS_AddProperty(constructor, name, &number, 0);
}

}  // namespace

// The prototype is read from JS_Prototypes.number at each call, so an object made before
// JS_CreateNumberObject has none. The write barrier tells the collector that the object now refers
// to its prototype.
VXObjectBase* JS_NewNumberObject(double number)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = "Number";
    object->m_prototype = JS_Prototypes.number;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = number;
    JS_AddProperty(object, "[[PrimitiveValue]]", &value, 0);
    return object;
}

// Number(...) called as a function. No argument gives +0, a failed conversion throws a TypeError,
// and a throw during conversion leaves `result` as it was.
void JS_Number_Call(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (argc < 1) {
        NumberSetResult(result, 0.0);
        return;
    }
    RValue number;
    const int status = F_JS_ToNumber(&number, &args[0]);
    // A finished conversion that yields no number kind gives NaN.
    const double x = Value_Kind(&number) == VALUE_NUMBER ? number.val : JS_NaN();
    Value_Release(&number);
    if (status == JS_CONVERT_FAILED)
        JS_ThrowTypeError("Could not convert to a number");
    else if (status == JS_CONVERT_DONE)
        NumberSetResult(result, x);
}

// new Number(...). Unlike the call form, a failed conversion throws nothing and wraps +0. A throw
// stops the method before any object is made.
void JS_Number_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    double x = 0.0;
    if (argc >= 1) {
        RValue number;
        const int status = F_JS_ToNumber(&number, &args[0]);
        if (status == JS_CONVERT_DONE && Value_Kind(&number) == VALUE_NUMBER)
            x = number.val;
        Value_Release(&number);
        if (status == JS_CONVERT_THREW)
            return;
    }
    VXObjectBase* object = JS_NewNumberObject(x);
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

void JS_Number_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    // Throws for any self whose class name is not "Number", so a plain object borrowing valueOf
    // fails.
    if (!IsNumberObject(self)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    NumberSetResult(result, PrimitiveNumberOf(self));
}

void JS_Number_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!IsNumberObject(self)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    NumberSetText(result, PrimitiveNumberOf(self));
}

void JS_Number_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!IsNumberObject(self)) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    int64_t radix = 10;
    // The radix is read only when exactly one argument is given. With two or more arguments the
    // radix stays 10.
    if (argc == 1 && !IsAbsentArgument(argc, args)) {
        double wanted = 0.0;
        if (!DigitsArgument(args, &wanted))
            return;
        // Values outside the int32 range become 0, which the range check below refuses. For
        // example, 1e10 gives 0 and a RangeError, while 16.7 truncates to 16.
        radix = wanted >= -2147483648.0 && wanted <= 2147483647.0 ? int64_t(wanted) : 0;
    }
    const double x = PrimitiveNumberOf(self);
    // Radix 10 is tested before the range check. A radix of 10.5 truncates to 10 and takes the
    // decimal path as well.
    if (radix == 10) {
        NumberSetText(result, x);
        return;
    }
    if (radix < 2 || radix > 36) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    // NaN and the infinities ignore the radix and give their decimal text.
    if (std::isnan(x) || std::isinf(x)) {
        NumberSetText(result, x);
        return;
    }
    char text[JS_RADIX_TEXT_CAPACITY];
    RadixText(x, int32_t(radix), text);
    Value_SetString(result, text);
}

void JS_Number_ToFixed(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    double digits = 0.0;
    // There is no class check here: any self, even a non-Number, is read through
    // PrimitiveNumberOf.
    if (argc >= 1 && !DigitsArgument(args, &digits))
        return;
    // After truncation, 0 to 20 digits are accepted. For example, -0.5 truncates to -0 and passes,
    // and 20.9 truncates to 20.
    if (digits < 0.0 || digits > 20.0) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    const double x = PrimitiveNumberOf(self);
    if (std::isnan(x)) {
        Value_SetString(result, "NaN");
        return;
    }
    // Both infinities take this path too, since their magnitude is at least 1e21.
    if (std::fabs(x) >= 1e21) {
        NumberSetText(result, x);
        return;
    }
    char text[kFormattedTextSize];
    // Example: 1.5 with 3 digits gives "1.500".
    std::snprintf(text, sizeof text, "%.*f", int(digits), x);
    Value_SetString(result, text);
}

void JS_Number_ToExponential(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    // Without an argument, 5 fraction digits are written; 1234 gives "1.23400e+03". Infinities are
    // not special-cased and reach snprintf.
    double digits = 5.0;
    if (!IsAbsentArgument(argc, args) && !DigitsArgument(args, &digits))
        return;
    if (digits < 0.0 || digits > 20.0) {
        JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
        return;
    }
    const double x = PrimitiveNumberOf(self);
    if (std::isnan(x)) {
        Value_SetString(result, "NaN");
        return;
    }
    char text[kFormattedTextSize];
    std::snprintf(text, sizeof text, "%.*e", int(digits), x);
    Value_SetString(result, text);
}

void JS_Number_ToPrecision(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    const bool absent = IsAbsentArgument(argc, args);
    double precision = 0.0;
    if (!absent) {
        if (!DigitsArgument(args, &precision))
            return;
        // The truncated precision must be 1 to 20. A missing argument skips this check and later
        // takes the number-text path.
        if (precision < 1.0 || precision > 20.0) {
            JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
            return;
        }
    }
    const double x = PrimitiveNumberOf(self);
    if (std::isnan(x)) {
        Value_SetString(result, "NaN");
        return;
    }
    if (absent) {
        NumberSetText(result, x);
        return;
    }
    const int p = int(precision);
    char text[kFormattedTextSize];
    std::snprintf(text, sizeof text, "%.*g", p, x);
    // Example: 5 with precision 3. "%.3g" writes "5", which has length 1 and no point, so "%.2f"
    // rewrites it as "5.00".
    const int length = int(std::strlen(text));
    // C's shortest form may hold fewer digits than asked: pad with decimals.
    if (p > length && std::strchr(text, '.') == nullptr)
        std::snprintf(text, sizeof text, "%.*f", p - length, x);
    Value_SetString(result, text);
}

void JS_CreateNumberObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Number";
    // The prototype is published before anything else. JS_NewNumberObject reads it, so Number
    // objects made from here on get this prototype.
    JS_Prototypes.number = prototype;
    JS_AddObjectProperty(prototype, "toString", JS_NewBuiltinFunction(JS_Number_ToString, 0), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "toLocaleString", JS_NewBuiltinFunction(JS_Number_ToLocaleString, 0),
                         PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "valueOf", JS_NewBuiltinFunction(JS_Number_ValueOf, 0), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "toFixed", JS_NewBuiltinFunction(JS_Number_ToFixed, 1), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "toExponential", JS_NewBuiltinFunction(JS_Number_ToExponential, 1),
                         PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "toPrecision", JS_NewBuiltinFunction(JS_Number_ToPrecision, 1),
                         PROPERTY_HIDDEN);
    RValue zero;
    zero.kind = VALUE_NUMBER;
    zero.val = 0.0;
    // The prototype carries a primitive value of +0, under the same property name that
    // JS_NewNumberObject uses for the number it wraps.
    JS_AddProperty(prototype, "[[PrimitiveValue]]", &zero, 0);
    // One builtin serves both forms: JS_Number_Call handles plain calls and JS_Number_Construct
    // handles new.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_Number_Call, 0, JS_Number_Construct);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    NumberAddConstant(constructor, "MAX_VALUE", DBL_MAX);
    NumberAddConstant(constructor, "MIN_VALUE", 4.9406564584124654e-324);
    NumberAddConstant(constructor, "NaN", JS_NaN());
    NumberAddConstant(constructor, "NEGATIVE_INFINITY", -INFINITY);
    NumberAddConstant(constructor, "POSITIVE_INFINITY", INFINITY);
    // Reserved slot 0 of the constructor holds the prototype, stored with hidden attributes.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    // Without a global object, the constructor is still made and is reachable as
    // Number.prototype.constructor.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Number", constructor, 0);
}
