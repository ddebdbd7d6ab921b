// The typed operators, conversions and comparisons, each by its table of
// operand pairs: small scripts push two constants, apply one instruction
// and return the result.
#include <cmath>
#include <limits>

#include "tests/vm/VmTestSupport.h"

namespace {

using vm_test::VmTest;

struct Case {
    const char* program;
    uint32_t kind;  // of the returned value
    // Also holds an expected bool as 0 or 1, because Expect reads bools through its double branch
    // below; for int32 and int64 results it is truncated before comparing.
    double number;  // numbers
    // Compared only when kind is VALUE_STRING; a null string from the runner counts as "".
    const char* text;  // strings
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares exactly, not within an epsilon: each expected number is what the operator must give,
// except NaN, where any NaN passes.
void Expect(VmTest* test, const RValue& result, const Case& c)
{
    (void)test;
    // The value check below is picked by the expected kind, not the returned one, so a wrong kind
    // can also show up as a wrong value.
    EXPECT_EQ(Value_Kind(&result), c.kind) << c.program;
    if (c.kind == VALUE_STRING) {
        const char* text = Value_GetCString(&result);
        EXPECT_STREQ(text != nullptr ? text : "", c.text) << c.program;
    } else if (c.kind == VALUE_INT32) {
        EXPECT_EQ(result.v32, int32_t(c.number)) << c.program;
    } else if (c.kind == VALUE_INT64) {
        EXPECT_EQ(result.v64, int64_t(c.number)) << c.program;
    } else if (std::isnan(c.number)) {
        // NaN never equals itself, so an expected NaN is checked only by asking whether the result
        // is NaN too.
        EXPECT_TRUE(std::isnan(result.val)) << c.program;
    } else {
        EXPECT_EQ(result.val, c.number) << c.program;
        // 0.0 == -0.0 holds, so only the sign bit tells a negated zero apart: neg.d.d of 0 must
        // give -0.0.
        EXPECT_EQ(std::signbit(result.val), std::signbit(c.number)) << c.program;
    }
}

// Runs tables of Case rows, each row as its own small script.
class OperatorTest : public VmTest {
protected:
    // Each case is run, checked and unloaded before the next, so no case runs with the one before
    // still loaded.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            RValue result = RunAsm(c.program);
            Expect(this, result, c);
            // The result may hold a string, so it is released before the next case.
            Value_Release(&result);
            Unload();
        }
    }
};

