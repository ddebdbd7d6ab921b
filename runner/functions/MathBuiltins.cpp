/*
 * Implements the number, trigonometry and geometry built-ins. Small double- and single-precision
 * helpers are wrapped by the RealUnary, RealBinary, SingleUnary and SingleBinary templates into
 * the common built-in signature. Those bodies are listed in two registration tables, which
 * Function_Math_Register hands over in a fixed order between the other groups' registrations. The
 * Math_* direct forms reuse the same helpers and the same argument-picking templates as min, max
 * and choose. MathEpsilon is the one piece of shared state: math_set_epsilon writes it and
 * math_get_epsilon reads it.
 */
#include "runner/functions/MathBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/Random.h"
#include "runner/core/Value.h"
#include "runner/functions/ArrayBuiltins.h"
#include "runner/functions/StringBuiltins.h"
#include "runner/core/BuiltinResult.h"

namespace {

// Pi as the nearest single-precision number, and that value widened: the
// degree forms and the conversions both use it, so that a full turn in
// degrees and in radians agree with what games were tuned against.
constexpr float kPiSingle = 3.14159274f;
// This is kPiSingle converted exactly to double, so radtodeg and degtorad round-trip against the
// same pi as the single-precision degree forms.
constexpr double kPiWidened = 3.1415927410125732;
// Trigonometric results smaller than this are 0, so that dsin(180) is
// exactly 0 rather than a tiny residue of the rounded pi.
constexpr float kTrigSnap = 9.99999975e-06f;
// The double form of kTrigSnap, used only by Math_Cos.
constexpr double kCosSnap = 9.9999997473787516e-06;
// A lengthdir result just beyond a whole number (away from zero) is that
// whole number.
constexpr float kLengthdirSnap = 9.99999975e-05f;
// 2^63. Any magnitude at or above it is outside int64_t, so Round refuses it before calling
// llrint.
constexpr double kTwoTo63 = 9223372036854775808.0;
// Stands in for a requested epsilon of 0.
constexpr double kSmallestEpsilon = 1e-11;


float Single(double x) { return static_cast<float>(x); }
float Snap(float x) { return std::fabs(x) < kTrigSnap ? 0.0f : x; }
// The degree and radian conversions are done entirely in float arithmetic, which matches the
// single-precision trig path.
float RadiansOf(float degrees) { return degrees * kPiSingle / 180.0f; }
float DegreesOf(float radians) { return radians * 180.0f / kPiSingle; }

// --- double precision ------------------------------------------------------

double Abs(double x) { return std::fabs(x); }

// Ties go to the even integer; what a signed 64-bit integer cannot hold
// gives 0.
double Round(double x)
{
    // NaN and the infinities also give 0 here, because llrint has no integer to return for them.
    if (!std::isfinite(x) || std::fabs(x) >= kTwoTo63)
        return 0.0;
    return static_cast<double>(std::llrint(x));
}

double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
// Truncation keeps the sign, so Frac(-2.5) is -0.5, not 0.5.
double Frac(double x) { return x - std::trunc(x); }
double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Log2(double x) { return std::log(x) / std::log(2.0); }
double Log10(double x) { return std::log10(x); }
double DegToRad(double x) { return x * kPiWidened / 180.0; }
double RadToDeg(double x) { return x * 180.0 / kPiWidened; }

double Sqrt(double x)
{
    // NaN fails this test too, so it reports the error and gives 0, like a negative input.
    if (x >= 0.0)
        return std::sqrt(x);
    Error_Show("Cannot apply sqrt to negative number.", false);
    return 0.0;
}

double Power(double x, double n) { return std::pow(x, n); }
// The base comes first: LogN(2, 8) is ln 8 / ln 2, which is 3. A base of 1 divides by ln 1 = 0 and
// gives the IEEE infinity or NaN.
double LogN(double n, double x) { return std::log(x) / std::log(n); }

// --- single precision ------------------------------------------------------

float Sin(float x) { return Snap(Single(std::sin(double(x)))); }
// Each single-precision form widens its argument, evaluates in double, narrows the result to float
// and only then snaps. The sine of kPiSingle, about -8.7e-8, therefore comes back as 0.
float Cos(float x) { return Snap(Single(std::cos(double(x)))); }
float Tan(float x) { return Snap(Single(std::tan(double(x)))); }
float Arctan(float x) { return Snap(Single(std::atan(double(x)))); }
float Arctan2(float y, float x) { return Snap(Single(std::atan2(double(y), double(x)))); }
// The degrees are converted to radians in float before the sine is taken, so the rounding of
// kPiSingle is part of every degree result.
float DSin(float x) { return Sin(RadiansOf(x)); }
float DCos(float x) { return Cos(RadiansOf(x)); }
float DTan(float x) { return Tan(RadiansOf(x)); }
// The snap is applied after the conversion to degrees, so here the threshold is measured in
// degrees, not radians.
float DArctan(float x) { return Snap(DegreesOf(Single(std::atan(double(x))))); }
float DArctan2(float y, float x) { return Snap(DegreesOf(Single(std::atan2(double(y), double(x))))); }

// NaN fails the range test too.
bool InUnitRange(float x) { return x >= -1.0f && x <= 1.0f; }

float Arcsin(float x)
{
    // The range is checked before asin is called, so out-of-range input reports an error and gives
    // 0 rather than NaN.
    if (!InUnitRange(x)) {
        Error_Show("Error in function arcsin().", false);
        return 0.0f;
    }
    return Snap(Single(std::asin(double(x))));
}

float Arccos(float x)
{
    if (!InUnitRange(x)) {
        Error_Show("Error in function arccos().", false);
        return 0.0f;
    }
    return Snap(Single(std::acos(double(x))));
}

float DArcsin(float x)
{
    if (!InUnitRange(x)) {
        Error_Show("Error in function arcsin().", false);
        return 0.0f;
    }
    return Snap(DegreesOf(Single(std::asin(double(x)))));
}

float DArccos(float x)
{
    if (!InUnitRange(x)) {
        Error_Show("Error in function arccos().", false);
        return 0.0f;
    }
    return Snap(DegreesOf(Single(std::acos(double(x)))));
}

// Whole part when the fraction (toward zero) is tiny, else the value.
float SnapToWhole(float v)
{
    double whole = 0.0;
    // modf splits toward zero, so -3.00002 gives whole -3 and fraction -0.00002.
    const double fraction = std::modf(double(v), &whole);
    // Only the part past the whole number is tested. 7.00003 becomes 7, but 6.99999 has fraction
    // 0.99999 and is kept as it is.
    return std::fabs(Single(fraction)) < kLengthdirSnap ? Single(whole) : v;
}

float Distance2(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // The squares and their sum are formed in float, and only the square root is taken in double.
    return Single(std::sqrt(double(dx * dx + dy * dy)));
}

float Distance3(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dz = z2 - z1;
    return Single(std::sqrt(double(dx * dx + dy * dy + dz * dz)));
}

float Length(float x, float y, float z) { return Single(std::sqrt(double(x * x + y * y + z * z))); }

// A zero vector divides by zero: the IEEE result (NaN or an infinity).
float DotNormalised(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const float dot = x1 * x2 + y1 * y2 + z1 * z2;
    // The result is the cosine of the angle between the two vectors.
    return dot / (Length(x1, y1, z1) * Length(x2, y2, z2));
}

float AngleDifference(float a, float b)
{
    float d = a - b;
    // The first fmod brings d into (-360, 360), so that d + 540 is positive and the second fmod
    // lands in [0, 360). Example: a = 10, b = 350 gives d = -340, then -340 again, then 200 mod
    // 360 = 200, and 200 - 180 = 20. Results fall in [-180, 180).
    d = Single(std::fmod(double(d), 360.0));
    d = Single(std::fmod(double(d + 540.0f), 360.0));
    return d - 180.0f;
}

// --- argument picking ------------------------------------------------------

// Copies into `result` the first argument with the winning number (a later
// one replaces it only when it wins strictly), keeping the argument's kind:
// a winning string comes back as that string. `arg(i)` gives the i-th
// argument value, `number(i)` reads it as a number.
template <typename ArgAt, typename NumberAt, typename Wins>
void PickExtreme(RValue& result, int count, ArgAt arg, NumberAt number, Wins wins)
{
    // The old contents of result are released before it is overwritten. With no arguments, the
    // result stays the number 0.
    Value_Release(&result);
    Builtin_SetNumber(result, 0.0);
    if (count <= 0)
        return;
    result = *arg(0);
    double best = number(0);
    for (int i = 1; i < count; ++i) {
        const double v = number(i);
        // Only a strict win replaces the current pick, so ties keep the earliest argument. A NaN
        // never wins against a number, and a leading NaN is never beaten, because every comparison
        // with NaN is false.
        if (wins(v, best)) {
            result = *arg(i);
            best = v;
        }
    }
}

template <typename ArgAt>
void PickRandom(RValue& result, int count, ArgAt arg)
{
    Value_Release(&result);
    Builtin_SetNumber(result, 0.0);
    if (count <= 0)
        return;
    // Random_Int(count) chooses the index of the argument that is returned.
    result = *arg(static_cast<int>(Random_Int(count)));
}

bool Less(double v, double best) { return v < best; }
bool Greater(double v, double best) { return v > best; }

// Ascending, NaN last. Any order that puts NaN somewhere consistent will
// do; what matters is a strict weak order, without which the sort may read
// outside the range.
bool SortsBefore(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// --- built-in bodies ---------------------------------------------------------

template <double (*F)(double)>
void RealUnary(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // The result is first made a number, then its val is overwritten with the computed value.
    Builtin_SetNumber(result, 0.0);
    result.val = F(VXGR(args, 0));
}

template <double (*F)(double, double)>
void RealBinary(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const double a = VXGR(args, 0);
    const double b = VXGR(args, 1);
    result.val = F(a, b);
}

template <float (*F)(float)>
void SingleUnary(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    // The float result widens exactly to the double held in the result.
    result.val = double(F(VXGF(args, 0)));
}

template <float (*F)(float, float)>
void SingleBinary(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float a = VXGF(args, 0);
    const float b = VXGF(args, 1);
    result.val = double(F(a, b));
}

void F_Sign(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, Math_Sign(VXGR(args, 0)));
}

void F_Min(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Arguments come as one contiguous array, so the lambdas just index it. Compare Math_Min,
    // which receives an array of pointers.
    PickExtreme(result, argc, [args](int i) { return &args[i]; }, [args](int i) { return VXGR(args, i); }, Less);
}

void F_Max(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PickExtreme(result, argc, [args](int i) { return &args[i]; }, [args](int i) { return VXGR(args, i); },
                Greater);
}

void F_Choose(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    PickRandom(result, argc, [args](int i) { return &args[i]; });
}

void F_Mean(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < argc; ++i)
        sum += VXGR(args, i);
    // The sum is divided by the count: mean(1, 2, 6) gives 9 / 3 = 3.
    result.val = sum / argc;
}

