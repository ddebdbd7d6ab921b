/*
 * Builds the Math object: eight number constants and eighteen functions, each made with arity 0
 * and stored with flags 0. Every function converts its arguments through MathArgument, which
 * throws TypeError when a value cannot be converted. The result is computed with <cmath> and
 * written through MathSetResult. One-argument functions share MathUnary. atan2, pow, max and min
 * read their own arguments, and pow, round, max and min have their own edge-case rules. The
 * finished object is stored on the global object as "Math".
 */
#include "runner/script/MathObject.h"

#include <cmath>
#include <cstdint>

#include "runner/core/Random.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"

namespace {

void MathSetResult(RValue* result, double x)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = x;
}

// ToNumber of one argument; false when the call must end (a TypeError is
// thrown for a value that cannot be converted, or a called method threw).
bool MathArgument(const RValue* argument, double* x)
{
    RValue number;
    // `*x` is written even when conversion fails, as NaN whenever the converted value is not a
    // number.
    const int status = F_JS_ToNumber(&number, argument);
    *x = Value_Kind(&number) == VALUE_NUMBER ? number.val : JS_NaN();
    Value_Release(&number);
    if (status == JS_CONVERT_FAILED)
        JS_ThrowTypeError("NoMessage");
    return status == JS_CONVERT_DONE;
}

template <typename Function>
void MathUnary(RValue* result, int argc, const RValue* args, Function function)
{
    double x = JS_NaN();
    // With no arguments the function is never called and the result is NaN, so Math.sqrt() gives
    // NaN.
    if (argc >= 1 && !MathArgument(&args[0], &x))
        return;
    MathSetResult(result, argc >= 1 ? function(x) : JS_NaN());
}

// Half to even, as a 32-bit integer; 0 for whatever does not fit.
double MathRoundToInt32(double x)
{
    // nearbyint rounds in the current rounding mode; under the default mode 2.5 gives 2 and 3.5
    // gives 4. NaN fails the range check and gives 0, and so does 3e9.
    const double rounded = std::nearbyint(x);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return 0.0;
    return double(int32_t(rounded));
}

// y is integral when it survives a trip through a 32-bit integer.
bool MathIsInt32(double y) { return y >= -2147483648.0 && y < 2147483648.0 && double(int32_t(y)) == y; }
// The bit test works for negatives too: -3 as int32 has its low bit set.
bool MathIsOddInt32(double y) { return MathIsInt32(y) && (int32_t(y) & 1) != 0; }

double MathPower(double x, double y)
{
    const double inf = INFINITY;
    // A NaN exponent is checked first. A zero exponent then wins over a NaN base, so pow(NaN, 0)
    // gives 1.
    if (std::isnan(y))
        return JS_NaN();
    if (y == 0.0)
        return 1.0;
    if (std::isnan(x))
        return JS_NaN();
    const bool yPositive = !std::signbit(y);
    // An infinite exponent depends only on |x|. pow(0.5, Infinity) gives 0, pow(2, -Infinity)
    // gives 0, and pow(3, Infinity) gives Infinity.
    if (std::isinf(y)) {
        const double magnitude = std::fabs(x);
        if (magnitude == 1.0)
            return JS_NaN();
        return (magnitude > 1.0) == yPositive ? inf : 0.0;
    }
    const bool odd = MathIsOddInt32(y);
    // pow(-0, -3): x is not infinite and the exponent is negative, so `big` is true; x is negative
    // and -3 is odd, so the result is -Infinity. pow(-Infinity, 2) gives +Infinity because 2 is
    // even.
    if (std::isinf(x) || x == 0.0) {
        // +-Infinity and +-0 mirror each other: a positive exponent keeps
        // an infinity infinite and a zero zero.
        const bool big = std::isinf(x) == yPositive;
        const double magnitude = big ? inf : 0.0;
        return std::signbit(x) && odd ? -magnitude : magnitude;
    }
    // A negative finite base with a fractional exponent gives NaN, so pow(-8, 1/3) is NaN.
    if (!std::signbit(x) || MathIsInt32(y))
        return std::pow(x, y);
    return JS_NaN();
}

