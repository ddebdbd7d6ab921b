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

// The script modes compare numbers exactly (no epsilon) and NaN fails every
// relational kind; an operand of another kind goes through the script
// rules, which the handler applies.
TEST_F(ValueOperandTest, ScriptComparisonsOfNumbersAreExact)
{
    auto program = [](int kind) {
        return "push.v argument.0\npush.d 2\nconv.d.v\nset.v.v " + std::to_string(kind) + "\nret.b";
    };
    auto branching = [](int kind) {
        return "push.v argument.0\npush.i 2\nset.i.v " + std::to_string(kind) +
               "\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i";
    };
    // The argument as a description: each case gets a fresh value of it,
    // which RunCases releases.
    enum class Kind { kNumber, kInt32, kText };
    struct Row {
        Kind kind;
        double number;  // the number, or the int
        const char* text;
        // Kinds 7 (less), 8 (greater), 9 (at most), 10 (at least), 12 and 14
        // (equal), 13 and 15 (unequal), the argument against 2.
        bool answers[8];
    };
    auto argument = [](const Row& row) {
        switch (row.kind) {
        case Kind::kInt32: return Int32(int32_t(row.number));
        case Kind::kText: return Text(row.text);
        case Kind::kNumber: break;
        }
        return Number(row.number);
    };
    const int kinds[8] = {7, 8, 9, 10, 12, 14, 13, 15};
    const Row rows[] = {
        {Kind::kNumber, 1.999999, nullptr, {true, false, true, false, false, false, true, true}},
        {Kind::kNumber, 2, nullptr, {false, false, true, true, true, true, false, false}},
        {Kind::kNumber, kNaN, nullptr, {false, false, false, false, false, false, true, true}},
        {Kind::kNumber, kInf, nullptr, {false, true, false, true, false, false, true, true}},
        {Kind::kInt32, 1, nullptr, {true, false, true, false, false, false, true, true}},
        {Kind::kText, 0, "2", {false, false, true, true, true, false, false, true}},
    };
    std::vector<Case> cases;
    for (const Row& row : rows) {
        for (int k = 0; k < 8; ++k) {
            for (bool branch : {false, true}) {
                cases.push_back({branch ? branching(kinds[k]) : program(kinds[k]), argument(row),
                                 branch ? uint32_t(VALUE_NUMBER) : uint32_t(VALUE_BOOL), row.answers[k] ? 1.0 : 0.0});
            }
        }
    }
    RunCases(std::move(cases));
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

// Runs over locals the loop does as one: a local against a constant and the
// branch, a local plus or minus a constant into a local, two locals added
// or subtracted (pushed or stored), an element read or written at a local
// index. Each program runs as written and again with a jump between the
// instructions at each '|', which no run spans, so the second runs every
// instruction on its own; over locals of each kind both give one answer.
struct LocalRunCase {
    const char* body;
    std::vector<RValue> arguments;  // kinds that hold no reference
    const char* text;               // a string argument as well, or null
};

// x = argument 0, y = 0.25, i = 1, a = [3, 1.5].
constexpr const char* kLocalsPrologue =
    "push.v argument.0\npop.v.v local.x\npush.d 0.25\nconv.d.v\npop.v.v local.y\npush.i 1\nconv.i.v\n"
    "pop.v.v local.i\npush.i 3\nconv.i.v\npush.i 0\npop.v.v local.a[]\npush.d 1.5\nconv.d.v\npush.i 1\n"
    "pop.v.v local.a[]\n";

std::string SplitAtMarks(const std::string& body, bool split)
{
    std::string text;
    int mark = 0;
    for (char c : body) {
        if (c != '|') {
            text += c;
        } else if (split) {
            const std::string label = "split" + std::to_string(mark++);
            text += "\nb " + label + "\n" + label + ":\n";
        } else {
            text += '\n';
        }
    }
    return text;
}

void ExpectSameResult(const RValue& joined, const RValue& split, const std::string& what)
{
    ASSERT_EQ(Value_Kind(&joined), Value_Kind(&split)) << what;
    switch (Value_Kind(&joined)) {
    case VALUE_NUMBER:
        if (std::isnan(split.val))
            EXPECT_TRUE(std::isnan(joined.val)) << what;
        else
            EXPECT_EQ(joined.val, split.val) << what;
        break;
    case VALUE_STRING:
        EXPECT_STREQ(joined.pString->text, split.pString->text) << what;
        break;
    default:
        EXPECT_EQ(joined.v64, split.v64) << what;
    }
}

TEST_F(ValueOperandTest, RunsOverLocalsMeanWhatTheirInstructionsMean)
{
    auto comparable = [] {
        return std::vector<RValue>{Number(1.5), Number(1.999999), Number(2), Number(kNaN), Number(-kInf),
                                   Int32(1),    Int64(5),         Bool(true)};
    };
    auto arithmetic = [] {
        return std::vector<RValue>{Number(1.5), Number(-2.25), Number(kInf), Number(kNaN), Int32(5),
                                   Int32(2147483647), Int64(7), Bool(true)};
    };
    // Reads within the array; a write at 2 lengthens it.
    auto reads = [] { return std::vector<RValue>{Number(0), Number(1.75), Int32(1), Bool(true)}; };
    auto writes = [] { return std::vector<RValue>{Number(0), Number(1.75), Number(2), Int32(1), Bool(true)}; };
    std::vector<LocalRunCase> cases = {
        {"push.v local.x|push.i 2|set.i.v lt|bf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i", comparable(), "3"},
        {"push.v local.x|push.i 2|set.i.v ge|bt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i", comparable(), "1"},
        {"push.v local.x|push.i 2|sub.i.v|pop.v.v local.z\npush.v local.z\nret.v", arithmetic(), nullptr},
        {"push.v local.x|push.i.e 1|add.i.v|pop.v.v local.x\npush.v local.x\nret.v", arithmetic(), nullptr},
        {"push.v local.x|push.v local.y|add.v.v\nret.v", arithmetic(), nullptr},
        {"push.v local.y|push.v local.x|sub.v.v|pop.v.v local.y\npush.v local.y\nret.v", arithmetic(), nullptr},
        {"push.v local.x|conv.v.i|push.v local.a[]\nret.v", reads(), nullptr},
        {"push.d 7\nconv.d.v\npush.v local.x|conv.v.i|pop.v.v local.a[]\npush.v local.x\nconv.v.i\n"
         "push.v local.a[]\nret.v",
         writes(), nullptr},
        // Script modes over numbers: a double constant added into a local,
        // two locals compared and the branch.
        {"push.v local.x|push.d 0.5|conv.d.v|add.v.v mode 1|pop.v.v local.x\npush.v local.x\nret.v", arithmetic(),
         "ab"},
        {"push.v local.y|push.d 0.5|conv.d.v|sub.v.v mode 1|pop.v.v local.z\npush.v local.z\nret.v", arithmetic(),
         nullptr},
        {"push.v local.x|push.d 2|conv.d.v|mul.v.v mode 1\nret.v", arithmetic(), "3"},
        {"push.v local.x|push.v local.y|set.v.v 8|bf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i", comparable(),
         "3"},
        {"push.v local.y|push.v local.x|set.v.v 15|bt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i",
         comparable(), "0.25"},
        // The value stored at a local index, of each kind.
        {"push.v argument.0\npush.v local.i|conv.v.i|pop.v.v local.a[]\npush.i 1\npush.v local.a[]\nret.v",
         {Number(2.5), Int32(4), Int64(6), Bool(true)}, "t"},
    };
    for (LocalRunCase& c : cases) {
        const std::string joinedText = kLocalsPrologue + SplitAtMarks(c.body, false);
        const std::string splitText = kLocalsPrologue + SplitAtMarks(c.body, true);
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"joined", joinedText}, {"split", splitText}}))) << Wad_LoadError();
        const size_t count = c.arguments.size() + (c.text != nullptr ? 1 : 0);
        for (size_t i = 0; i < count; ++i) {
            // Each run takes an argument of its own (Run releases it).
            std::vector<RValue> forJoined(1);
            std::vector<RValue> forSplit(1);
            if (i < c.arguments.size()) {
                forJoined[0] = c.arguments[i];
                forSplit[0] = c.arguments[i];
            } else {
                Value_SetString(&forJoined[0], c.text);
                Value_SetString(&forSplit[0], c.text);
            }
            RValue joined = Run(0, std::move(forJoined));
            RValue split = Run(1, std::move(forSplit));
            ExpectSameResult(joined, split, c.body + std::string(", argument ") + std::to_string(i));
            Value_Release(&joined);
            Value_Release(&split);
        }
        Unload();
    }

    // A jump to the constant of a local's comparison compares the int the
    // stack holds there (5), not the local.
    const std::string intoRun = "push.v argument.0\npop.v.v local.x\npush.v argument.0\npush.i 5\n"
                                "push.v argument.1\nconv.v.i\nbt mid\npopz.i\npopz.v\npush.v local.x\n"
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
        // A local plus a constant, and a sum of locals, stored over the string.
        "push.v argument.0\npop.v.v local.y\npush.d 2\nconv.d.v\npop.v.v local.x\npush.v local.x\npush.i 2\n"
        "add.i.v\npop.v.v local.y\nexit.i",
        "push.v argument.0\npop.v.v local.y\npush.d 2\nconv.d.v\npop.v.v local.x\npush.v local.x\n"
        "push.v local.x\nadd.v.v\npop.v.v local.y\nexit.i",
        // A number at a local index over an element that held the string.
        "push.v argument.0\npush.i 0\npop.v.v local.a[]\npush.i 0\nconv.i.v\npop.v.v local.i\npush.d 2\n"
        "conv.d.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\nexit.i",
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
