/*
 * Tests the getters built-ins use to read script arguments, the scratch buffer that holds their
 * text results, and the script runtime's text-to-number conversion. Table rows give a getter, a
 * factory for the value and the expected result as a double. The fixture puts that value in
 * argument slot 1 while Function_Current points at an entry named test_builtin, so every raised
 * error can be matched word for word. RaisedErrors gathers the reports, so a refused kind can be
 * checked for both its message and its fallback value without ending the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/ValueTestSupport.h"
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/ScriptNumber.h"

namespace {

// One tag per getter, so a table row can name which getter to call.
enum class Getter { B, F, R, I32, U32, Int64, PtrOrNumber };

// Widens each getter's result to double so one expected column serves every getter; B maps to 1 or
// 0, and the integer results tested here are all exact as doubles.
double Read(Getter getter, const RValue* args, int index)
{
    switch (getter) {
    case Getter::B: return VXGB(args, index) ? 1.0 : 0.0;
    case Getter::F: return double(VXGF(args, index));
    case Getter::R: return VXGR(args, index);
    case Getter::I32: return double(VXGI32(args, index));
    case Getter::U32: return double(VXGU32(args, index));
    case Getter::Int64: return double(VXGInt64(args, index));
    case Getter::PtrOrNumber: return double(VXGPtrOrNumber(args, index));
    }
    // Reached only for a value outside the enum; it keeps every path returning.
    return 0.0;
}

// Argument errors name the running built-in and the position from 1; the
// fixture runs each getter as argument 2 of "test_builtin".
class ArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // entry.name is a fixed char array; the name written here is the one every expected error
        // message starts with.
        std::strcpy(entry.name, "test_builtin");
        // The running built-in is saved rather than assumed to be null, so TearDown restores
        // whatever was current before.
        saved = Function_Current;
        Function_Current = &entry;
    }
    void TearDown() override
    {
        Function_Current = saved;
        // Frees the text that getters left in the scratch buffer during the test.
        StringScratch_Reset();
    }

    // The argument array: a filler, then the value under test.
    double Get(Getter getter, const RValue& value)
    {
        // Slot 0 holds a filler so the value sits at index 1, which errors report as argument 2.
        args[0] = MakeNumber(0);
        args[1] = value;
        double result = Read(getter, args, 1);
        // Releases the value so string rows give their reference back; args[0] is a number and
        // needs no release.
        Value_Release(&args[1]);
        return result;
    }

    BuiltinFunction entry{};
    BuiltinFunction* saved = nullptr;
    RValue args[2];
};

// The returned value owns its string until Value_Release.
RValue Text(const char* text)
{
    RValue value;
    Value_InitString(&value, text);
    return value;
}

struct GetterCase {
    Getter getter;
    RValue (*make)();
    double expected;
};

// Traced rows: for numbers B gives 1 for 0.6 and 0 for 0.5; 16777217 through F gives 16777216,
// because a float's 24-bit mantissa cannot hold it; I32 keeps the low 32 bits, so 0x100000007
// gives 7 and 4294967301.0 gives 5; -1.0 through U32 gives 4294967295. R, I32, U32 and Int64 each
// accept a numeric string.
const GetterCase kGetterCases[] = {
    {Getter::B, [] { return MakeNumber(0.6); }, 1},
    {Getter::B, [] { return MakeNumber(0.5); }, 0},
    {Getter::B, [] { return MakeBool(NAN); }, 1},
    {Getter::B, [] { return MakeBool(0); }, 0},
    {Getter::B, [] { return MakeInt32(0); }, 0},
    {Getter::B, [] { return MakeInt64(1); }, 1},
    {Getter::B, [] { return MakeKind(VALUE_UNDEFINED); }, 0},
    {Getter::F, [] { return MakeNumber(0.1); }, double(0.1f)},
    {Getter::F, [] { return MakeInt64(16777217); }, 16777216},
    {Getter::R, [] { return Text("12"); }, 12},
    {Getter::R, [] { return Text("0x1A"); }, 26},
    {Getter::R, [] { return Text("1e3 "); }, 1000},
    {Getter::R, [] { return MakeInt64(-5); }, -5},
    {Getter::R, [] { return MakeBool(1); }, 1},
    {Getter::I32, [] { return MakeNumber(3.99); }, 3},
    {Getter::I32, [] { return MakeNumber(-3.99); }, -3},
    {Getter::I32, [] { return MakeInt64(0x100000007); }, 7},
    {Getter::I32, [] { return MakeNumber(4294967301.0); }, 5},
    {Getter::I32, [] { return MakeNumber(NAN); }, 0},
    {Getter::I32, [] { return Text("42"); }, 42},
    {Getter::U32, [] { return MakeNumber(-1.0); }, 4294967295.0},
    {Getter::U32, [] { return MakeNumber(4294967295.0); }, 4294967295.0},
    {Getter::U32, [] { return MakeInt32(-2); }, 4294967294.0},
    {Getter::U32, [] { return Text("7"); }, 7},
    {Getter::Int64, [] { return MakeNumber(-2.5); }, -2},
    {Getter::Int64, [] { return MakeInt32(-5); }, -5},
    {Getter::Int64, [] { return MakeInt64(INT64_C(1) << 40); }, double(INT64_C(1) << 40)},
    {Getter::Int64, [] { return Text("9"); }, 9},
    {Getter::PtrOrNumber, [] { return MakeNumber(7.9); }, 7},
    {Getter::PtrOrNumber, [] { return MakeInt64(0x100000003); }, 3},
    {Getter::PtrOrNumber, [] { return MakeInt32(-4); }, -4},
};

TEST_F(ArgumentsTest, GettersConvertTheKindsTheyAccept)
{
    RaisedErrors errors;
    int row = 0;
    for (const GetterCase& c : kGetterCases) {
        // The row number is printed so a failing line of the table can be found.
        EXPECT_EQ(Get(c.getter, c.make()), c.expected) << "row " << row;
        ++row;
    }
    // No row may raise an error, because every kind listed is accepted.
    EXPECT_EQ(errors.Count(), 0u);
}

struct ErrorCase {
    Getter getter;
    RValue (*make)();
    const char* message;
    double fallback;
};

// The getter's name appears in parentheses except for Int64 and PtrOrNumber. The fallback is 0
// everywhere except PtrOrNumber, which gives -1. R refuses "-12" although it accepts "12" above,
// and I32 gives a conversion message for "1x" rather than a type message.
const ErrorCase kErrorCases[] = {
    {Getter::B, [] { return Text("true"); },
     "test_builtin argument 2 incorrect type (string) expecting a Number (VXGB)", 0},
    {Getter::R, [] { return Text("-12"); },
     "test_builtin argument 2 incorrect type (string) expecting a Number (VXGR)", 0},
    {Getter::F, [] { return MakeKind(VALUE_UNDEFINED); },
     "test_builtin argument 2 incorrect type (undefined) expecting a Number (VXGF)", 0},
    {Getter::I32, [] { return MakeKind(VALUE_UNSET); },
     "test_builtin argument 2 incorrect type (unknown) expecting a Number (VXGI32)", 0},
    {Getter::I32, [] { return Text("1x"); },
     "test_builtin argument 2 unable to convert to integer from provided string (1x), result is nan", 0},
    {Getter::U32, [] { return MakeKind(VALUE_PTR); },
     "test_builtin argument 2 incorrect type (ptr) expecting a Number (VXGU32)", 0},
    {Getter::Int64, [] { return MakeKind(VALUE_NULL); },
     "test_builtin argument 2 incorrect type (null) expecting a Number", 0},
    {Getter::PtrOrNumber, [] { return MakeBool(1); },
     "test_builtin argument 2 incorrect type (bool) expecting a Number or Pointer", -1},
};

TEST_F(ArgumentsTest, RefusedKindsNameTheBuiltinAndGiveTheDefault)
{
    RaisedErrors errors;
    for (const ErrorCase& c : kErrorCases) {
        EXPECT_EQ(Get(c.getter, c.make()), c.fallback) << c.message;
        // On failure, the first report is printed so the actual wording can be compared with the
        // expected one.
        EXPECT_TRUE(errors.Only(c.message)) << (errors.Count() > 0 ? errors.Reports()[0] : "no report");
        // Clearing after each row means Only sees exactly one report per case.
        errors.Clear();
    }
}

// VXGS gives numbers their text form: 2.5 prints with two decimals, whole numbers and int64 values
// with none, and a true bool as 1.
TEST_F(ArgumentsTest, StringsComeBackAsTextOrAsTheValuesTextForm)
{
    RaisedErrors errors;
    struct Case {
        RValue (*make)();
        const char* expected;
    } const cases[] = {
        {[] { return MakeNumber(2.5); }, "2.50"},
        {[] { return MakeNumber(3); }, "3"},
        {[] { return MakeInt64(-7); }, "-7"},
        {[] { return MakeBool(1); }, "1"},
        {[] { return Text("as is"); }, "as is"},
    };
    for (const Case& c : cases) {
        args[0] = c.make();
        const char* text = VXGS(args, 0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.expected);
        Value_Release(&args[0]);
    }
    // Undefined is refused: VXGS answers nullptr and reports argument 1, because the value sits in
    // slot 0.
    args[0] = MakeKind(VALUE_UNDEFINED);
    EXPECT_EQ(VXGS(args, 0), nullptr);
    EXPECT_TRUE(errors.Only("test_builtin argument 1 incorrect type (undefined) expecting a String (VXGS)"));
}

// The first block stays readable through twenty growing requests (1000 up to 20000 bytes), so
// growth neither moves nor frees earlier blocks before the reset. A request for 0xFFFFFFFF bytes
// is refused with nullptr.
TEST_F(ArgumentsTest, ScratchTextsSurviveGrowthUntilTheReset)
{
    char* first = StringScratch_Alloc(6);
    ASSERT_NE(first, nullptr);
    std::memcpy(first, "first", 6);
    for (int i = 0; i < 20; ++i) {
        char* block = StringScratch_Alloc(uint32_t(1000 * (i + 1)));
        ASSERT_NE(block, nullptr);
        std::memset(block, 'x', size_t(1000 * (i + 1)));
    }
    EXPECT_STREQ(first, "first");
    StringScratch_Reset();
    char* again = StringScratch_Alloc(6);
    ASSERT_NE(again, nullptr);
    std::memcpy(again, "again", 6);
    EXPECT_STREQ(again, "again");
    EXPECT_EQ(StringScratch_Alloc(0xFFFFFFFFu), nullptr);
}

struct TextCase {
    const char* text;
    double expected;  // NaN: the script runtime's own NaN
};

// Trailing text makes the whole string NaN ("12abc"). Hex text is read as a signed 32-bit value,
// so 0xFFFFFFFF gives -1. Empty or blank text gives 0. The UTF-8 ideographic space and paragraph
// separator count as whitespace, but U+0085 does not.
const TextCase kTextCases[] = {
    {"12", 12},
    {" \t12 \n", 12},
    {"12abc", NAN},
    {"-1.5e2", -150},
    {"0x10", 16},
    {"0XfF", 255},
    {"0xFFFFFFFF", -1},
    {"0x", NAN},
    {"Infinity", INFINITY},
    {"-Infinity", -INFINITY},
    {"Inf", NAN},
    {"", 0},
    {"   ", 0},
    {"\xE3\x80\x80" "5\xE2\x80\xA9", 5},  // ideographic space, paragraph separator
    {"5\xC2\x85", NAN},                   // next line is not number whitespace
    {"abc", NAN},
    {"-", NAN},
};

TEST(ScriptNumberTest, TextMustBeANumberAsAWhole)
{
    for (const TextCase& c : kTextCases) {
        double number = JS_TextToNumber(c.text);
        // NaN rows go through JS_IsNaNValue, because the runtime's NaN must be its own value and a
        // NaN never compares equal under EXPECT_EQ.
        if (std::isnan(c.expected))
            EXPECT_TRUE(JS_IsNaNValue(number)) << c.text << " gave " << number;
        else
            EXPECT_EQ(number, c.expected) << c.text;
    }
}

// Undefined converts to NaN, null converts to 0, and an int64 of 2^53 converts to the exact double
// 9007199254740992, with the result's kind set to number.
TEST(ScriptNumberTest, ValuesOfEachKind)
{
    RValue out = MakeNumber(0);
    RValue undefined = MakeKind(VALUE_UNDEFINED);
    EXPECT_EQ(F_JS_ToNumber(&out, &undefined), JS_CONVERT_DONE);
    EXPECT_TRUE(JS_IsNaNValue(out.val));
    RValue null = MakeKind(VALUE_NULL);
    F_JS_ToNumber(&out, &null);
    EXPECT_EQ(out.val, 0.0);
    RValue big = MakeInt64(INT64_C(1) << 53);
    F_JS_ToNumber(&out, &big);
    EXPECT_EQ(out.val, 9007199254740992.0);
    EXPECT_EQ(Value_Kind(&out), VALUE_NUMBER);
    // An object with no methods to call has no number.
    RValue object = MakeKind(VALUE_OBJECT);
    // The conversion on a null object pointer fails and still writes NaN.
    object.pObject = nullptr;
    EXPECT_EQ(F_JS_ToNumber(&out, &object), JS_CONVERT_FAILED);
    EXPECT_TRUE(JS_IsNaNValue(out.val));
    // Kinds the conversion does not handle leave the answer alone.
    RValue vector = MakeKind(VALUE_VEC3);
    // out is preset to 4 so that an untouched answer can be told apart.
    out = MakeNumber(4);
    EXPECT_EQ(F_JS_ToNumber(&out, &vector), JS_CONVERT_DONE);
    EXPECT_EQ(out.val, 4.0);
}

}  // namespace
