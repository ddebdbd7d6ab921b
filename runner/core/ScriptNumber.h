#pragma once
// The script object runtime's conversion of a value to a number, as the
// built-ins' argument getters use it for strings and objects.
//
// Text is read by the script language's own rules, stricter than the value
// conversions: the whole text must be a number, apart from surrounding
// whitespace ("12abc" is not a number here), and "0x" introduces a
// hexadecimal integer.

#include <cstdint>

struct RValue;

// The not-a-number value the conversions produce (all bits set but the
// sign), told apart from other NaNs by its bits.
constexpr uint64_t JS_NAN_BITS = 0x7FFFFFFFFFFFFFFFull;
double JS_NaN();
bool JS_IsNaNValue(double value);

// Status of the conversions.
enum : int {
    JS_CONVERT_DONE = 0,
    JS_CONVERT_FAILED = 1,  // the value cannot be converted
    JS_CONVERT_THREW = 2,   // a script method that was called threw
};

// `out` becomes a number: numbers and bools as they are, int32 and int64
// widened, null 0, undefined NaN, strings by the numeric text rules, objects
// through their "valueOf" or else "toString" method. Any other kind leaves
// `out` unchanged. An object whose methods give no primitive answers
// JS_CONVERT_FAILED with `out` NaN.
int F_JS_ToNumber(RValue* out, const RValue* value);

// The whitespace that may surround number text: the control and space
// characters of the script language and the Unicode space separators.
bool JS_IsNumberWhitespace(uint32_t codePoint);

// The numeric text rules on their own (a null text reads as 0).
double JS_TextToNumber(const char* text);