TEST_F(OperatorTest, ArithmeticFollowsTheTypedPairTables)
{
    // Worked rows: "2.7" enters add.s.d as 2, so 1.5 + 2 = 3.5; rem gives the truncated quotient,
    // 7.9 / 2.5 gives 3; mod keeps the sign of the left operand, -7 mod 3 = -1; int32 overflow
    // wraps, 65536 * 65536 = 2^32 gives 0; shl.i.i takes its count modulo 32, so 1 << 33 = 2; mode
    // 0x80 makes shr logical, so -8 gives 0x7FFFFFFC = 2147483644.
    RunCases({
        // Suffixes name the right (top) operand first, then the left.
        {"push.d 1.5\npush.s \"2.7\"\nadd.s.d\nret.d", VALUE_NUMBER, 3.5, ""},
        {"push.i 7\npush.s \"2.9\"\nadd.s.i\nret.i", VALUE_NUMBER, 9, ""},
        {"push.l 7\npush.s \"5\"\nadd.s.l\nret.l", VALUE_NUMBER, 12, ""},
        {"push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nret.s", VALUE_STRING, 0, "abcd"},
        {"push.s \"ab\"\npush.s \"cd\"\nconv.s.v\nadd.v.s\nret.v", VALUE_STRING, 0, "abcd"},
        {"push.i 2147483647\npush.i 1\nadd.i.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.i 2\nconv.i.v\npush.i 3\nconv.i.v\nadd.v.v\nret.v", VALUE_NUMBER, 5, ""},
        {"push.s \"10\"\npush.i 3\nsub.i.s\nret.d", VALUE_NUMBER, 7, ""},
        {"push.i 3\npush.s \"ab\"\nconv.s.v\nmul.v.i\nret.v", VALUE_STRING, 0, "ababab"},
        {"push.i -2\npush.s \"ab\"\nconv.s.v\nmul.v.i\nret.v", VALUE_STRING, 0, ""},
        {"push.i 65536\npush.i 65536\nmul.i.i\nret.i", VALUE_NUMBER, 0, ""},
        {"push.l 3\npush.i 4\nmul.i.l\nret.l", VALUE_NUMBER, 12, ""},
        {"push.i 7\npush.i 2\ndiv.i.i\nret.i", VALUE_NUMBER, 3, ""},
        {"push.i -7\npush.i 2\ndiv.i.i\nret.i", VALUE_NUMBER, -3, ""},
        {"push.d 1\npush.d 0\ndiv.d.d\nret.d", VALUE_NUMBER, kInf, ""},
        {"push.d 7.9\npush.d 2.5\nrem.d.d\nret.d", VALUE_NUMBER, 3, ""},
        {"push.d 7\npush.l 2\nrem.l.d\nret.l", VALUE_NUMBER, 3, ""},
        {"push.d 5.5\npush.d 2\nmod.d.d\nret.d", VALUE_NUMBER, 1.5, ""},
        {"push.d -5.5\npush.d 2\nmod.d.d\nret.d", VALUE_NUMBER, -1.5, ""},
        {"push.i -7\npush.i 3\nmod.i.i\nret.i", VALUE_NUMBER, -1, ""},
        {"push.i 12\npush.i 10\nand.i.i\nret.i", VALUE_NUMBER, 8, ""},
        {"push.b true\npush.b false\nand.b.b\nret.b", VALUE_BOOL, 0, ""},
        {"push.d 12.9\npush.i 10\nand.i.d\nret.d", VALUE_NUMBER, 8, ""},
        {"push.b 1\npush.b 1\nxor.b.b\nret.b", VALUE_BOOL, 0, ""},
        {"push.i 1\npush.i 33\nshl.i.i\nret.i", VALUE_NUMBER, 2, ""},
        {"push.l 1\npush.i 33\nshl.i.l\nret.l", VALUE_NUMBER, 8589934592.0, ""},
        {"push.d 1\npush.d 64\nshl.d.d\nret.d", VALUE_NUMBER, 0, ""},
        {"push.d 1\npush.d 256\nshl.d.d\nret.d", VALUE_NUMBER, 1, ""},
        {"push.i -8\npush.i 1\nshr.i.i\nret.i", VALUE_NUMBER, -4, ""},
        {"push.i -8\npush.i 1\nshr.i.i mode 0x80\nret.i", VALUE_NUMBER, 2147483644.0, ""},
        {"push.s \"3\"\npush.i 2\nshl.i.s\nret.d", VALUE_NUMBER, 12, ""},
        // Declared pairs with a variable give a value of the effective kind.
        {"push.l 2\nconv.l.v\npush.l 3\nconv.l.v\nadd.v.v\nret.v", VALUE_INT64, 5, ""},
        {"push.l 2\nconv.l.v\npush.i 3\nconv.i.v\nadd.v.v\nret.v", VALUE_NUMBER, 5, ""},
    });
}

TEST_F(OperatorTest, ScriptModeCombinesPrimitivesByTheScriptRules)
{
    // In mode 1, "1" + 2 joins to "12", mod by 0 gives NaN instead of an error, mod by inf leaves
    // 5, 1.7 | 2 is taken as 1 | 2 = 3, -1 shifted right logically by 28 keeps its top four bits,
    // 15, and a count of -1 acts as 31, so 1 << 31 = INT_MIN.
    RunCases({
        {"push.s \"1\"\npush.i 2\nadd.i.s mode 1\nret.v", VALUE_STRING, 0, "12"},
        {"push.i 1\npush.i 2\nadd.i.i mode 1\nret.v", VALUE_NUMBER, 3, ""},
        {"push.i 5\npush.i 0\nmod.i.i mode 1\nret.v", VALUE_NUMBER, std::nan(""), ""},
        {"push.i 5\npush.d inf\nmod.d.i mode 1\nret.v", VALUE_NUMBER, 5, ""},
        {"push.d 1.7\npush.i 2\nor.i.d mode 1\nret.v", VALUE_NUMBER, 3, ""},
        {"push.i -1\npush.i 28\nshr.i.i mode 0x81\nret.v", VALUE_NUMBER, 15, ""},
        {"push.i 1\npush.i -1\nshl.i.i mode 1\nret.v", VALUE_NUMBER, -2147483648.0, ""},
    });
}

