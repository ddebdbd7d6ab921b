// Conversions of script values, with the departures from the standard that
// the runtime keeps: number text, reading number text, truth values, the
// order of the conversion methods and the integer forms.
#include "tests/script/ScriptTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runner/core/ScriptNumber.h"
#include "runner/script/NumberText.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptTruth.h"
#include "runner/script/TypeConversion.h"

namespace {

using ConversionTest = ScriptFixture;

std::string AsText(double number)
{
    // The text is copied into a std::string before the RValue is released, so the answer outlives
    // the released value.
    RValue value = ScriptFixture::Number(number);
    RValue text;
    EXPECT_EQ(F_JS_ToString(&text, &value), 0);
    std::string answer = Value_GetCString(&text);
    Value_Release(&text);
    return answer;
}

TEST_F(ConversionTest, NumbersBecomeTheirShortestTextWithPlainFormUpToTwentyExtraZeros)
{
    // Plain form holds while at most 20 zeros follow the significant digits. 1.234e23 is 1234
    // followed by 20 zeros and stays plain; 1.234e24 would need 21 and switches to exponent form,
    // like 1e21. On the small side 0.000001 is plain and 1e-7 is not. -0 is written "0".
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "0"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.2e21, "1200000000000000000000"},
        {1.23e22, "12300000000000000000000"},
        {1.234e23, "123400000000000000000000"},
        {1.234e24, "1.234e+24"},
        {0.000001, "0.000001"},
        {0.0000001, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1.5, "-1.5"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(AsText(number), expected) << number;
}

TEST_F(ConversionTest, FormattingRefusesBuffersTooSmall)
{
    char buffer[16];
    // Every size passed is at most 16, the real size of buffer. NaN is refused at size 9, although
    // -Infinity fits at size 10.
    EXPECT_EQ(JS_FormatNumber(buffer, std::nan(""), 0, 9), nullptr);
    ASSERT_NE(JS_FormatNumber(buffer, -std::numeric_limits<double>::infinity(), 0, 10), nullptr);
    EXPECT_STREQ(buffer, "-Infinity");
    ASSERT_NE(JS_FormatNumber(buffer, -0.0, 0, 10), nullptr);
    // Unlike AsText, which gives "0" for -0, this formatter keeps the sign and writes "-0".
    EXPECT_STREQ(buffer, "-0");
    EXPECT_EQ(JS_FormatNumber(buffer, 1.5, 3, 12), nullptr);
    // With 3 the text has three fraction digits, rounded: 2/3 gives "0.667". 1.5 at size 12 is
    // refused, and 2/3 at size 13 is accepted.
    ASSERT_NE(JS_FormatNumber(buffer, 2.0 / 3.0, 3, 13), nullptr);
    EXPECT_STREQ(buffer, "0.667");
}

TEST_F(ConversionTest, RadixDigitsAndTheFractionBound)
{
    char out[JS_RADIX_TEXT_CAPACITY];
    JS_RadixIntegerDigits(255, out, 16);
    EXPECT_STREQ(out, "ff");
    JS_RadixIntegerDigits(8, out, 2);
    EXPECT_STREQ(out, "1000");
    JS_RadixFractionDigits(0.75, out, 4, JS_RADIX_TEXT_CAPACITY);
    EXPECT_STREQ(out, "3");
    JS_RadixFractionDigits(0.1, out, 2, JS_RADIX_TEXT_CAPACITY);
    // The double nearest 0.1 is a finite binary fraction whose last 1 bit is at 2^-55, so its
    // radix-2 expansion ends after exactly 55 digits.
    EXPECT_EQ(std::strlen(out), 55u);
    // 0.1 in radix 3 never ends: the digits stop where the text would leave
    // its 1,280-byte buffer.
    JS_RadixFractionDigits(0.1, out, 3, JS_RADIX_TEXT_CAPACITY);
    EXPECT_EQ(std::strlen(out), size_t(JS_RADIX_TEXT_CAPACITY - 1));
    // Uppercase letters are read as digits: 'Z' is 35 in radix 36. In radix 35 the same digit is
    // out of range and gives -1, as '7' does in radix 7.
    EXPECT_EQ(JS_DigitValue('Z', 36), 35);
    EXPECT_EQ(JS_DigitValue('z', 35), -1);
    EXPECT_EQ(JS_DigitValue('7', 7), -1);
}

TEST_F(ConversionTest, NumberTextReadsByTheScriptRules)
{
    // Empty or all-blank text reads as 0. Hex text is read as a signed 32-bit value, so 0xFFFFFFFF
    // gives -1, not 4294967295.
    const std::pair<const char*, double> cases[] = {
        {" 12 ", 12.0},
        {"", 0.0},
        {"   ", 0.0},
        {"0x1A", 26.0},
        {"0xFFFFFFFF", -1.0},
        {"Infinity", HUGE_VAL},
        {"-Infinity", -HUGE_VAL},
        {".5", 0.5},
        {"7\xE3\x80\x80", 7.0},  // an ideographic space after the number
        {"\xE2\x80\xA9" "3", 3.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(JS_TextToNumber(text), expected) << text;
    // Trailing characters, a prefix with no digits, a lowercase "infinity" and a lone sign each
    // make the whole text NaN.
    for (const char* text : {"12abc", "0X", "infinity", "Infinityx", "-", "I"})
        EXPECT_TRUE(std::isnan(JS_TextToNumber(text))) << text;
}

TEST_F(ConversionTest, TruthAndSameValue)
{
    // The text "0" is true, while -0 and NaN are false. A Boolean object wrapping false is true,
    // because the value tested is an object, not its wrapped boolean.
    const std::pair<RValue, bool> truths[] = {
        {Text(""), false}, {Text("0"), true},  {Number(std::nan("")), false}, {Number(-0.0), false},
        {Int32(0), false}, {Int32(3), true},   {Kind(VALUE_NULL), false},     {Bool(true), true},
        {Object(JS_NewBooleanObject(false)), true},
    };
    for (const auto& [value, truth] : truths)
        EXPECT_EQ(JS_ToBoolean(&value), truth) << Value_KindName(&value);

    RValue a = Text("same");
    RValue b = Text("same");
    // The two texts are built separately and have different string pointers, yet SameValue
    // compares their contents.
    EXPECT_NE(a.pString, b.pString);
    EXPECT_TRUE(JS_SameValue(&a, &b));
    RValue nan = Number(std::nan(""));
    // The runtime's SameValue gives false for NaN against itself and true for +0 against -0. A
    // number and an Int32 of equal value are not the same.
    EXPECT_FALSE(JS_SameValue(&nan, &nan));
    RValue plus = Number(0.0);
    RValue minus = Number(-0.0);
    EXPECT_TRUE(JS_SameValue(&plus, &minus));
    RValue one = Number(1);
    RValue oneInt = Int32(1);
    EXPECT_FALSE(JS_SameValue(&one, &oneInt));
    Value_Release(&a);
    Value_Release(&b);
}

// valueOf answers an object, toString a text: the text wins; a "Date"
// asks toString first.
int g_calls = 0;
// Each call appends its digit to g_calls, so the call order reads as a decimal number: valueOf
// then toString gives 12. This method answers a new object, not a primitive, so conversion goes on
// to the next method.
void ObjectAnswer(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    g_calls = g_calls * 10 + 1;
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = JS_NewPlainObject();
}
// Answers the primitive text "42", which ends the conversion.
void TextAnswer(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    g_calls = g_calls * 10 + 2;
    Value_SetString(result, "42");
}

TEST_F(ConversionTest, ObjectsBecomePrimitivesThroughTheirMethodsInHintOrder)
{
    VXObjectBase* object = JS_NewPlainObject();
    JS_AddObjectProperty(object, "valueOf", JS_NewBuiltinFunction(ObjectAnswer, 0), PROPERTY_ALL);
    JS_AddObjectProperty(object, "toString", JS_NewBuiltinFunction(TextAnswer, 0), PROPERTY_ALL);
    RValue value = Object(object);
    RValue number;
    g_calls = 0;
    // valueOf's object is passed over, then toString's "42" is read as the number 42.
    EXPECT_EQ(F_JS_ToNumber(&number, &value), 0);
    EXPECT_EQ(number.val, 42.0);
    EXPECT_EQ(g_calls, 12) << "valueOf first";

    // With the class name "Date" and hint VALUE_UNDEFINED, toString is tried first. Its text is a
    // primitive, so valueOf is never called and g_calls ends as 2.
    object->m_className = "Date";
    RValue primitive;
    g_calls = 0;
    EXPECT_EQ(F_JS_ToPrimitive(&primitive, &value, VALUE_UNDEFINED), 0);
    EXPECT_EQ(g_calls, 2) << "toString first, and it answered";
    Value_Release(&primitive);

    VXObjectBase* bare = VXObjectBase_Alloc(2, VALUE_UNSET, false);
    RValue bareValue = Object(bare);
    // ToString returns status 1 for this directly allocated object.
    EXPECT_EQ(F_JS_ToString(&primitive, &bareValue), 1) << "no method answers a primitive";
}

TEST_F(ConversionTest, IntegerForms)
{
    struct Case {
        double in;
        double int32;
        double uint32;
    };
    // Values wrap modulo 2^32. 2147483648 becomes -2147483648 as int32, and -1.5 truncates to -1,
    // which is 4294967295 as uint32. 1e300 is an integer divisible by 2^32, so both forms give 0;
    // NaN gives 0 too.
    const Case cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0}, {4294967295.0, -1.0, 4294967295.0},
        {-1.5, -1.0, 4294967295.0},                  {std::nan(""), 0.0, 0.0},
        {1e300, 0.0, 0.0},                           {-0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        RValue in = Number(c.in);
        RValue out;
        EXPECT_EQ(F_JS_ToInt32(&out, &in), 0);
        EXPECT_EQ(out.val, c.int32) << c.in;
        EXPECT_EQ(F_JS_ToUint32(&out, &in), 0);
        EXPECT_EQ(out.val, c.uint32) << c.in;
    }
    RValue none = Kind(VALUE_NULL);
    RValue out;
    // Null has no object form, so ToObject returns status 1; an Int32 is wrapped in an object of
    // class "Number".
    EXPECT_EQ(F_JS_ToObject(&out, &none), 1);
    RValue seven = Int32(7);
    ASSERT_EQ(F_JS_ToObject(&out, &seven), 0);
    EXPECT_STREQ(out.pObject->m_className, "Number");
}

}  // namespace
