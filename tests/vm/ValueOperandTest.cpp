// Typed instructions whose operands are values, and locals stored and read
// whole or by element. The run loop does the number cases itself and hands
// every other kind to the instruction's handler, so each program runs over
// values of several kinds: a number, the other numeric kinds, and kinds the
// handler alone takes. Both ways must give the instruction's one answer.
#include <cmath>
#include <limits>

#include "tests/vm/VmTestSupport.h"

// Named: the folder's tests share unity files, and the helpers here have
// the usual names.
namespace value_operand_test {

using vm_test::VmTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

RValue Number(double number)
{
    RValue value;
    value.val = number;
    value.flags = 0;
    value.kind = VALUE_NUMBER;
    return value;
}

RValue Int32(int32_t number)
{
    RValue value;
    value.v64 = 0;
    value.v32 = number;
    value.flags = 0;
    value.kind = VALUE_INT32;
    return value;
}

RValue Int64(int64_t number)
{
    RValue value;
    value.v64 = number;
    value.flags = 0;
    value.kind = VALUE_INT64;
    return value;
}

RValue Bool(bool truth)
{
    RValue value;
    Value_SetUnset(&value);
    Value_SetBool(&value, truth);
    return value;
}

RValue Text(const char* text)
{
    RValue value;
    Value_SetUnset(&value);
    Value_SetString(&value, text);
    return value;
}

struct Case {
    std::string program;  // reads argument 0
    RValue argument;
    uint32_t kind;  // of the returned value
    double number;
};

void ExpectResult(const RValue& result, const Case& c, int row)
{
    EXPECT_EQ(Value_Kind(&result), c.kind) << "row " << row << ": " << c.program;
    const double got = c.kind == VALUE_INT32 ? double(result.v32)
                       : c.kind == VALUE_INT64 ? double(result.v64)
                                               : result.val;
    if (std::isnan(c.number))
        EXPECT_TRUE(std::isnan(got)) << "row " << row << ": " << c.program;
    else
        EXPECT_EQ(got, c.number) << "row " << row << ": " << c.program;
}

class ValueOperandTest : public VmTest {
protected:
    void RunCases(std::vector<Case> cases)
    {
        for (size_t i = 0; i < cases.size(); ++i) {
            Case& c = cases[i];
            ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", c.program}}))) << Wad_LoadError();
            // Pushed, not listed: a list's own copy would keep a reference.
            std::vector<RValue> arguments;
            arguments.push_back(c.argument);
            RValue result = Run(0, std::move(arguments));
            ExpectResult(result, c, int(i));
            Value_Release(&result);
            Value_Release(&c.argument);
            Unload();
        }
    }
};

// add.i.v: the int on top, the value below it; the other pairs likewise.
constexpr const char* kAddIntToValue = "push.v argument.0\npush.i 2\nadd.i.v\nret.v";
constexpr const char* kAddValueToInt = "push.i 2\npush.v argument.0\nadd.v.i\nret.v";
constexpr const char* kSubValueFromDouble = "push.d 0.5\npush.v argument.0\nsub.v.d\nret.v";
constexpr const char* kSquare = "push.v argument.0\npush.v argument.0\nmul.v.v\nret.v";
constexpr const char* kBelowTwo = "push.v argument.0\npush.i 2\nset.i.v lt\nret.b";
constexpr const char* kEqualsItself = "push.v argument.0\npush.v argument.0\nset.v.v eq\nret.b";
constexpr const char* kDoubleBelow = "push.d 1\npush.v argument.0\nset.v.d lt\nret.b";

TEST_F(ValueOperandTest, ArithmeticOverValuesGivesTheKindOfTheirPair)
{
    RunCases({
        {kAddIntToValue, Number(1.5), VALUE_NUMBER, 3.5},
        {kAddIntToValue, Int32(5), VALUE_INT32, 7},
        {kAddIntToValue, Int64(7), VALUE_INT64, 9},
        {kAddIntToValue, Bool(true), VALUE_NUMBER, 3},
        {kAddIntToValue, Number(kNaN), VALUE_NUMBER, kNaN},
        {kAddValueToInt, Number(-2.25), VALUE_NUMBER, -0.25},
        {kAddValueToInt, Int32(2147483647), VALUE_INT32, -2147483647},
        {kSubValueFromDouble, Number(1.5), VALUE_NUMBER, -1},
        {kSubValueFromDouble, Int32(5), VALUE_NUMBER, -4.5},
        {kSubValueFromDouble, Number(kInf), VALUE_NUMBER, -kInf},
        {kSquare, Number(1.5), VALUE_NUMBER, 2.25},
        {kSquare, Int32(5), VALUE_INT32, 25},
        {kSquare, Int64(3000000000), VALUE_INT64, 9e18},
        {kSquare, Bool(true), VALUE_NUMBER, 1},
    });
}

TEST_F(ValueOperandTest, ComparisonsOverValuesFollowTheEpsilonAndTheKinds)
{
    RunCases({
        {kBelowTwo, Number(1.5), VALUE_BOOL, 1},
        {kBelowTwo, Number(1.999999), VALUE_BOOL, 0},  // within the epsilon of 2
        {kBelowTwo, Number(kNaN), VALUE_BOOL, 0},
        {kBelowTwo, Number(-kInf), VALUE_BOOL, 1},
        {kBelowTwo, Int32(1), VALUE_BOOL, 1},
        {kBelowTwo, Int64(5), VALUE_BOOL, 0},
        {kBelowTwo, Bool(true), VALUE_BOOL, 1},
        {kBelowTwo, Text("1"), VALUE_BOOL, 1},  // parsed as the int's kind
        {kEqualsItself, Number(kInf), VALUE_BOOL, 1},
        {kEqualsItself, Number(kNaN), VALUE_BOOL, 0},
        {kEqualsItself, Text("ab"), VALUE_BOOL, 1},
        {kDoubleBelow, Number(1.5), VALUE_BOOL, 1},
        {kDoubleBelow, Number(1.0000001), VALUE_BOOL, 0},
        {kDoubleBelow, Int32(2), VALUE_BOOL, 1},
    });
}

// Runs the loop does as one: a constant as a value, a local as an int, a
// value plus or minus a constant, a value against a constant and the branch
// on the answer.
constexpr const char* kLocalAsInt = "push.v argument.0\npop.v.v local.x\npush.v local.x\nconv.v.i\nret.i";
constexpr const char* kMinusTwo = "push.v argument.0\npush.i 2\nsub.i.v\nret.v";
constexpr const char* kBelowTwoFalse =
    "push.v argument.0\npush.i 2\nset.i.v lt\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i";
constexpr const char* kAtLeastTwoTrue =
    "push.v argument.0\npush.i 2\nset.i.v ge\nbt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i";

TEST_F(ValueOperandTest, JoinedRunsMeanWhatTheirInstructionsMean)
{
    RunCases({
        {"push.i -7\nconv.i.v\nret.v", Number(0), VALUE_NUMBER, -7},
        {kLocalAsInt, Number(2.75), VALUE_NUMBER, 2},
        {kLocalAsInt, Number(-2.75), VALUE_NUMBER, -2},
        {kLocalAsInt, Number(3e9), VALUE_NUMBER, -2147483648.0},
        {kLocalAsInt, Int32(7), VALUE_NUMBER, 7},
        {kLocalAsInt, Bool(true), VALUE_NUMBER, 1},
        {kMinusTwo, Number(1.5), VALUE_NUMBER, -0.5},
        {kMinusTwo, Int32(5), VALUE_INT32, 3},
        {kMinusTwo, Int64(5), VALUE_INT64, 3},
        {kBelowTwoFalse, Number(1.5), VALUE_NUMBER, 1},
        {kBelowTwoFalse, Number(1.999999), VALUE_NUMBER, 0},
        {kBelowTwoFalse, Number(kNaN), VALUE_NUMBER, 0},
        {kBelowTwoFalse, Int32(1), VALUE_NUMBER, 1},
        {kBelowTwoFalse, Text("3"), VALUE_NUMBER, 0},
        {kAtLeastTwoTrue, Number(1.999999), VALUE_NUMBER, 1},
        {kAtLeastTwoTrue, Number(-kInf), VALUE_NUMBER, 0},
        {kAtLeastTwoTrue, Int64(2), VALUE_NUMBER, 1},
    });

    // A branch into the run finds the comparison as it was: from the jump
    // it compares with the int the stack holds (5), not the run's constant.
    const std::string intoRun = "push.v argument.0\npush.i 5\npush.v argument.1\nconv.v.i\nbt mid\npopz.i\n"
                                "push.i 2\nmid:\nset.i.v lt\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i";
    ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", intoRun}}))) << Wad_LoadError();
    EXPECT_EQ(Run(0, {Number(3), Number(1)}).val, 1.0);
    EXPECT_EQ(Run(0, {Number(3), Number(0)}).val, 0.0);
    Unload();
}

// Locals whole and by element: stores over what a slot or an element held,
// reads of elements of each kind, and the owner rule of shared arrays.
TEST_F(ValueOperandTest, LocalsAndTheirElementsKeepWhatIsStored)
{
    const std::string three = "push.i 3\nconv.i.v\n";
    RunCases({
        // The number replaces the string the slot held.
        {"push.v argument.0\npop.v.v local.x\npush.d 2\nconv.d.v\npop.v.v local.x\npush.v local.x\nret.v",
         Text("held"), VALUE_NUMBER, 2},
        // The value replaces the number.
        {"push.d 2\nconv.d.v\npop.v.v local.x\npush.v argument.0\npop.v.v local.x\npush.v local.x\nret.v",
         Int64(5), VALUE_INT64, 5},
        // Element 40,000 lies in the array's second row.
        {"push.v argument.0\npush.i 40000\npop.v.v local.a[]\npush.i 40000\npush.v local.a[]\nret.v",
         Number(3.5), VALUE_NUMBER, 3.5},
        {"push.v argument.0\npush.i 1\npop.v.v local.a[]\npush.i 1\npush.v local.a[]\nret.v", Int32(-4),
         VALUE_INT32, -4},
        // A number over an element that held a string, and a value over a number.
        {"push.v argument.0\npush.i 1\npop.v.v local.a[]\n" + three +
             "push.i 1\npop.v.v local.a[]\npush.i 1\npush.v local.a[]\nret.v",
         Text("held"), VALUE_NUMBER, 3},
        {three + "push.i 0\npop.v.v local.a[]\npush.v argument.0\npush.i 0\npop.v.v local.a[]\npush.i 0\n"
                 "push.v local.a[]\nret.v",
         Bool(true), VALUE_BOOL, 1},
        // b = a; b[0] = argument: the write through the copy leaves a alone.
        {three + "push.i 0\npop.v.v local.a[]\npush.v local.a\npop.v.v local.b\npush.v argument.0\npush.i 0\n"
                 "pop.v.v local.b[]\npush.i 0\npush.v local.a[]\nret.v",
         Number(9), VALUE_NUMBER, 3},
        // b = a; a[0] = argument: the owner writes in place, seen through b.
        {three + "push.i 0\npop.v.v local.a[]\npush.v local.a\npop.v.v local.b\npush.v argument.0\npush.i 0\n"
                 "pop.v.v local.a[]\npush.i 0\npush.v local.b[]\nret.v",
         Number(9), VALUE_NUMBER, 9},
    });
}

// Strings stored in and over locals and elements keep exact holder counts:
// once the run is over only the test holds the string.
TEST_F(ValueOperandTest, StringsStoredInLocalsAreReleasedWhenReplaced)
{
    const char* const programs[] = {
        "push.v argument.0\npop.v.v local.x\npush.d 2\nconv.d.v\npop.v.v local.x\nexit.i",
        "push.v argument.0\npush.i 1\npop.v.v local.a[]\npush.i 1\npush.v local.a[]\npopz.v\npush.d 2\n"
        "conv.d.v\npush.i 1\npop.v.v local.a[]\nexit.i",
        "push.v argument.0\npush.i 0\npop.v.v local.a[]\npush.v local.a\npop.v.v local.b\npush.d 2\nconv.d.v\n"
        "push.i 0\npop.v.v local.b[]\nexit.i",
    };
    for (const char* program : programs) {
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", program}}))) << Wad_LoadError();
        RValue text = Text("held");
        std::vector<RValue> arguments;
        arguments.push_back(text);
        RValue result = Run(0, std::move(arguments));
        Value_Release(&result);
        EXPECT_EQ(text.pString->Count(), 1) << program;
        Value_Release(&text);
        Unload();
    }
}

// Elements that do not exist keep their reports.
TEST_F(ValueOperandTest, ElementsOutsideTheArrayAreReported)
{
    struct ErrorCase {
        const char* program;
        const char* text;
    };
    const ErrorCase cases[] = {
        {"push.i 1\nconv.i.v\npush.i 0\npop.v.v local.a[]\npush.i 7\npush.v local.a[]\nexit.i",
         "Variable Index \\[0,7\\] out of range \\[1,1\\]"},
        {"push.i 1\nconv.i.v\npush.i 0\npop.v.v local.a[]\npush.i -1\npush.v local.a[]\nexit.i",
         "Variable Index \\[0,-1\\] out of range"},
    };
    for (const ErrorCase& c : cases) {
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", c.program}}))) << Wad_LoadError();
        EXPECT_EXIT(
            {
                ReportToStderr();
                Run(0);
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), c.text)
            << c.program;
        Unload();
    }
}

}  // namespace value_operand_test