// The upper of the two middle values for an even count. Short lists are
// sorted on the stack.
void F_Median(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc <= 0)
        return;
    constexpr int kOnStack = 32;
    double local[kOnStack];
    std::vector<double> heap;
    double* values = local;
    // More than 32 values are copied into a heap vector instead of the stack buffer.
    if (argc > kOnStack) {
        heap.resize(size_t(argc));
        values = heap.data();
    }
    for (int i = 0; i < argc; ++i)
        values[i] = VXGR(args, i);
    std::sort(values, values + argc, SortsBefore);
    // Index argc / 2 picks the middle value of an odd count. Because NaN sorts last, median(NaN,
    // 1, 2) sorts to 1, 2, NaN and gives 2.
    result.val = values[argc / 2];
}

// Raised to low first, then lowered to high: high wins when low > high.
void F_Clamp(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    double x = VXGR(args, 0);
    const double low = VXGR(args, 1);
    const double high = VXGR(args, 2);
    if (x < low)
        x = low;
    // Example with low = 5, high = 3 and x = 4: x is raised to 5, then lowered to 3.
    if (x > high)
        x = high;
    result.val = x;
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const double a = VXGR(args, 0);
    const double b = VXGR(args, 1);
    const double t = VXGR(args, 2);
    // t is not limited to [0, 1]. With a = 10 and b = 20, t = 0.25 gives 12.5, and t = 2
    // extrapolates to 30.
    result.val = a + (b - a) * t;
}

