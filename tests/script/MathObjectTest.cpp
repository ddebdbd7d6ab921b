// The Math object: round's half-to-even 32-bit rule, max and min with NaN
// and signed zeros, pow's special cases and argument order, missing
// arguments, failed conversions, and the attributes of its properties.
#include <cmath>
#include <limits>

#include "tests/script/DataObjectTestSupport.h"

namespace {

using MathObject = DataObjectFixture;

// Same number, NaN equal to NaN and -0 told from +0.
::testing::AssertionResult SameNumber(const RValue& got, double want)
{
    // The kind is checked before val is read, so a thrown, undefined or object result fails with
    // its kind instead of being compared as a number.
    if (Value_Kind(&got) != VALUE_NUMBER)
        return ::testing::AssertionFailure() << "kind " << Value_Kind(&got);
    const double x = got.val;
    // NaN never compares equal to itself, so it matches only by isnan on both sides. For other
    // values == alone would let -0 match +0, so the sign bits must also agree: got -0.0 against
    // want 0.0 passes == but fails on signbit 1 versus 0.
    if ((std::isnan(x) && std::isnan(want)) || (x == want && std::signbit(x) == std::signbit(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << x << " (sign " << std::signbit(x) << ")";
}

// Half-way values go to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), and -0.4 and
// -0.0 must come back as +0. Values that round inside the 32-bit range keep their integer
// (2147483647.4 gives 2147483647), while 2147483648, 1e10, both infinities and NaN give +0.
TEST_F(MathObject, RoundIsHalfToEvenAndZeroOutsideInt32)
{
    const struct {
        double x, want;
    } cases[] = {
        {0.5, 0.0},  {1.5, 2.0},         {2.5, 2.0},           {3.5, 4.0},          {-2.5, -2.0},
        {-1.5, -2.0}, {-0.4, 0.0},       {-0.0, 0.0},          {2147483647.4, 2147483647.0},
        {-2147483648.4, -2147483648.0},  {2147483648.0, 0.0},  {1e10, 0.0},         {kInf, 0.0},
        {-kInf, 0.0}, {kNaN, 0.0},
    };
    // Each case is labelled with its input, so a failure names the x that went wrong.
    for (const auto& c : cases)
        EXPECT_TRUE(SameNumber(CallGlobal("Math", "round", {Number(c.x)}), c.want)) << "round(" << c.x << ")";
}

// max with no arguments gives -Infinity and min gives +Infinity. A NaN anywhere wins, even ahead
// of later numbers. For equal zeros the earlier argument is kept: max(-0, +0) is -0 and max(+0,
// -0) is +0.
TEST_F(MathObject, MaxAndMinKeepNaNAndTheEarlierOfEqualZeros)
{
    const struct {
        const char* name;
        std::vector<double> args;
        double want;
    } cases[] = {
        {"max", {}, -kInf},          {"min", {}, kInf},           {"max", {1, kNaN, 3}, kNaN},
        {"min", {kNaN, 1}, kNaN},    {"max", {-0.0, 0.0}, -0.0},  {"max", {0.0, -0.0}, 0.0},
        {"min", {0.0, -0.0}, 0.0},   {"max", {3, 7, -2}, 7},      {"min", {3, 7, -2}, -2},
    };
    for (const auto& c : cases) {
        // The argument list is rebuilt for each case because the cases differ in length. An empty
        // list makes a call with no arguments.
        std::vector<RValue> args;
        for (double x : c.args)
            args.push_back(Number(x));
        // The failure message gives the argument count, since the values themselves are not
        // printed.
        EXPECT_TRUE(SameNumber(CallGlobal("Math", c.name, args), c.want)) << c.name << " case " << c.args.size();
    }
}

// An exponent of ±0 gives 1 even for a NaN base. A base of ±1 with an infinite exponent gives NaN,
// and a negative base with a fractional exponent gives NaN. The sign of a result from a -0 or
// -Infinity base follows odd or even exponents: (-0)^3 is -0, (-0)^-3 is -Infinity, and (-0)^2 is
// +0.
TEST_F(MathObject, PowFollowsItsSpecialCases)
{
    const struct {
        double x, y, want;
    } cases[] = {
        {kNaN, 0.0, 1.0},         {kNaN, -0.0, 1.0},      {2.0, kNaN, kNaN},       {kNaN, 1.0, kNaN},
        {1.0, kInf, kNaN},        {-1.0, -kInf, kNaN},    {2.0, kInf, kInf},       {2.0, -kInf, 0.0},
        {0.5, kInf, 0.0},         {0.5, -kInf, kInf},     {kInf, 2.0, kInf},       {kInf, -2.0, 0.0},
        {-kInf, 3.0, -kInf},      {-kInf, 2.0, kInf},     {-kInf, -3.0, -0.0},     {-kInf, -2.0, 0.0},
        {0.0, 3.0, 0.0},          {0.0, -3.0, kInf},      {-0.0, 3.0, -0.0},       {-0.0, 2.0, 0.0},
        {-0.0, -3.0, -kInf},      {-0.0, -2.0, kInf},     {-8.0, 1.0 / 3.0, kNaN}, {-2.0, 3.0, -8.0},
        {-2.0, 2147483648.0, kNaN}, {2.0, 10.0, 1024.0},
    };
    // Arguments go in as base then exponent, so a swapped order fails cases such as pow(2,
    // -Infinity) = 0.
    for (const auto& c : cases)
        EXPECT_TRUE(SameNumber(CallGlobal("Math", "pow", {Number(c.x), Number(c.y)}), c.want))
            << "pow(" << c.x << ", " << c.y << ")";
}

TEST_F(MathObject, MissingArgumentsGiveNaNAndZeroSignsFollowTheLibrary)
{
    // A missing argument is read as NaN, so pow(2), atan2(1) and abs() all give NaN.
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "pow", {Number(2)}), kNaN));
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "atan2", {Number(1)}), kNaN));
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "abs"), kNaN));
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "abs", {Number(-0.0)}), 0.0));
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "acos", {Number(2)}), kNaN));
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "log", {Number(0)}), -kInf));
    // The expected value comes from the C library's atan2, so the test asks only that the runtime
    // agrees with it.
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "atan2", {Number(1), Number(-1)}), std::atan2(1.0, -1.0)));
    // Text converts by the number rules.
    EXPECT_TRUE(SameNumber(CallGlobal("Math", "floor", {Text(" 2.7 ")}), 2.0));
    // Threw is checked once, after all the calls, so any of them leaving an exception pending
    // fails the test.
    EXPECT_FALSE(Threw());
}

