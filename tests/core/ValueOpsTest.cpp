/*
 * Checks the script-value arithmetic operators and Value_Compare against tables of cases. Each
 * operand or expected result is written as plain Operand data. Make turns it into an RValue, Apply
 * runs the compound operator, Matches checks the result's kind and payload, and Describe renders
 * values for failure messages. Error cases run under RaisedErrors, which collects the reports
 * raised during an operation, so a test can check the first report's text and what the left
 * operand holds afterwards. Values built for a row are released at the end of that row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/ValueTestSupport.h"
#include "runner/core/RefArray.h"
#include "runner/core/TextBuffer.h"
#include "runner/core/ValueOps.h"

namespace {

// An operand or an expected result, as data.
struct Operand {
    // Selects which other field is read: real for number and bool, integer for int32 and int64,
    // text for strings; any other kind carries no payload.
    uint32_t kind;
    double real = 0.0;
    int64_t integer = 0;
    const char* text = nullptr;
};

// Aggregate initialisation fills fields in declaration order, so Num and Bool put x in real and
// leave the rest at their defaults. Int and Long skip real with 0.0 to reach integer, and Str does
// the same to reach text.
Operand Num(double x) { return {VALUE_NUMBER, x}; }
Operand Bool(double x) { return {VALUE_BOOL, x}; }
Operand Int(int32_t x) { return {VALUE_INT32, 0.0, x}; }
Operand Long(int64_t x) { return {VALUE_INT64, 0.0, x}; }
Operand Str(const char* text) { return {VALUE_STRING, 0.0, 0, text}; }
Operand Undef() { return {VALUE_UNDEFINED}; }

// Strings go through Value_InitString into the local value, so the result holds a counted string
// that the caller must release. Kinds with no payload, such as undefined, come from MakeKind.
RValue Make(const Operand& operand)
{
    RValue value;
    switch (operand.kind) {
    case VALUE_NUMBER: return MakeNumber(operand.real);
    case VALUE_BOOL: return MakeBool(operand.real);
    case VALUE_INT32: return MakeInt32(int32_t(operand.integer));
    case VALUE_INT64: return MakeInt64(operand.integer);
    case VALUE_STRING: Value_InitString(&value, operand.text); return value;
    default: return MakeKind(operand.kind);
    }
}

// Used only for failure messages; a string value whose text is null prints as <null> instead of
// being passed to std::string.
std::string Describe(const RValue& value)
{
    switch (Value_Kind(&value)) {
    case VALUE_NUMBER: return "number " + std::to_string(value.val);
    case VALUE_BOOL: return "bool " + std::to_string(value.val);
    case VALUE_INT32: return "int32 " + std::to_string(value.v32);
    case VALUE_INT64: return "int64 " + std::to_string(value.v64);
    case VALUE_STRING: {
        const char* text = Value_GetCString(&value);
        return std::string("string \"") + (text != nullptr ? text : "<null>") + "\"";
    }
    default: return "kind " + std::to_string(value.kind);
    }
}

// The kinds must be equal first, so Int(12) never matches a number 12. NaN is unequal to itself,
// so an expected NaN accepts any NaN. Kinds without a payload match on kind alone, and a string
// without text never matches.
bool Matches(const RValue& value, const Operand& expected)
{
    if (Value_Kind(&value) != expected.kind)
        return false;
    switch (expected.kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        if (std::isnan(expected.real))
            return std::isnan(value.val);
        return value.val == expected.real;
    case VALUE_INT32: return value.v32 == int32_t(expected.integer);
    case VALUE_INT64: return value.v64 == expected.integer;
    case VALUE_STRING: {
        const char* text = Value_GetCString(&value);
        return text != nullptr && std::strcmp(text, expected.text) == 0;
    }
    default: return true;
    }
}

// Maps the operator character onto RValue's compound operators; any other character leaves left
// unchanged.
void Apply(char op, RValue& left, const RValue& right)
{
    switch (op) {
    case '+': left += right; break;
    case '-': left -= right; break;
    case '*': left *= right; break;
    case '/': left /= right; break;
    case '%': left %= right; break;
    }
}

struct CompoundCase {
    Operand left;
    char op;
    Operand right;
    Operand expected;
};

// Read each row as left op= right giving expected. int32 with int64 on the right stays int32, but
// int64 on the left keeps int64. int32 wraps: INT32_MAX + 1 gives INT32_MIN, and 65536 * 65536 =
// 2^32 wraps to 0. A string with a numeric prefix counts as that prefix, so 5 + "12abc" gives 17.
// A number times a string repeats the text. Division truncates toward zero (-7 / 2 gives -3), and
// % keeps the dividend's sign (-7 % 3 gives -1). INT32_MIN % -1 gives 0.
const CompoundCase kCompoundCases[] = {
    {Int(7), '+', Int(5), Int(12)},
    {Int(7), '+', Num(5), Num(12)},
    {Int(7), '+', Long(5), Int(12)},
    {Int(5), '+', Str("12abc"), Int(17)},
    {Int(INT32_MAX), '+', Int(1), Int(INT32_MIN)},
    {Long(7), '+', Int(5), Long(12)},
    {Long(7), '+', Num(0.5), Num(7.5)},
    {Num(1), '+', Str("2"), Num(3)},
    {Num(1), '+', Str("12abc"), Num(13)},
    {Bool(1), '+', Num(1), Bool(2)},
    {Str("ab"), '+', Str("cd"), Str("abcd")},
    {Str("10"), '-', Num(4), Num(6)},
    {Str("12abc"), '-', Int(2), Num(10)},
    {Int(7), '-', Int(10), Int(-3)},
    {Int(7), '-', Num(0.5), Num(6.5)},
    {Long(INT64_MIN), '-', Int(1), Long(INT64_MAX)},
    {Num(3), '*', Str("ab"), Str("ababab")},
    {Int(3), '*', Str("ab"), Str("ababab")},
    {Int(3), '*', Long(5), Long(15)},
    {Int(65536), '*', Int(65536), Int(0)},
    {Int(3), '*', Num(1.5), Num(4.5)},
    {Long(3), '*', Int(4), Long(12)},
    {Num(7), '/', Num(0), Num(INFINITY)},
    {Int(7), '/', Int(2), Int(3)},
    {Int(-7), '/', Int(2), Int(-3)},
    {Int(7), '/', Long(2), Long(3)},
    {Int(7), '/', Num(2), Num(3.5)},
    {Int(7), '/', Num(0), Num(INFINITY)},
    {Int(5), '/', Int(-1), Int(-5)},
    {Long(5), '/', Long(-1), Long(-5)},
    {Str("9"), '/', Num(2), Num(4.5)},
    {Int(-7), '%', Int(3), Int(-1)},
    {Num(-7), '%', Num(3), Num(-1)},
    {Long(7), '%', Int(4), Long(3)},
    {Int(7), '%', Long(4), Long(3)},
    {Int(INT32_MIN), '%', Int(-1), Int(0)},
    {Long(INT64_MIN), '%', Long(-1), Long(0)},
    {Int(7), '%', Num(2.5), Num(2)},
    {Str("7"), '%', Num(4), Num(3)},
};

TEST(ValueOpsTest, CompoundAssignmentFollowsTheKindOfBothOperands)
{
    for (const CompoundCase& row : kCompoundCases) {
        RValue left = Make(row.left);
        RValue right = Make(row.right);
        // Built before Apply, because Apply changes left in place and the message must show the
        // operands as they were.
        std::string before = Describe(left) + " " + row.op + "= " + Describe(right);
        Apply(row.op, left, right);
        EXPECT_TRUE(Matches(left, row.expected)) << before << " gave " << Describe(left);
        Value_Release(&left);
        Value_Release(&right);
    }
}

struct ErrorCase {
    Operand left;
    char op;
    Operand right;
    const char* message;
    // A failed operation still leaves a defined left operand, and each row states which one.
    Operand leftAfter;  // what the left operand holds once the report returns
};

// After a report the left holds a known value. Refused string operations leave it unchanged, and a
// number mod zero gives NaN. Integer division by zero or overflow leaves a zero of the kind the
// operand pair selects, so Int(7) / Long(0) leaves Long 0. A string that does not convert counts
// as 0, so "abc" -= 1 leaves number -1.
const ErrorCase kErrorCases[] = {
    {Str("1"), '+', Num(2), "unable to add a number to string", Str("1")},
    {Num(7), '%', Num(0), "unable to mod by 0", Num(NAN)},
    {Str("7"), '%', Int(0), "unable to mod by 0", Num(NAN)},
    {Int(7), '%', Num(0), "unable to mod by 0", Num(NAN)},
    {Str("ab"), '*', Num(3), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)", Str("ab")},
    {Str("abc"), '-', Num(1), "unable to convert string \"abc\" to number", Num(-1)},
    {Undef(), '+', Num(1), "unable to add undefined to a string", Undef()},
    {Int(7), '/', Int(0), "unable to divide by 0", Int(0)},
    // The mod-by-zero text is the real remainder's alone.
    {Int(7), '%', Int(0), "unable to divide by 0", Int(0)},
    {Int(7), '/', Long(0), "unable to divide by 0", Long(0)},
    {Long(7), '/', Int(0), "unable to divide by 0", Long(0)},
    {Long(7), '%', Long(0), "unable to divide by 0", Long(0)},
    {Int(7), '%', Long(0), "unable to divide by 0", Long(0)},
    {Int(INT32_MIN), '/', Int(-1), "integer division overflow", Int(0)},
    {Long(INT64_MIN), '/', Long(-1), "integer division overflow", Long(0)},
    {Long(INT64_MIN), '/', Int(-1), "integer division overflow", Long(0)},
};

TEST(ValueOpsTest, FailedOperationsReportAndLeaveAKnownValue)
{
    // One collector serves every row; it is cleared at the end of each row, so each row's reports
    // start at index 0.
    RaisedErrors errors;
    for (const ErrorCase& row : kErrorCases) {
        RValue left = Make(row.left);
        RValue right = Make(row.right);
        std::string before = Describe(left) + " " + row.op + "= " + Describe(right);
        Apply(row.op, left, right);
        // ASSERT ends the test here, so Reports()[0] is never read from an empty list.
        ASSERT_GE(errors.Count(), 1u) << before;
        // The first report is the cause; an undefined operand also fails the
        // invalid-type report that follows it.
        EXPECT_NE(errors.Reports()[0].find("\n" + std::string(row.message) + "\n"), std::string::npos)
            << before << ": " << errors.Reports()[0];
        EXPECT_TRUE(Matches(left, row.leftAfter)) << before << " left " << Describe(left);
        errors.Clear();
        Value_Release(&left);
        Value_Release(&right);
    }
}

// A pointer kind as divisor is refused with exactly one report naming both sides, and the left
// number keeps its value of 1.
TEST(ValueOpsTest, PointerDivisorIsAnInvalidType)
{
    RaisedErrors errors;
    RValue left = MakeNumber(1);
    RValue right = MakeKind(VALUE_PTR);
    right.ptr = nullptr;
    left /= right;
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_NE(errors.Reports()[0].find("invalid type for /= lhs=1 (type=0), rhs="), std::string::npos);
    EXPECT_EQ(left.val, 1.0);
}

TEST(ValueOpsTest, ArrayOperandIsAnInvalidType)
{
    RaisedErrors errors;
    HeldValue array;
    Value_AssignIndexed(&array.value, &array.value, 0);  // any write makes it an array
    RValue right = MakeInt32(1);
    // The refused -= must raise exactly one report and leave the left operand an array; the kind
    // check after it proves that nothing converted the array.
    array.value -= right;
    EXPECT_EQ(errors.Count(), 1u);
    EXPECT_NE(errors.Reports()[0].find("invalid type for -= lhs="), std::string::npos);
    EXPECT_EQ(Value_Kind(&array.value), VALUE_ARRAY);
}

struct ScalarCase {
    const char* name;
    Operand left;
    void (*apply)(RValue&);
    Operand expected;
};

// Scalar right operands. int32 += int64 takes the low word: the low 32 bits of 0x100000002 are 2,
// and 1 + 2 gives 3. number |= int works on the truncated value: 5.7 becomes 5, and 5 | 2 gives 7,
// kept as a number. int64 |= -1 gives -1 because the sign-extended -1 sets every bit. An int64
// plus a double becomes a number.
const ScalarCase kScalarCases[] = {
    {"int32 += 2.5 truncates first", Int(1), [](RValue& v) { v += 2.5; }, Num(3)},
    {"int32 += int", Int(1), [](RValue& v) { v += 2; }, Int(3)},
    {"int32 += int wraps", Int(INT32_MAX), [](RValue& v) { v += 1; }, Int(INT32_MIN)},
    {"number += int", Num(1.5), [](RValue& v) { v += 2; }, Num(3.5)},
    {"bool += int", Bool(1), [](RValue& v) { v += 1; }, Bool(2)},
    {"int64 += double", Long(1), [](RValue& v) { v += 0.5; }, Num(1.5)},
    {"int64 += int", Long(-1), [](RValue& v) { v += -2; }, Long(-3)},
    {"int32 += int64 low word", Int(1), [](RValue& v) { v += int64_t(0x100000002); }, Int(3)},
    {"number += int64", Num(1), [](RValue& v) { v += int64_t(2); }, Num(3)},
    {"string += text", Str("a"), [](RValue& v) { v += "bc"; }, Str("abc")},
    {"number += text", Num(1), [](RValue& v) { v += "2"; }, Num(3)},
    {"int32 += text", Int(1), [](RValue& v) { v += "2x"; }, Int(3)},
    {"number |= int", Num(5.7), [](RValue& v) { v |= 2; }, Num(7)},
    {"bool |= int", Bool(4), [](RValue& v) { v |= 1; }, Bool(5)},
    {"int32 |= int", Int(4), [](RValue& v) { v |= 1; }, Int(5)},
    {"int64 |= negative int", Long(0x100000000), [](RValue& v) { v |= -1; }, Long(-1)},
};

TEST(ValueOpsTest, ScalarFormsKeepOrChangeTheKind)
{
    for (const ScalarCase& row : kScalarCases) {
        RValue value = Make(row.left);
        row.apply(value);
        EXPECT_TRUE(Matches(value, row.expected)) << row.name << " gave " << Describe(value);
        Value_Release(&value);
    }
}

TEST(ValueOpsTest, ScalarAddToAStringIsRefused)
{
    RaisedErrors errors;
    HeldValue text("a");
    // Each refusal ends the game it happens in; the next is a new report.
    text.value += 1;
    EXPECT_EQ(errors.Count(), 1u);
    text.value += 1.5;
    EXPECT_EQ(errors.Count(), 2u);
    text.value += int64_t(1);
    EXPECT_EQ(errors.Count(), 3u);
    // None of the three refused forms touched the text; it is still "a".
    EXPECT_TRUE(Matches(text.value, Str("a")));
}

// The postfix form returns a copy of the old value, which must be released as well as the stepped
// one. A numeric string steps as a number ("5" becomes 6), a bool steps but stays a bool (0
// becomes -1), and both integer kinds wrap at the ends of their range.
TEST(ValueOpsTest, PostfixStepsAnswerTheOldValue)
{
    struct Case {
        Operand before;
        bool increment;
        Operand after;
    } const cases[] = {
        {Num(1.5), true, Num(2.5)},
        {Bool(0), false, Bool(-1)},
        {Str("5"), true, Num(6)},
        {Int(INT32_MAX), true, Int(INT32_MIN)},
        {Long(INT64_MIN), false, Long(INT64_MAX)},
    };
    for (const Case& row : cases) {
        RValue value = Make(row.before);
        RValue old = row.increment ? value++ : value--;
        EXPECT_TRUE(Matches(old, row.before)) << Describe(old);
        EXPECT_TRUE(Matches(value, row.after)) << Describe(value);
        Value_Release(&old);
        Value_Release(&value);
    }
}

// The binary forms build a new value and leave both operands as they were. The table shows that
// int32 + int stays int32, while int32 - int and int32 * int give numbers, and int32 * int32 stays
// int32.
TEST(ValueOpsTest, TwoOperandFormsLeaveTheOperandsAlone)
{
    HeldValue text("ab");
    RValue seven = MakeInt32(7);
    struct Case {
        const char* name;
        RValue result;
        Operand expected;
    } cases[] = {
        {"int32 + int", seven + 1, Int(8)},
        {"int32 - int", seven - 1, Num(6)},
        {"int32 * int", seven * 2, Num(14)},
        {"int32 + float", seven + 0.5f, Num(7)},
        {"int32 / double", seven / 2.0, Num(3.5)},
        {"int + int32", 1 + seven, Num(8)},
        {"double - int32", 10.0 - seven, Num(3)},
        {"int64 * int32", int64_t(3) * seven, Long(21)},
        {"int64 + int32", int64_t(3) + seven, Long(10)},
        {"string + string", text.value + text.value, Str("abab")},
        {"int * string", 2 * text.value, Str("abab")},
        {"int32 * int32", seven * seven, Int(49)},
    };
    for (Case& row : cases) {
        EXPECT_TRUE(Matches(row.result, row.expected)) << row.name << " gave " << Describe(row.result);
        Value_Release(&row.result);
    }
    EXPECT_TRUE(Matches(seven, Int(7)));
    EXPECT_TRUE(Matches(text.value, Str("ab")));
    // A count of 1 after the results are released shows that building "abab" left no lasting
    // reference on the operand's holder.
    EXPECT_EQ(text.value.pString->Count(), 1);
}

struct CompareCase {
    Operand a;
    Operand b;
    // -1, 0 or 1, as Value_Compare answers for a against b.
    int expected;
};

// Numbers within the 1e-05 epsilon the test passes count as equal, so 0.1+0.2 against 0.3 gives 0,
// while 1 against 1.00002 differs by 2e-5 and gives -1. A number against a string compares with
// the string's numeric prefix, and a string that does not parse gives 1 on either side. int64
// against a number behaves as if the number were truncated: 4 against 4.9 gives 0, and so does
// -4.9 against -4.
const CompareCase kCompareCases[] = {
    {Num(0.1 + 0.2), Num(0.3), 0},
    {Num(1), Num(1.00002), -1},
    {Num(2), Num(1), 1},
    {Num(INFINITY), Num(INFINITY), 0},
    {Num(NAN), Num(1), 1},
    {Bool(1), Num(1), 0},
    {Num(1), Int(1), 0},
    {Num(16777217), Int(16777216), 0},  // single precision
    {Int(2), Num(1.5), 1},
    {Num(2), Undef(), -1},
    {Undef(), Num(2), 1},
    {Bool(1), Undef(), 1},
    {Undef(), Undef(), 0},
    {Str("abc"), Str("abd"), -1},
    {Str("abc"), Str("ab"), 1},
    {Str("\xC3\xA9"), Str("a"), 1},  // bytes compare unsigned
    {Num(5), Str("5.0"), 0},
    {Str("12abc"), Num(12), 0},
    {Num(5), Str("five"), 1},
    {Str("five"), Num(5), 1},
    {Int(3), Long(5), -1},
    {Long(5), Int(3), 1},
    {Long(5), Num(4.9), 1},
    {Long(4), Num(4.9), 0},
    {Num(-4.9), Long(-4), 0},
    {Bool(1), Long(1), 0},
    {Int(1), Bool(1.9), 0},
    {Bool(2.5), Int(3), -1},
    {Str("12"), Int(12), 0},
    {Int(13), Str("12"), 1},
    {Str("12"), Long(13), -1},
    {Long(12), Str("12"), 0},
    {Str("true"), Bool(1), 0},
    {Bool(0), Str("true"), -1},
    {Str("a"), Undef(), 1},
};

TEST(ValueOpsTest, CompareFollowsTheKindPair)
{
    for (const CompareCase& row : kCompareCases) {
        RValue a = Make(row.a);
        RValue b = Make(row.b);
        // The last argument false asks for no reports, so unparsable strings such as "five" only
        // decide the answer.
        EXPECT_EQ(Value_Compare(&a, &b, 1e-05, false), row.expected) << Describe(a) << " vs " << Describe(b);
        Value_Release(&a);
        Value_Release(&b);
    }
}

// A string kind whose holder is null compares equal to an empty string and to itself, and ranks
// below "x".
TEST(ValueOpsTest, CompareOfTextsWithoutText)
{
    RValue none = MakeKind(VALUE_STRING);
    none.pString = nullptr;
    HeldValue empty("");
    HeldValue some("x");
    EXPECT_EQ(Value_Compare(&none, &empty.value, 1e-05, false), 0);
    EXPECT_EQ(Value_Compare(&none, &none, 1e-05, false), 0);
    EXPECT_EQ(Value_Compare(&some.value, &none, 1e-05, false), 1);
}

// Arrays compare by identity: a copy sharing the holder gives 0, and a separate array with the
// same single element gives 1. Pointers compare by address with the sign reversed, so the lower
// address against the higher gives 1.
TEST(ValueOpsTest, CompareOfArraysAndPointersByIdentity)
{
    HeldValue a;
    RValue zero = MakeNumber(0);
    Value_AssignIndexed(&a.value, &zero, 0);
    HeldValue b;
    Value_AssignIndexed(&b.value, &zero, 0);
    RValue shared(a.value);
    EXPECT_EQ(Value_Compare(&a.value, &shared, 0, false), 0);
    EXPECT_EQ(Value_Compare(&a.value, &b.value, 0, false), 1);
    Value_Release(&shared);

    int cells[2];
    RValue low = MakeKind(VALUE_PTR);
    low.ptr = &cells[0];
    RValue high = MakeKind(VALUE_PTR);
    high.ptr = &cells[1];
    EXPECT_EQ(Value_Compare(&low, &high, 0, false), 1);
    EXPECT_EQ(Value_Compare(&high, &low, 0, false), -1);
    EXPECT_EQ(Value_Compare(&low, &low, 0, false), 0);
}

// With raising on, a failed parse still answers 1 and also reports. The wording names float when
// the other side is a number and int64 when it is an int32.
TEST(ValueOpsTest, CompareWithRaiseReportsTheText)
{
    RaisedErrors errors;
    RValue five = MakeNumber(5);
    HeldValue word("five");
    EXPECT_EQ(Value_Compare(&five, &word.value, 1e-05, true), 1);
    EXPECT_TRUE(errors.Only("unable to convert string \"five\" to float"));
    errors.Clear();
    RValue seven = MakeInt32(7);
    EXPECT_EQ(Value_Compare(&word.value, &seven, 1e-05, true), 1);
    EXPECT_TRUE(errors.Only("unable to convert string \"five\" to int64"));
}

// A non-whole number is written with two decimals and an integer plainly, so "x=" + 2.5 + -7 is
// the 8 characters "x=2.50-7". The 1000-character text then takes the length to 1008. Undefined
// raises one report and adds nothing.
TEST(ValueOpsTest, AppendValueGrowsAndRefusesUndefined)
{
    RaisedErrors errors;
    CTextBuffer buffer;
    buffer.Append("x=");
    buffer.AppendValue(MakeNumber(2.5));
    buffer.AppendValue(MakeInt64(-7));
    EXPECT_STREQ(buffer.Text(), "x=2.50-7");
    std::string longText(1000, 'q');
    HeldValue text(longText.c_str());
    buffer.AppendValue(text.value);
    EXPECT_EQ(buffer.Length(), 8u + 1000u);
    EXPECT_EQ(errors.Count(), 0u);
    buffer.AppendValue(MakeKind(VALUE_UNDEFINED));
    EXPECT_TRUE(errors.Only("unable to add undefined to a string"));
    EXPECT_EQ(buffer.Length(), 8u + 1000u);
}

}  // namespace