void F_PointDistance(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float x1 = VXGF(args, 0), y1 = VXGF(args, 1), x2 = VXGF(args, 2), y2 = VXGF(args, 3);
    result.val = double(Distance2(x1, y1, x2, y2));
}

void F_PointDistance3D(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float x1 = VXGF(args, 0), y1 = VXGF(args, 1), z1 = VXGF(args, 2);
    const float x2 = VXGF(args, 3), y2 = VXGF(args, 4), z2 = VXGF(args, 5);
    result.val = double(Distance3(x1, y1, z1, x2, y2, z2));
}

void F_PointDirection(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float x1 = VXGF(args, 0), y1 = VXGF(args, 1), x2 = VXGF(args, 2), y2 = VXGF(args, 3);
    result.val = double(Math_PointDirection(x1, y1, x2, y2));
}

void F_LengthdirX(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float length = VXGF(args, 0);
    const float direction = VXGF(args, 1);
    result.val = double(Math_LengthdirX(length, direction));
}

void F_LengthdirY(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float length = VXGF(args, 0);
    const float direction = VXGF(args, 1);
    result.val = double(Math_LengthdirY(length, direction));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const double x1 = VXGR(args, 0), y1 = VXGR(args, 1), x2 = VXGR(args, 2), y2 = VXGR(args, 3);
    // The plain dot products stay in double, while the normalised ones read their arguments as
    // float.
    result.val = x1 * x2 + y1 * y2;
}