TEST_F(MathObject, AnUnconvertibleArgumentThrowsTypeErrorAndStopsTheRest)
{
    RValue result = CallGlobal("Math", "sqrt", {Unconvertible()});
    // Thrown gives the pending exception as "name: message".
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    // pow converts its exponent first: a bad exponent throws before the base
    // is looked at, and max stops at the first bad argument.
    CallGlobal("Math", "pow", {Number(2), Unconvertible()});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    // The third argument comes after the bad one, so it is never converted.
    CallGlobal("Math", "max", {Number(1), Unconvertible(), Number(3)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Value_Release(&result);
}

// 1000 draws, each of which must be a number in [0, 1). ASSERT stops at the first bad draw, so one
// failure is reported rather than many.
TEST_F(MathObject, RandomStaysInTheUnitInterval)
{
    for (int i = 0; i < 1000; ++i) {
        RValue r = CallGlobal("Math", "random");
        ASSERT_EQ(Value_Kind(&r), VALUE_NUMBER);
        ASSERT_GE(r.val, 0.0);
        ASSERT_LT(r.val, 1.0);
    }
}

// Writing PI or the global Math is refused, so JS_PutProperty returns false. Deleting PI leaves 0
// in the result and PI unchanged. The length of each listed function reads 0 here, including the
// two-argument pow and atan2.
TEST_F(MathObject, ConstantsAndTheGlobalNameCannotBeChanged)
{
    VXObjectBase* math = Member(nullptr, "Math");
    ASSERT_NE(math, nullptr);
    RValue three = Number(3);
    EXPECT_FALSE(JS_PutProperty(math, &three, "PI", false));
    EXPECT_FALSE(JS_PutProperty(m_global, &three, "Math", false));
    RValue deleted;
    JS_DeleteProperty(math, &deleted, "PI", false);
    EXPECT_EQ(deleted.val, 0.0);
    RValue pi;
    JS_GetProperty(math, &pi, "PI");
    EXPECT_TRUE(SameNumber(pi, 3.141592653589793));
    for (const char* name : {"floor", "max", "pow", "atan2"}) {
        RValue length;
        JS_GetProperty(Member(math, name), &length, "length");
        EXPECT_TRUE(SameNumber(length, 0.0)) << name;
    }
}

}  // namespace