TEST_F(OperatorTest, UnaryInstructionsKeepTheirTypeInTypedMode)
{
    // neg of INT_MIN wraps back to itself; not on a double truncates toward zero first, so 5.7
    // gives ~5 = -6 and -0.5 gives ~0 = -1; not.b.b of 5 is false, and in mode 1 the empty string
    // counts as false, so its not is true.
    RunCases({
        {"push.i -2147483648\nneg.i.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.d 0\nneg.d.d\nret.d", VALUE_NUMBER, -0.0, ""},
        {"push.s \"4\"\nneg.s.s\nret.v", VALUE_NUMBER, -4, ""},
        {"push.s \"2.5\"\nconv.s.v\nneg.v.v\nret.v", VALUE_NUMBER, -2.5, ""},
        {"push.d 5.7\nnot.d.d\nret.d", VALUE_NUMBER, -6, ""},
        {"push.d -0.5\nnot.d.d\nret.d", VALUE_NUMBER, -1, ""},
        {"push.i 0\nnot.i.i\nret.i", VALUE_NUMBER, -1, ""},
        {"push.b 5\nnot.b.b\nret.b", VALUE_BOOL, 0, ""},
        {"push.s \"\"\nnot.s.s mode 1\nret.b", VALUE_BOOL, 1, ""},
        {"push.d 5.5\nnot.d.d mode 2\nret.v", VALUE_NUMBER, -6, ""},
        {"push.s \"3\"\nneg.s.s mode 1\nret.v", VALUE_NUMBER, -3, ""},
    });
}

TEST_F(OperatorTest, ConversionsFollowThePairTable)
{
    // conv.f.d truncates 2.7 to 2 while conv.f.v keeps 2.5, and conv.d.b reads 0.6 as true. The
    // rotation row turns 10, 1, 2 (top last) into 2, 10, 1, then 10 - 1 = 9 and 2 - 9 = -7.
    // break.e -1 lets the index 31999 through; 32000 fails in the error table below.
    RunCases({
        {"push.b true\nconv.b.v\nconv.v.d\nret.d", VALUE_NUMBER, 1, ""},
        {"push.b true\nconv.b.v\nconv.v.v\nret.v", VALUE_NUMBER, 1, ""},
        {"push.s \"x\"\nconv.s.v\nconv.v.s\nret.s", VALUE_STRING, 0, "x"},
        {"push.f 2.7\nconv.f.d\nret.d", VALUE_NUMBER, 2, ""},
        {"push.f 2.5\nconv.f.v\nret.v", VALUE_NUMBER, 2.5, ""},
        {"push.d 1.5\nconv.d.s\nret.s", VALUE_STRING, 0, "1.5"},
        {"push.d 1.5\nconv.d.v\nconv.v.s\nret.s", VALUE_STRING, 0, "1.5"},
        {"push.i 7\nconv.i.v\nret.v", VALUE_NUMBER, 7, ""},
        {"push.l 9\nconv.l.v\nret.v", VALUE_INT64, 9, ""},
        {"push.s \"12\"\nconv.s.i\nret.i", VALUE_NUMBER, 12, ""},
        {"push.d 0.6\nconv.d.b\nret.b", VALUE_BOOL, 1, ""},
        // dup of two values stands the pair twice; popz drops a string.
        {"push.i 1\nconv.i.v\npush.i 2\nconv.i.v\ndup.v 1\nadd.v.v\nadd.v.v\nadd.v.v\nret.v", VALUE_NUMBER, 6, ""},
        // A rotation puts the top value beneath the two below it; one of
        // no values changes nothing.
        {"push.i 10\nconv.i.v\npush.i 1\nconv.i.v\npush.i 2\nconv.i.v\ndup.v 0x0112\nsub.v.v\nsub.v.v\nret.v",
         VALUE_NUMBER, -7, ""},
        {"push.i 5\nconv.i.v\ndup.v 0xFE00\nret.v", VALUE_NUMBER, 5, ""},
        {"push.i 4\npush.s \"x\"\npopz.s\nret.i", VALUE_NUMBER, 4, ""},
        {"push.i 31999\nbreak.e -1\nret.i", VALUE_NUMBER, 31999, ""},
    });
}