void F_DotProduct3D(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const double x1 = VXGR(args, 0), y1 = VXGR(args, 1), z1 = VXGR(args, 2);
    const double x2 = VXGR(args, 3), y2 = VXGR(args, 4), z2 = VXGR(args, 5);
    result.val = x1 * x2 + y1 * y2 + z1 * z2;
}

void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float x1 = VXGF(args, 0), y1 = VXGF(args, 1), x2 = VXGF(args, 2), y2 = VXGF(args, 3);
    // The 2D form is the 3D one with both z components set to 0.
    result.val = double(DotNormalised(x1, y1, 0.0f, x2, y2, 0.0f));
}

void F_DotProduct3DNormalised(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    const float x1 = VXGF(args, 0), y1 = VXGF(args, 1), z1 = VXGF(args, 2);
    const float x2 = VXGF(args, 3), y2 = VXGF(args, 4), z2 = VXGF(args, 5);
    result.val = double(DotNormalised(x1, y1, z1, x2, y2, z2));
}

// Leaves its result undefined. Values outside [0, 1) are ignored quietly;
// 0 would make every comparison exact, so it stands for the smallest
// tolerance instead.
void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    const double e = VXGR(args, 0);
    // NaN fails both bounds and leaves MathEpsilon unchanged, just as an out-of-range value does.
    if (e >= 0.0 && e < 1.0)
        MathEpsilon = e == 0.0 ? kSmallestEpsilon : e;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, MathEpsilon);
}

// The rows with -1 are the bodies that loop over argc (min, max, mean, median, choose). min3 and
// max3 reuse F_Min and F_Max with a fixed count of 3.
constexpr BuiltinRegistration kNumberBuiltins[] = {
    {"abs", RealUnary<Abs>, 1},
    {"round", RealUnary<Round>, 1},
    {"floor", RealUnary<Floor>, 1},
    {"ceil", RealUnary<Ceil>, 1},
    {"sign", F_Sign, 1},
    {"frac", RealUnary<Frac>, 1},
    {"sqrt", RealUnary<Sqrt>, 1},
    {"sqr", RealUnary<Sqr>, 1},
    {"exp", RealUnary<Exp>, 1},
    {"ln", RealUnary<Ln>, 1},
    {"log2", RealUnary<Log2>, 1},
    {"log10", RealUnary<Log10>, 1},
    {"sin", SingleUnary<Sin>, 1},
    {"cos", SingleUnary<Cos>, 1},
    {"tan", SingleUnary<Tan>, 1},
    {"arcsin", SingleUnary<Arcsin>, 1},
    {"arccos", SingleUnary<Arccos>, 1},
    {"arctan", SingleUnary<Arctan>, 1},
    {"arctan2", SingleBinary<Arctan2>, 2},
    {"dsin", SingleUnary<DSin>, 1},
    {"dcos", SingleUnary<DCos>, 1},
    {"dtan", SingleUnary<DTan>, 1},
    {"darcsin", SingleUnary<DArcsin>, 1},
    {"darccos", SingleUnary<DArccos>, 1},
    {"darctan", SingleUnary<DArctan>, 1},
    {"darctan2", SingleBinary<DArctan2>, 2},
    {"degtorad", RealUnary<DegToRad>, 1},
    {"radtodeg", RealUnary<RadToDeg>, 1},
    {"power", RealBinary<Power>, 2},
    {"logn", RealBinary<LogN>, 2},
    {"min", F_Min, -1},
    {"max", F_Max, -1},
    {"min3", F_Min, 3},
    {"max3", F_Max, 3},
    {"mean", F_Mean, -1},
    {"median", F_Median, -1},
    {"choose", F_Choose, -1},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
};

