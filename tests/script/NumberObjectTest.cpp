// Number objects: the constructor called and constructed, the texts of
// toString with a radix (the 1,279-character bound included), toFixed,
// toExponential and toPrecision with their range errors, the class checks,
// and the constants' attributes.
#include <cmath>
#include <cstring>
#include <limits>

#include "runner/script/NumberObject.h"
#include "tests/script/DataObjectTestSupport.h"

namespace {

using NumberObject = DataObjectFixture;

struct FormatCase {
    double x;
    const char* method;
    // The undefined arguments are built at the call site, where each NaN becomes
    // Kind(VALUE_UNDEFINED).
    std::vector<double> args;  // NaN here stands for an undefined argument
    const char* want;          // the text, or the "name: message" thrown
};

// Results and throws share one table: a case passes when the produced text or the thrown "name:
// message" matches want. Notable expectations: an undefined radix gives decimal, -0.0 prints as
// "0" from toString but "-0.00" from toFixed, and toFixed switches to exponential text at 1e21.
// toFixed(2) of 1.005 gives "1.00" because the stored double lies just below 1.005. toExponential
// with no argument gives "1.50000e+01", and infinities format as "inf".
TEST_F(NumberObject, FormattingMethodsGiveTheirTextsAndRangeErrors)
{
    const char* const radixError = "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.";
    const FormatCase cases[] = {
        {255, "toString", {16}, "ff"},
        {-255, "toString", {2}, "-11111111"},
        {0.5, "toString", {2}, "0.1"},
        {-0.5, "toString", {2}, "-0.1"},
        {-2.5, "toString", {2}, "-10.1"},
        {255, "toString", {16, 2}, "255"},
        {255, "toString", {kNaN}, "255"},
        {255, "toString", {10}, "255"},
        {-0.0, "toString", {2}, "0"},
        {kNaN, "toString", {2}, "NaN"},
        {-kInf, "toString", {16}, "-Infinity"},
        {0.1, "toString", {}, "0.1"},
        {255, "toString", {1}, radixError},
        {255, "toString", {37}, radixError},
        {255, "toString", {1e10}, radixError},
        {1e21, "toFixed", {2}, "1e+21"},
        {-1e21, "toFixed", {2}, "-1e+21"},
        {1.005, "toFixed", {2}, "1.00"},
        {0, "toFixed", {20}, "0.00000000000000000000"},
        {-0.0, "toFixed", {2}, "-0.00"},
        {2.5, "toFixed", {}, "2"},
        {kNaN, "toFixed", {2}, "NaN"},
        {1, "toFixed", {21}, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {1, "toFixed", {-1}, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {15, "toExponential", {}, "1.50000e+01"},
        {15, "toExponential", {kNaN}, "1.50000e+01"},
        {0, "toExponential", {0}, "0e+00"},
        {kInf, "toExponential", {2}, "inf"},
        {1, "toExponential", {21},
         "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {123.456, "toPrecision", {4}, "123.5"},
        {100, "toPrecision", {5}, "100.00"},
        {1.5, "toPrecision", {5}, "1.5"},
        {-1, "toPrecision", {3}, "-1.0"},
        {123456, "toPrecision", {2}, "1.2e+05"},
        {kInf, "toPrecision", {5}, "inf"},
        {0, "toPrecision", {1}, "0"},
        {100, "toPrecision", {}, "100"},
        {5, "toPrecision", {21}, "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {5, "toPrecision", {0}, "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
    };
    for (const FormatCase& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(std::isnan(a) ? Kind(VALUE_UNDEFINED) : Number(a));
        // Each case calls the method on a freshly made Number object wrapping x.
        RValue result = CallOn(JS_Prototypes.number, JS_NewNumberObject(c.x), c.method, args);
        // Threw is checked first because the result of a call that threw is not meaningful text.
        const std::string got = Threw() ? Thrown() : TextOf(result);
        EXPECT_EQ(got, c.want) << c.x << "." << c.method << " with " << c.args.size() << " argument(s)";
    }
}

// In radix 3 the fractions of 0.5 and 0.1 never end, so digits are produced until the text is 1279
// characters long, counting the sign and "0.". Only the characters -, ., 0, 1 and 2 may appear.
TEST_F(NumberObject, RadixFractionsStopAtTheTextBound)
{
    for (double x : {0.5, 0.1, -0.1}) {
        const std::string text = TextOf(CallOn(JS_Prototypes.number, JS_NewNumberObject(x), "toString", {Number(3)}));
        EXPECT_EQ(text.size(), 1279u) << x;
        EXPECT_EQ(text.substr(0, x < 0 ? 3 : 2), x < 0 ? "-0." : "0.") << x;
        EXPECT_EQ(text.find_first_not_of("-.012"), std::string::npos) << x;
    }
    // The largest double's integer digits in radix 2 and a fraction fit.
    const std::string big =
        TextOf(CallOn(JS_Prototypes.number, JS_NewNumberObject(std::numeric_limits<double>::max()), "toString",
                      {Number(2)}));
    // The largest double is 2^1024 - 2^971, so in binary it is 53 ones followed by 971 zeros: 1024
    // integer digits, with no point and no fraction.
    EXPECT_EQ(big, std::string(53, '1') + std::string(1024 - 53, '0'));
}

TEST_F(NumberObject, CalledConvertsAndConstructedWraps)
{
    // When Number is called rather than constructed, no argument gives +0 and the text "12"
    // converts to 12. An unconvertible argument throws a TypeError that carries a message.
    RValue none = CallOn(m_global, nullptr, "Number");
    EXPECT_EQ(Value_Kind(&none), VALUE_NUMBER);
    EXPECT_EQ(none.val, 0.0);
    RValue twelve = CallOn(m_global, nullptr, "Number", {Text("12")});
    EXPECT_EQ(twelve.val, 12.0);
    CallOn(m_global, nullptr, "Number", {Unconvertible()});
    EXPECT_EQ(Thrown(), "TypeError: Could not convert to a number");

    const struct {
        std::vector<RValue> args;
        double held;
    } constructed[] = {{{Number(7)}, 7.0}, {{}, 0.0}, {{Text("0x10")}, 16.0}, {{Unconvertible()}, 0.0}};
    for (const auto& c : constructed) {
        // This clears the TypeError left by the earlier call, so Threw reflects only this
        // construction.
        JS_ClearException();
        RValue made;
        // The arguments are copied because data() must give a mutable pointer. The copies are
        // released after each case.
        std::vector<RValue> args = c.args;
        JS_Number_Construct(&made, nullptr, nullptr, int(args.size()), args.data());
        EXPECT_FALSE(Threw()) << Thrown();
        ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
        EXPECT_EQ(made.pObject->m_prototype, JS_Prototypes.number);
        RValue value = CallOn(JS_Prototypes.number, made.pObject, "valueOf");
        EXPECT_EQ(value.val, c.held);
        for (RValue& arg : args)
            Value_Release(&arg);
    }
    // Number.prototype is itself a Number holding +0.
    RValue zero = CallOn(JS_Prototypes.number, JS_Prototypes.number, "valueOf");
    EXPECT_EQ(Value_Kind(&zero), VALUE_NUMBER);
    EXPECT_EQ(zero.val, 0.0);
}

// valueOf and toLocaleString throw a bare TypeError on a plain object, while toString throws with
// a message naming the method.
TEST_F(NumberObject, MethodsCheckTheClassOfThis)
{
    const struct {
        const char* method;
        const char* thrown;
    } cases[] = {
        {"valueOf", "TypeError: NoMessage"},
        {"toLocaleString", "TypeError: NoMessage"},
        {"toString", "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number."},
    };
    for (const auto& c : cases) {
        CallOn(JS_Prototypes.number, JS_NewPlainObject(), c.method);
        EXPECT_EQ(Thrown(), c.thrown) << c.method;
    }
    // The printf-style methods read any object's primitive value: +0 here.
    EXPECT_EQ(TextOf(CallOn(JS_Prototypes.number, JS_NewPlainObject(), "toFixed", {Number(1)})), "0.0");
}

// The constructor and prototype are linked both ways: prototype.constructor is Number, and
// Number's reserved slot 0 holds the prototype. Number itself inherits from Function.prototype.
TEST_F(NumberObject, ConstantsAreFixedAndTheConstructorIsLinked)
{
    VXObjectBase* number = Member(nullptr, "Number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(Member(JS_Prototypes.number, "constructor"), number);
    EXPECT_EQ(JS_ReservedSlotObject(number, 0), JS_Prototypes.number);
    EXPECT_EQ(number->m_prototype, JS_Prototypes.function);
    const struct {
        const char* name;
        double want;
    } constants[] = {
        {"MAX_VALUE", 1.7976931348623157e308}, {"MIN_VALUE", 4.9406564584124654e-324},
        {"NEGATIVE_INFINITY", -kInf},          {"POSITIVE_INFINITY", kInf},
    };
    for (const auto& c : constants) {
        RValue value;
        JS_GetProperty(number, &value, c.name);
        EXPECT_EQ(value.val, c.want) << c.name;
        RValue other = Number(1);
        // Each constant refuses a write.
        EXPECT_FALSE(JS_PutProperty(number, &other, c.name, false)) << c.name;
    }
    RValue nan;
    JS_GetProperty(number, &nan, "NaN");
    // The bits are copied out with memcpy and compared exactly, because EXPECT_EQ on two NaN
    // doubles would always fail.
    uint64_t bits = 0;
    std::memcpy(&bits, &nan.val, sizeof bits);
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
}

}  // namespace