TEST_F(OperatorTest, DoublesTruncateToIntsWithTheMinimumOutOfRange)
{
    // Truncation goes toward zero, and a double beyond the int32 range on either side, such as
    // 2147483648 or -1e300, becomes INT_MIN instead of the nearer end, whether converted directly
    // or through a variable.
    RunCases({
        {"push.d -2.7\nconv.d.i\nret.i", VALUE_NUMBER, -2, ""},
        {"push.d 2147483647.9\nconv.d.i\nret.i", VALUE_NUMBER, 2147483647, ""},
        {"push.d 2147483648\nconv.d.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.d -2147483648.9\nconv.d.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.d -2147483649\nconv.d.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.d 1e300\nconv.d.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
        {"push.d -1e300\nconv.d.v\nconv.v.i\nret.i", VALUE_NUMBER, -2147483648.0, ""},
    });
}

TEST_F(OperatorTest, TypedComparisonsUseTheMathEpsilon)
{
    // 1 and 1.000001 lie within the epsilon, so they are equal and neither is less; 1.001 does
    // not. NaN ne NaN is false and each infinity equals itself. The string "3.5" compares equal to
    // the int 3, "x" does not, and strings compare by byte, so "B" < "a" and a prefix sorts before
    // the longer string.
    RunCases({
        {"push.d 1\npush.d 1.000001\nset.d.d eq\nret.b", VALUE_BOOL, 1, ""},
        {"push.d 1\npush.d 1.001\nset.d.d eq\nret.b", VALUE_BOOL, 0, ""},
        {"push.d 1\npush.d 1.000001\nset.d.d lt\nret.b", VALUE_BOOL, 0, ""},
        {"push.d 1\npush.d 1.000001\nset.d.d le\nret.b", VALUE_BOOL, 1, ""},
        {"push.d nan\npush.d nan\nset.d.d ne\nret.b", VALUE_BOOL, 0, ""},
        {"push.d inf\npush.d inf\nset.d.d eq\nret.b", VALUE_BOOL, 1, ""},
        {"push.d -inf\npush.d inf\nset.d.d lt\nret.b", VALUE_BOOL, 1, ""},
        {"push.i 3\npush.s \"3.5\"\nset.s.i eq\nret.b", VALUE_BOOL, 1, ""},
        {"push.i 3\npush.s \"x\"\nset.s.i eq\nret.b", VALUE_BOOL, 0, ""},
        {"push.i 3\npush.s \"x\"\nset.s.i ne\nret.b", VALUE_BOOL, 1, ""},
        {"push.s \"B\"\npush.s \"a\"\nset.s.s lt\nret.b", VALUE_BOOL, 1, ""},
        {"push.s \"ab\"\npush.s \"abc\"\nset.s.s lt\nret.b", VALUE_BOOL, 1, ""},
        {"push.d 0.5\npush.b 0\nset.b.d eq\nret.b", VALUE_BOOL, 1, ""},
        {"push.f 1.5\npush.f 1.5\nset.f.f eq\nret.b", VALUE_BOOL, 0, ""},
        {"push.s \"b\"\npush.s \"a\"\nset.s.s 7\nret.b", VALUE_BOOL, 0, ""},
        {"push.i 10\npush.s \"9\"\nset.s.i 7\nret.b", VALUE_BOOL, 0, ""},
        {"push.s \"1\"\npush.i 1\nset.i.s 12\nret.b", VALUE_BOOL, 1, ""},
        {"push.s \"1\"\npush.i 1\nset.i.s 14\nret.b", VALUE_BOOL, 0, ""},
    });
}

// A value the instructions take from the stack passes its reference on: a
// string only the test holds once the run is over has one holder left.
TEST_F(OperatorTest, ValuesTakenFromTheStackKeepTheirHolderCount)
{
    // Each program takes the argument string off the stack another way: as an add operand, through
    // a conversion, and by storing it in a global with an untyped and a typed pop; storing 0
    // afterwards leaves the global holding no reference to it.
    const char* const programs[] = {
        "push.v argument.0\npush.s \"x\"\nadd.s.v\npopz.v\nexit.i",
        "push.v argument.0\nconv.v.s\npopz.s\nexit.i",
        "push.v argument.0\npop.v.v global.g\npush.i 0\nconv.i.v\npop.v.v global.g\nexit.i",
        "push.v argument.0\npop.i.v global.g\npush.i 0\npop.i.i global.g\nexit.i",
    };
    for (const char* program : programs) {
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", program}}))) << Wad_LoadError();
        RValue text;
        Value_SetString(&text, "held");
        std::vector<RValue> arguments;
        // The run receives the string the test keeps in text, so the count afterwards shows
        // whether an instruction kept a reference or released one it did not own.
        arguments.push_back(text);
        RValue result = Run(0, std::move(arguments));
        Value_Release(&result);
        // One holder left means the run released all it took; text is then the last to release the
        // string.
        EXPECT_EQ(text.pString->Count(), 1) << program;
        // Released here, before Unload, since the count must be read while text still holds the
        // string.
        Value_Release(&text);
        Unload();
    }
}

// Each report ends the run with its text and exit code 255.
TEST_F(OperatorTest, TypedErrorsEndTheRunWithTheirText)
{
    struct ErrorCase {
        const char* program;
        const char* text;
    };
    // Each program reaches one failing instruction. INT_MIN / -1 does not fit an int32, so div and
    // mod report overflow; the table expects rem by 0.5 and mod by 1e-11 to report division by
    // zero; 3 characters repeated 2,000,000,000 times is refused.
    const ErrorCase cases[] = {
        {"push.s \"5\"\npush.i 7\nadd.i.s\nexit.i", "DoAdd :: Execution Error"},
        {"push.i 1\npush.i 0\ndiv.i.i\nexit.i", "DoDiv :: Divide by zero"},
        {"push.d 5\npush.d 0.5\nrem.d.d\nexit.i", "DoRem :: Divide by zero"},
        {"push.d 1\npush.d 1e-11\nmod.d.d\nexit.i", "DoMod :: Divide by zero"},
        {"push.i -2147483648\npush.i -1\ndiv.i.i\nexit.i", "DoDiv :: integer division overflow"},
        {"push.i -2147483648\npush.i -1\nmod.i.i\nexit.i", "DoMod :: integer division overflow"},
        {"push.d 1\npush.s \"ab\"\nmul.s.d\nexit.i", "DoMul :: Execution Error"},
        {"push.i 1\npush.i 1\nset.i.i 0\nexit.i", "DoSet :: Execution Error"},
        {"push.i 32000\nbreak.e -1\nexit.i", "Array index must be < 32000"},
        {"push.i -1\nbreak.e -1\nexit.i", "Array index must be positive"},
        {"push.i 2000000000\npush.s \"abc\"\nconv.s.v\nmul.v.i\nexit.i", "string repetition"},
        {"push.i 1\nconv.i.v\npush.i 2\nconv.i.v\npopv.e.v 0x0203\nexit.i",
         "Pop :: Execution Error - Instruction malformed"},
        // An exchange of entries of no size moves nothing (a fuzz finding).
        {"push.i 1\nconv.i.v\npush.i 9\nconv.i.v\npopv.e.e 0x7500\nsub.v.v\nexit.i",
         "Pop :: Execution Error - Instruction malformed"},
        // A scope from the stack cannot ask for containers the stack lacks.
        {"push.i -10\npush.i 0\npush.v stack.n[]\nexit.i", "Variable reference malformed"},
        {"push.i 7\nconv.i.v\npush.i -9\npush.i 0\npop.v.v stack.n[]\nexit.i", "Variable reference malformed"},
    };
    for (const ErrorCase& c : cases) {
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", c.program}}))) << Wad_LoadError();
        // EXPECT_EXIT runs the block in a child process and matches its stderr against the text;
        // std::exit(0) makes a run that returns instead of ending fail the check for 255.
        EXPECT_EXIT(
            {
                ReportToStderr();
                Run(0);
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), c.text)
            << c.program;
        // Unloading before the next case lets it load its own game.
        Unload();
    }
}

}  // namespace