// The running value of max (`wantLarger`) or min over every argument.
void MathExtreme(RValue* result, int argc, const RValue* args, bool wantLarger)
{
    // With no arguments max gives -Infinity and min gives +Infinity. Once a NaN is seen it stays
    // the result: max(1, NaN, 5) gives NaN. The remaining arguments are still converted.
    double running = wantLarger ? -INFINITY : INFINITY;
    for (int i = 0; i < argc; ++i) {
        double x = 0.0;
        // A failed conversion stops the call and leaves the result untouched.
        if (!MathArgument(&args[i], &x))
            return;
        if (std::isnan(x))
            running = x;
        else if (!std::isnan(running) && (wantLarger ? x > running : x < running))
            running = x;
    }
    MathSetResult(result, running);
}

void MathAbs(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::fabs(x); });
}
void MathAcos(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::acos(x); });
}
void MathAsin(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::asin(x); });
}
void MathAtan(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::atan(x); });
}
void MathCeil(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::ceil(x); });
}
void MathCos(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::cos(x); });
}
void MathExp(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::exp(x); });
}
void MathFloor(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::floor(x); });
}
void MathLog(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::log(x); });
}
void MathRound(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, MathRoundToInt32);
}
void MathSin(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::sin(x); });
}
void MathSqrt(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::sqrt(x); });
}
void MathTan(RValue* r, VXObjectBase*, VXObjectBase*, int c, RValue* a)
{
    MathUnary(r, c, a, [](double x) { return std::tan(x); });
}

void MathAtan2(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // Fewer than two arguments give NaN without converting any of them.
    if (argc < 2) {
        MathSetResult(result, JS_NaN());
        return;
    }
    double y = 0.0;
    double x = 0.0;
    if (MathArgument(&args[0], &y) && MathArgument(&args[1], &x))
        MathSetResult(result, std::atan2(y, x));
}

void MathPow(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    if (argc < 2) {
        MathSetResult(result, JS_NaN());
        return;
    }
    double y = 0.0;
    double x = 0.0;
    // The exponent is converted before the base, so for objects their conversions run in that
    // order.
    if (MathArgument(&args[1], &y) && MathArgument(&args[0], &x))
        MathSetResult(result, MathPower(x, y));
}

void MathMax(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    MathExtreme(result, argc, args, true);
}

void MathMin(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    MathExtreme(result, argc, args, false);
}

void MathRandom(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    // The value comes from the engine's Random_Real with 1.0 as its argument.
    MathSetResult(result, Random_Real(1.0));
}

void MathAddConstant(VXObjectBase* math, const char* name, double value)
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = value;
    JS_AddProperty(math, name, &number, 0);
}

void MathAddFunction(VXObjectBase* math, const char* name, ScriptRefNativeFn body)
{
    JS_AddObjectProperty(math, name, JS_NewBuiltinFunction(body, 0), 0);
}

}  // namespace

void JS_CreateMathObject()
{
    VXObjectBase* math = JS_NewPlainObject();
    math->m_className = "Math";
    MathAddConstant(math, "E", 2.718281828459045);
    MathAddConstant(math, "LN10", 2.302585092994046);
    MathAddConstant(math, "LN2", 0.6931471805599453);
    MathAddConstant(math, "LOG2E", 1.4426950408889634);
    MathAddConstant(math, "LOG10E", 0.4342944819032518);
    MathAddConstant(math, "PI", 3.141592653589793);
    MathAddConstant(math, "SQRT1_2", 0.7071067811865476);
    MathAddConstant(math, "SQRT2", 1.4142135623730951);
    MathAddFunction(math, "abs", MathAbs);
    MathAddFunction(math, "acos", MathAcos);
    MathAddFunction(math, "asin", MathAsin);
    MathAddFunction(math, "atan", MathAtan);
    MathAddFunction(math, "atan2", MathAtan2);
    MathAddFunction(math, "ceil", MathCeil);
    MathAddFunction(math, "cos", MathCos);
    MathAddFunction(math, "exp", MathExp);
    MathAddFunction(math, "floor", MathFloor);
    MathAddFunction(math, "log", MathLog);
    MathAddFunction(math, "max", MathMax);
    MathAddFunction(math, "min", MathMin);
    MathAddFunction(math, "pow", MathPow);
    MathAddFunction(math, "random", MathRandom);
    MathAddFunction(math, "round", MathRound);
    MathAddFunction(math, "sin", MathSin);
    MathAddFunction(math, "sqrt", MathSqrt);
    MathAddFunction(math, "tan", MathTan);
    // The Math object is built either way, but it is reachable from scripts only when a global
    // object exists.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "Math", math, 0);
}
