#pragma once
// Arithmetic and comparison of script values.
//
// The compound assignments are members of `RValue` (Value.h); this header
// gives the two-operand forms compiled code uses, the comparison, and the
// invalid-type report. Every two-operand form copies its left operand,
// applies the matching compound assignment and answers the copy: the caller
// owns the answer and releases it like any other value.
//
// Result kinds follow the left operand: an int32 stays int32 when combined
// with another integer kind, becomes a number when combined with a number,
// and integer results wrap around in their width. A scalar on the left
// becomes a number value first (an int64 scalar an int64 value).

#include <cstdint>
#include <limits>

#include "runner/core/Value.h"

// The tolerance of every equality test of two numbers in script code
// (compiled comparisons, `Value_Compare`, `array_equals`). 1e-05 at start;
// only `math_set_epsilon` changes it.
extern double MathEpsilon;

RValue operator+(const RValue& left, const RValue& right);
RValue operator-(const RValue& left, const RValue& right);
RValue operator*(const RValue& left, const RValue& right);
RValue operator/(const RValue& left, const RValue& right);

// The right-hand int, double, float and int64 of + use the scalar forms of
// += (an int32 plus an int stays int32); the other operators take the
// scalar as a number value (an int32 minus an int becomes a number).
RValue operator+(const RValue& left, int right);
RValue operator+(const RValue& left, double right);
RValue operator+(const RValue& left, float right);
RValue operator+(const RValue& left, int64_t right);
RValue operator-(const RValue& left, int right);
RValue operator-(const RValue& left, double right);
RValue operator-(const RValue& left, float right);
RValue operator*(const RValue& left, int right);
RValue operator*(const RValue& left, double right);
RValue operator*(const RValue& left, float right);
RValue operator/(const RValue& left, double right);

RValue operator+(int left, const RValue& right);
RValue operator-(int left, const RValue& right);
RValue operator*(int left, const RValue& right);
RValue operator+(double left, const RValue& right);
RValue operator-(double left, const RValue& right);
RValue operator*(double left, const RValue& right);
RValue operator/(double left, const RValue& right);
RValue operator+(int64_t left, const RValue& right);
RValue operator*(int64_t left, const RValue& right);

// -1 when a is below b, 0 when they are equal, 1 when a is above b or the
// two cannot be ordered. Two numbers (or bools) within `epsilon` of each
// other are equal; a number against an int32 is compared in single
// precision. With `raise`, a string that does not parse where a number is
// needed raises its conversion error; either way the answer is then 1.
int Value_Compare(const RValue* a, const RValue* b, double epsilon, bool raise);

// Raises "invalid type for <op> lhs=<text> (type=<kind>), rhs=...". Both
// operands are rendered as text first, so an undefined operand raises
// "unable to add undefined to a string" before it.
void Value_InvalidTypeError(const char* op, const RValue* left, const RValue* right);

// Integer division's rule, which the value operators and the interpreter
// share: a zero divisor, and the lowest integer divided by -1 (whose
// quotient does not fit), are refused.
enum class IntDivision { Fine, ByZero, Overflow };
template <class Int>
constexpr IntDivision Int_CheckDivision(Int a, Int b)
{
    if (b == 0)
        return IntDivision::ByZero;
    if (b == -1 && a == std::numeric_limits<Int>::min())
        return IntDivision::Overflow;
    return IntDivision::Fine;
}

// Truncation toward zero as the processor does it: NaN and values outside
// the target range give the lowest integer of that width.
int64_t Real_TruncToInt64(double value);
int32_t Real_TruncToInt32(double value);
