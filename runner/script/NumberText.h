#pragma once
// Numbers as text for the script runtime: the decimal form of ToString
// (shortest round-trip digits), digits in any radix, and the digit tests of
// number reading.

#include <cstdint>

// Room of the text a number in a radix is written into: sign, integer
// digits, point, fraction digits and the terminating zero.
constexpr int32_t JS_RADIX_TEXT_CAPACITY = 1280;

// Writes `value` into `buffer` and answers the terminating zero, or null
// when `size` is too small. `digits` <= 0 asks for the fewest digits that
// read back as the same double; more asks for that many significant digits.
char* JS_FormatNumber(char* buffer, double value, int32_t digits, int32_t size);
// Lays `count` digits (no leading or trailing zeros) with decimal point
// position `decpt` out as number text: exponent form when decpt <= -6 or
// decpt > count + 20, else plain.
char* JS_LayoutNumberDigits(char* buffer, const char* digitText, int32_t count, int32_t decpt, bool negative,
                            int32_t size);

// The digits of a non-negative integral `value` in `radix` (2..36), most
// significant first; `out` has room for JS_RADIX_TEXT_CAPACITY bytes.
void JS_RadixIntegerDigits(double value, char* out, int32_t radix);
// The digits of a fraction 0 < f < 1 in `radix`, at most `room` - 1 of
// them (fractions in radixes that are no power of two need not end).
void JS_RadixFractionDigits(double fraction, char* out, int32_t radix, int32_t room);

// The value of byte `c` as a digit of `radix`, or -1.
int32_t JS_DigitValue(char c, int32_t radix);
bool JS_IsDigitOfRadix(char c, int32_t radix);
bool JS_IsNonNegativeSign(double value);
bool JS_IsNonFinite(const double* value);