// Both spellings of each normalised dot product share the same body.
constexpr BuiltinRegistration kGeometryBuiltins[] = {
    {"point_distance", F_PointDistance, 4},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthdirX, 2},
    {"lengthdir_y", F_LengthdirY, 2},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_normalized", F_DotProductNormalised, 4},
    {"dot_product_3d", F_DotProduct3D, 6},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"dot_product_3d_normalized", F_DotProduct3DNormalised, 6},
    {"math_set_epsilon", F_MathSetEpsilon, 1},
    {"math_get_epsilon", F_MathGetEpsilon, 0},
    // Registered with one argument; callers pass two.
    {"angle_difference", SingleBinary<AngleDifference>, 1},
};

}  // namespace

void MathBuiltins_RegisterNumbers() { Function_RegisterRecords(kNumberBuiltins); }

void MathBuiltins_RegisterGeometry() { Function_RegisterRecords(kGeometryBuiltins); }

void Function_Math_Register()
{
    TypeBuiltins_Register();
    ArrayBuiltins_Register();
    RandomBuiltins_Register();
    MathBuiltins_RegisterNumbers();
    String_RegisterBuiltins();
    MathBuiltins_RegisterGeometry();
}

double Math_Abs(double x) { return std::fabs(x); }

// NaN is neither above nor at zero, so it gives -1.
double Math_Sign(double x)
{
    if (x > 0.0)
        return 1.0;
    // -0.0 compares equal to 0.0, so it gives 0.
    return x == 0.0 ? 0.0 : -1.0;
}

double Math_Cos(double radians)
{
    const double c = std::cos(radians);
    // Unlike the cos built-in, this stays in double throughout. Only the snap threshold is shared
    // with the single-precision forms.
    return std::fabs(c) < kCosSnap ? 0.0 : c;
}

double Math_DegToRad(double degrees) { return DegToRad(degrees); }

float Math_LengthdirX(float length, float direction)
{
    const float r = RadiansOf(direction);
    // Direction 90 has a float cosine of about -4.4e-8, and the length times that falls under the
    // snap, so lengthdir_x(10, 90) gives zero.
    return SnapToWhole(Single(std::cos(double(r))) * length);
}

float Math_LengthdirY(float length, float direction)
{
    const float r = RadiansOf(direction);
    // The sine is negated because y grows downward, so lengthdir_y(10, 90) is -10, pointing up the
    // screen.
    return SnapToWhole(-(Single(std::sin(double(r))) * length));
}

// Degrees from 0 up to 360, counter-clockwise with y growing downward:
// right 0, up 90, left 180, down 270.
float Math_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // A vertical line is answered without atan2. Identical points give 0.
    if (dx == 0.0f) {
        if (dy > 0.0f)
            return 270.0f;
        return dy < 0.0f ? 90.0f : 0.0f;
    }
    const float d = DegreesOf(Single(std::atan2(double(dy), double(dx))));
    // atan2 in y-down coordinates gives negative angles for points above the start. Negating
    // those, and taking 360 - d for the rest, produces counter-clockwise degrees. Example: dx = 1,
    // dy = -1 gives -45, returned as 45. dx = 1, dy = 1 gives 45, returned as 315. dx = -1, dy = 0
    // gives 180 and returns 180.
    return d <= 0.0f ? -d : 360.0f - d;
}

void Math_Min(RValue& result, int count, RValue** args)
{
    // Each entry is a pointer to one value, read as element 0 of that pointer.
    PickExtreme(result, count, [args](int i) { return args[i]; }, [args](int i) { return VXGR(args[i], 0); }, Less);
}

void Math_Max(RValue& result, int count, RValue** args)
{
    PickExtreme(result, count, [args](int i) { return args[i]; }, [args](int i) { return VXGR(args[i], 0); },
                Greater);
}

void Math_Choose(RValue& result, int count, RValue** args)
{
    PickRandom(result, count, [args](int i) { return args[i]; });
}
