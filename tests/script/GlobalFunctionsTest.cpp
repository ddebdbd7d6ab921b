// The global functions: the parse functions, isNaN and isFinite, the
// unimplemented URI functions, and the error prototypes' toString.
#include "tests/script/ScriptTestSupport.h"

#include <cmath>
#include <limits>

#include "runner/script/GlobalFunctions.h"
#include "runner/script/ScriptErrors.h"

namespace {

using GlobalFunctionsTest = ScriptFixture;

// kNaN serves both as an expected result and, in a radix field, as "pass no radix", since NaN is
// tested with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Calls a native global with no receiver and checks that the result is a number. It releases the
// arguments after the call and returns the number.
double Parse(ScriptRefNativeFn parser, std::vector<RValue> args)
{
    RValue result;
    parser(&result, nullptr, nullptr, int(args.size()), args.data());
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    for (RValue& arg : args)
        Value_Release(&arg);
    return result.val;
}

void ExpectSame(double actual, double expected, const std::string& what)
{
    // NaN never equals itself, so it is checked with isnan.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is compared separately. The "-0"
        // parseInt case depends on this.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << what << ": the sign";
    }
}

TEST_F(GlobalFunctionsTest, ParseInt)
{
    struct Case {
        const char* text;
        double radix;  // NaN: no radix argument
        double expected;
    };
    // Leading spaces are skipped, but "\v" makes parseInt give NaN. With no radix, "-0x1A" reads
    // as hex, -26. Radix 10 stops at the x, giving 0, and radix 36 reads "z" as 35. Radix 1 and
    // radix 37 both give NaN.
    const Case cases[] = {
        {"  42px", kNaN, 42},         {"\v42", kNaN, kNaN},   {"-0x1A", kNaN, -26},
        {"0x1A", 16, 26},             {"0x1A", 10, 0},        {"z", 36, 35},
        {"12", 1, kNaN},              {"12", 37, kNaN},       {"", kNaN, kNaN},
        {"4294967296", kNaN, 4294967296.0}, {"-0", kNaN, -0.0}, {"+7", kNaN, 7},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args{Text(c.text)};
        if (!std::isnan(c.radix))
            args.push_back(Number(c.radix));
        ExpectSame(Parse(JS_Global_ParseInt, args), c.expected, std::string("parseInt ") + c.text);
    }
    // With no arguments there is no text to read, and the result is NaN.
    ExpectSame(Parse(JS_Global_ParseInt, {}), kNaN, "parseInt()");
}

TEST_F(GlobalFunctionsTest, ParseFloat)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Unlike parseInt, parseFloat accepts "\v42". Here 1e400 and -1e400 give NaN rather than an
    // infinity, "0x10" gives 16, and 1e-400 underflows to +0, which the sign check confirms.
    const Case cases[] = {
        {"3.5e2abc", 350}, {"  -0.5", -0.5},      {"\v42", 42},  {"Infinity", kInfinity},
        {"1e400", kNaN},   {"-1e400", kNaN},      {"0x10", 16},  {"abc", kNaN},
        {"1e-400", 0.0},   {"", kNaN},
    };
    for (const Case& c : cases)
        ExpectSame(Parse(JS_Global_ParseFloat, {Text(c.text)}), c.expected, std::string("parseFloat ") + c.text);
    // A number argument comes back unchanged as 2.5.
    ExpectSame(Parse(JS_Global_ParseFloat, {Number(2.5)}), 2.5, "parseFloat of a number");
}

TEST_F(GlobalFunctionsTest, IsNaNAndIsFinite)
{
    struct Case {
        ScriptRefNativeFn test;
        std::vector<RValue> args;
        bool expected;
    };
    // isNaN with no argument is true. String arguments are converted to numbers first, so "12" is
    // finite and "abc" is NaN.
    const Case cases[] = {
        {JS_Global_IsNaN, {}, true},
        {JS_Global_IsNaN, {Text("abc")}, true},
        {JS_Global_IsNaN, {Text("12")}, false},
        {JS_Global_IsFinite, {Text("12")}, true},
        {JS_Global_IsFinite, {Number(kInfinity)}, false},
        {JS_Global_IsFinite, {Number(kNaN)}, false},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = c.args;
        RValue result;
        c.test(&result, nullptr, nullptr, int(args.size()), args.data());
        EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
        // The result has VALUE_BOOL kind, with its truth carried in val.
        EXPECT_EQ(result.val != 0.0, c.expected);
        for (RValue& arg : args)
            Value_Release(&arg);
    }
}

TEST_F(GlobalFunctionsTest, UnimplementedFunctionsThrowAReferenceError)
{
    RValue text = Text("%20");
    RValue result;
    // Whatever the argument, the call is expected to leave a ReferenceError with the message
    // "unimplemented function".
    JS_UnimplementedFunction(&result, nullptr, nullptr, 1, &text);
    EXPECT_EQ(PendingMember("name"), "ReferenceError");
    EXPECT_EQ(PendingMember("message"), "unimplemented function");
    Value_Release(&text);
}

TEST_F(GlobalFunctionsTest, ErrorToStringJoinsNameAndMessage)
{
    struct Case {
        const char* message;
        const char* text;
    };
    // An empty message leaves just the name, "Error", with no ": " after it.
    for (const Case& c : {Case{"m", "Error: m"}, Case{"", "Error"}}) {
        RValue message = Text(c.message);
        RValue error;
        JS_Error_Construct(&error, nullptr, nullptr, 1, &message);
        RValue text;
        JS_Error_ToString(&text, error.pObject, nullptr, 0, nullptr);
        EXPECT_STREQ(Value_GetCString(&text), c.text);
        Value_Release(&text);
        Value_Release(&message);
    }
    RValue text;
    // Called on the Error prototype itself, the call is refused and leaves an exception whose
    // message is "NoMessage".
    JS_Error_ToString(&text, JS_Prototypes.error, nullptr, 0, nullptr);
    EXPECT_EQ(PendingMember("message"), "NoMessage") << "Error.prototype.toString() is refused";
}

}  // namespace
