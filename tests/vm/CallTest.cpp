// Calls inside one frame: returns of every size, exit and running off the
// end at depth 0 and inside calls, arguments, locals and globals.
#include <string>
#include <utility>
#include <vector>

#include "runner/functions/MathBuiltins.h"
#include "runner/vm/VMHandlers.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using vm_test::Number;
using vm_test::ScriptGame;
using vm_test::VmTest;

class CallTest : public VmTest {};

TEST_F(CallTest, ReturnsHandTheCallerAWholeValue)
{
    struct Case {
        const char* callee;
        double expected;
    };
    // The callee's result, plus 1 in the caller: a 4- or 8-byte return must
    // arrive as a number with nothing left of the bytes it replaced.
    const Case cases[] = {
        {"push.i 41\nret.i", 41}, {"push.d 2.5\nret.d", 2.5}, {"push.l 7\nret.l", 7},
        {"push.b true\nret.b", 1}, {"push.i 9\nconv.i.v\nret.v", 9},
        {"exit.i", 0},           // exit inside a call gives the caller 0
        {"push.i 3\npopz.i", 0},  // so does running off the end
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(ScriptGame({{"caller", "call.i callee 0\npush.i 1\nconv.i.v\nadd.v.v\nret.v"},
                                     {"callee", c.callee}})))
            << Wad_LoadError();
        RValue result = Run(0);
        EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER) << c.callee;
        EXPECT_EQ(result.val, c.expected + 1) << c.callee;
        Unload();
    }
}

// A string handle the code leaves on the stack, or reads as a plain word,
// is dropped when its frame ends instead of staying in the table.
TEST_F(CallTest, StringsAFrameLeavesBehindEndWithIt)
{
    const char* const callers[] = {
        "push.s \"left\"\nexit.i",
        "push.s \"read as a number\"\nconv.i.d\npopz.d\nexit.i",
        "call.i callee 0\npopz.v\nexit.i",
    };
    for (const char* caller : callers) {
        ASSERT_TRUE(Load(ScriptGame({{"caller", caller}, {"callee", "push.s \"in a call\"\nexit.i"}})))
            << Wad_LoadError();
        const int32_t before = VM_StringHandlesInUse();
        RValue result = Run(0);
        Value_Release(&result);
        EXPECT_EQ(VM_StringHandlesInUse(), before) << caller;
        Unload();
    }
}

// Whole values the code leaves on the stack (here copies of an array
// argument) are released however the function ends: exit, ret with the
// value on top of them (also an argument returned at once, or a sum),
// running off the end, at depth 0 and inside a call.
TEST_F(CallTest, ValuesAFunctionLeavesBehindAreReleased)
{
    const char* const endings[] = {
        "push.v argument.0\nexit.i",
        "push.v argument.0\npush.v argument.0\npush.i 3\nconv.i.v\nret.v",
        "push.v argument.0\npush.i 1\npopz.i",
        "push.v argument.0\npush.v argument.0\ncall.i callee 1\npopz.v\nexit.i",
        "push.v argument.0\npush.v argument.0\ncall.i ender 1\npopz.v\npush.i 1\npopz.i",
        "push.i 9\nconv.i.v\npush.v argument.0\ncall.i keeper 2\npopz.v\nexit.i",
        "push.v argument.0\npush.v argument.0\ncall.i adder 1\npopz.v\nexit.i",
    };
    const char* const callee = "push.v argument.0\npush.v argument.0\npush.i 5\nconv.i.v\nret.v";
    const char* const ender = "push.v argument.0\npush.i 2\npopz.i";
    const char* const keeper = "push.v argument.0\npush.v argument.1\nret.v";  // the number 9
    const char* const adder = "push.v argument.0\npush.i 1\nconv.i.v\npush.i 2\nconv.i.v\nadd.v.v\nret.v";
    RValue array;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    array.pArray = RefArray_Create(nullptr);
    for (const char* code : endings) {
        ASSERT_TRUE(Load(ScriptGame(
            {{"main", code}, {"callee", callee}, {"ender", ender}, {"keeper", keeper}, {"adder", adder}})))
            << Wad_LoadError();
        std::vector<RValue> arguments(1);
        arguments[0] = array;  // the one reference the run holds and gives back
        RValue result = Run(0, std::move(arguments));
        Value_Release(&result);
        EXPECT_EQ(array.pArray->Count(), 1) << code;
        Unload();
    }
    Value_Release(&array);
}

// An error while errors are suppressed stops the frame inside two nested
// calls: the arguments and locals of every call still open are released,
// and so are the values the callers keep below their calls.
TEST_F(CallTest, AFrameStoppedInsideCallsReleasesTheirArgumentsAndLocals)
{
    ASSERT_TRUE(Load(ScriptGame({
        {"main", "push.v argument.0\npush.v argument.0\ncall.i middle 1\npopz.v\npopz.v\nexit.i"},
        // script_execute(2, kept): script 2 is "failing".
        {"middle", "push.v argument.0\npop.v.v local.kept\npush.v local.kept\npush.v local.kept\n"
                   "push.i.e 2\nconv.i.v\ncall.i script_execute 2\npopz.v\npopz.v\nexit.i"},
        {"failing", "push.v argument.0\npop.v.v local.also\npush.d 1\npush.s \"ab\"\nmul.s.d\nexit.i"},
    }))) << Wad_LoadError();
    RValue array;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    array.pArray = RefArray_Create(nullptr);
    std::vector<RValue> arguments(1);
    arguments[0] = array;  // the one reference the run holds and gives back
    Error_Suppressed = true;
    RValue result = Run(0, std::move(arguments));
    Error_Suppressed = false;
    EXPECT_TRUE(Error_CodeFailed);
    Error_CodeFailed = false;
    Value_Release(&result);
    EXPECT_EQ(array.pArray->Count(), 1);
    Value_Release(&array);
}

TEST_F(CallTest, AtDepthZeroRetLeavesTheValueAndExitOrTheEndLeaveNone)
{
    ASSERT_TRUE(Load(ScriptGame({{"r", "push.s \"kept\"\nret.s"}, {"e", "push.i 4\nexit.i"}, {"n", "push.i 4\npopz.i"}})));
    RValue kept = Run(0);
    EXPECT_STREQ(Value_GetCString(&kept), "kept");
    Value_Release(&kept);
    for (int32_t script : {1, 2}) {
        RValue none = Run(script);
        EXPECT_EQ(Value_Kind(&none), VALUE_UNDEFINED) << script;
    }
}

TEST_F(CallTest, ArgumentsAndLocalsReachTheirSlots)
{
    ASSERT_TRUE(Load(ScriptGame({
        {"main", "push.i 5\nconv.i.v\npush.i 7\nconv.i.v\ncall.i sub2 2\npop.v.v local.t\n"
                 "push.v local.t\nret.v"},
        {"sub2", "push.v argument.0\npush.v argument.1\nsub.v.v\nret.v"},
    })));
    RValue result = Run(0);
    EXPECT_EQ(result.val, 2.0);  // argument 0 is the last pushed: 7 - 5
}

TEST_F(CallTest, RecursionRunsInsideOneFrame)
{
    ASSERT_TRUE(Load(ScriptGame({{"fib",
                                  "push.v argument.0\nconv.v.i\npush.i.e 2\nset.i.i lt\nbf recurse\n"
                                  "push.v argument.0\nret.v\nrecurse:\n"
                                  "push.v argument.0\nconv.v.i\npush.i.e 1\nsub.i.i\nconv.i.v\ncall.i fib 1\n"
                                  "push.v argument.0\nconv.v.i\npush.i.e 2\nsub.i.i\nconv.i.v\ncall.i fib 1\n"
                                  "add.v.v\nret.v"}})));
    const int32_t cells = VM_StackCellsInUse();
    RValue result = Run(0, {Number(20)});
    EXPECT_EQ(result.val, 6765.0);
    EXPECT_EQ(VM_StackCellsInUse(), cells);  // the cell went back to the pool
}

// The run loop does common runs of instructions as one (an argument read as
// an int, an int plus a constant, a comparison and its branch): each run
// must mean what its instructions mean, also when a branch lands inside it
// or an argument is not of the kind the run expects.
TEST_F(CallTest, FusedRunsMeanWhatTheirInstructionsMean)
{
    const char* const kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    auto decide = [](int kind, int a, int b) {
        const bool answers[] = {a < b, a <= b, a == b, a != b, a >= b, a > b};
        return answers[kind];
    };
    for (int kind = 0; kind < 6; ++kind) {
        const std::string k = kinds[kind];
        // Argument against a constant, and two arguments, each with bf and bt.
        const std::string programs[] = {
            "push.v argument.0\nconv.v.i\npush.i.e 2\nset.i.i " + k + "\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i",
            "push.v argument.0\nconv.v.i\npush.i.e 2\nset.i.i " + k + "\nbt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i",
            "push.v argument.0\nconv.v.i\npush.v argument.1\nconv.v.i\nset.i.i " + k +
                "\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i",
            "push.v argument.0\nconv.v.i\npush.v argument.1\nconv.v.i\nset.i.i " + k +
                "\nbt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i",
        };
        for (const std::string& program : programs) {
            ASSERT_TRUE(Load(ScriptGame({{"s", program}}))) << Wad_LoadError();
            for (int a = 1; a <= 3; ++a) {
                RValue result = Run(0, {Number(a), Number(2)});
                EXPECT_EQ(result.val, decide(kind, a, 2) ? 1.0 : 0.0) << program << " with " << a;
            }
            Unload();
        }
    }

    // A branch into a run finds its later instructions as they were: from
    // the jump, add.i.i adds what the stack holds (7 + 3), not the constant.
    const std::string intoRun =
        "push.i 7\npush.i 3\npush.v argument.0\nconv.v.i\nbt mid\npopz.i\npush.i.e 2\nmid:\nadd.i.i\nret.i";
    ASSERT_TRUE(Load(ScriptGame({{"s", intoRun}}))) << Wad_LoadError();
    EXPECT_EQ(Run(0, {Number(1)}).val, 10.0);
    EXPECT_EQ(Run(0, {Number(0)}).val, 9.0);
    Unload();

    // An argument that is no number takes the instructions one by one.
    ASSERT_TRUE(Load(ScriptGame({{"s", "push.v argument.0\nconv.v.i\npush.i.e 5\nsub.i.i\nret.i"}})))
        << Wad_LoadError();
    RValue flag;
    flag.val = 1.0;
    flag.flags = 0;
    flag.kind = VALUE_BOOL;
    EXPECT_EQ(Run(0, {flag}).val, -4.0);
    EXPECT_EQ(Run(0, {Number(12.75)}).val, 7.0);
    Unload();
    ASSERT_TRUE(Load(ScriptGame({{"s", "push.v argument.0\nconv.v.i\npush.i.e 5\nadd.i.i\nconv.i.v\nret.v"}})))
        << Wad_LoadError();
    EXPECT_EQ(Run(0, {flag}).val, 6.0);
    EXPECT_EQ(Run(0, {Number(12.75)}).val, 17.0);
    Unload();
}

// A ret.v the run loop does together with the instruction before it
// (reading an argument, adding two values) hands back what the two would:
// numbers inside a call and at depth 0, and other kinds, which take the
// instructions one by one.
TEST_F(CallTest, ReturnsJoinedToTheirLastInstructionGiveTheSameValue)
{
    struct Case {
        const char* callee;
        bool text;  // called with the string "ab", else with the number 4
        const char* expected;
    };
    const Case cases[] = {
        {"push.v argument.0\nret.v", false, "4"},
        {"push.v argument.0\nret.v", true, "ab"},
        {"push.v argument.0\npush.v argument.0\nadd.v.v\nret.v", false, "8"},
        {"push.v argument.0\npush.v argument.0\nadd.v.v\nret.v", true, "abab"},
        // Something left below the value: the ret releases it.
        {"push.v argument.0\npush.v argument.0\npush.v argument.0\nadd.v.v\nret.v", true, "abab"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(ScriptGame({{"callee", c.callee}, {"caller", "push.v argument.0\ncall.i callee 1\nret.v"}})))
            << Wad_LoadError();
        for (int32_t script : {0, 1}) {
            RValue argument;
            if (c.text)
                Value_InitString(&argument, "ab");
            else
                argument = Number(4);
            std::vector<RValue> arguments(1);
            arguments[0] = argument;
            RValue result = Run(script, std::move(arguments));
            Value_Release(&argument);
            std::string got = c.text ? (Value_GetCString(&result) != nullptr ? Value_GetCString(&result) : "?")
                                     : std::to_string(int(result.val));
            EXPECT_EQ(got, c.expected) << c.callee << " in script " << script;
            Value_Release(&result);
        }
        Unload();
    }
}

// Int comparisons decide by the sign of the difference only while the
// epsilon is at least 0 and below 1; any other epsilon widens or empties
// each kind as the difference formula says. Each kind's answers are given
// for a difference of -1, 0 and 1, for the comparison alone and for the
// comparison fused with its branch.
TEST_F(CallTest, IntComparisonsFollowTheEpsilonOutsideTheUsualRange)
{
    struct Case {
        double epsilon;
        const char* answers[6];  // lt le eq ne ge gt; 'T' or 'F' for -1, 0, 1
    };
    const Case cases[] = {
        {0.0, {"TFF", "TTF", "FTF", "TFT", "FTT", "FFT"}},
        {0.5, {"TFF", "TTF", "FTF", "TFT", "FTT", "FFT"}},
        {1.0, {"FFF", "TTT", "TTT", "FFF", "TTT", "FFF"}},
        {-0.5, {"TTF", "TFF", "FFF", "TTT", "FFT", "FTT"}},
    };
    const char* const kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    const double saved = MathEpsilon;
    for (int kind = 0; kind < 6; ++kind) {
        const std::string k = kinds[kind];
        const std::string programs[] = {
            "push.v argument.0\nconv.v.i\npush.v argument.1\nconv.v.i\nset.i.i " + k + "\nret.b",
            "push.v argument.0\nconv.v.i\npush.i.e 2\nset.i.i " + k + "\nbf no\npush.i 1\nret.i\nno:\npush.i 0\nret.i",
            "push.v argument.0\nconv.v.i\npush.v argument.1\nconv.v.i\nset.i.i " + k +
                "\nbt yes\npush.i 0\nret.i\nyes:\npush.i 1\nret.i",
        };
        for (const std::string& program : programs) {
            ASSERT_TRUE(Load(ScriptGame({{"s", program}}))) << Wad_LoadError();
            for (const Case& c : cases) {
                MathEpsilon = c.epsilon;
                for (int a = 1; a <= 3; ++a) {
                    RValue result = Run(0, {Number(a), Number(2)});
                    EXPECT_EQ(result.val, c.answers[kind][a - 1] == 'T' ? 1.0 : 0.0)
                        << program << " with " << a << ", epsilon " << c.epsilon;
                }
            }
            MathEpsilon = saved;
            Unload();
        }
    }
}

// A script called again is entered by the run loop itself (the first call
// prepares it through the handler): arguments, locals and the caller's own
// locals come back as each call left them, also when the frame stops inside
// such a call.
TEST_F(CallTest, RepeatedCallsKeepArgumentsLocalsAndTheCallersState)
{
    const char* const keep = "push.v argument.0\npop.v.v local.x\npush.v local.x\npush.v local.x\npopz.v\nret.v";
    // stop(array, flag): fails when the flag is set.
    const char* const stop = "push.v argument.0\npop.v.v local.y\npush.v argument.1\nconv.v.i\nbf fine\n"
                             "push.d 1\npush.s \"ab\"\nmul.s.d\nexit.i\nfine:\npush.i 2\nconv.i.v\nret.v";
    const std::string calls =
        "push.i 5\nconv.i.v\npop.v.v local.m\n"
        "push.v argument.0\ncall.i keep 1\npopz.v\n"
        "push.v argument.0\ncall.i keep 1\npopz.v\n"
        "push.v argument.0\ncall.i keep 1\npopz.v\n";
    RValue array;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    array.pArray = RefArray_Create(nullptr);

    ASSERT_TRUE(Load(ScriptGame({{"main", calls + "push.v local.m\nret.v"}, {"keep", keep}}))) << Wad_LoadError();
    std::vector<RValue> arguments(1);
    arguments[0] = array;  // the one reference the run holds and gives back
    RValue result = Run(0, std::move(arguments));
    EXPECT_EQ(result.val, 5.0);
    EXPECT_EQ(array.pArray->Count(), 1);
    Unload();

    // The second call of "stop" fails; the values the caller keeps below
    // the call and the callee's argument and local are released.
    const std::string stopping =
        "push.v argument.0\npush.i 0\nconv.i.v\npush.v argument.0\ncall.i stop 2\npopz.v\n"
        "push.i 1\nconv.i.v\npush.v argument.0\ncall.i stop 2\npopz.v\npopz.v\nexit.i";
    ASSERT_TRUE(Load(ScriptGame({{"main", stopping}, {"stop", stop}}))) << Wad_LoadError();
    arguments.assign(1, array);
    Error_Suppressed = true;
    result = Run(0, std::move(arguments));
    Error_Suppressed = false;
    EXPECT_TRUE(Error_CodeFailed);
    Error_CodeFailed = false;
    Value_Release(&result);
    EXPECT_EQ(array.pArray->Count(), 1);
    Unload();
    Value_Release(&array);
}

TEST_F(CallTest, ScriptExecuteAndBuiltinsAreCalledByNumber)
{
    ASSERT_TRUE(Load(ScriptGame({
        {"main", "push.i 4\nconv.i.v\npush.i 1\nconv.i.v\ncall.i script_execute 2\n"
                 "call.i show_debug_message 1\npopz.v\nexit.i\n"},
        {"half", "push.v argument.0\npush.d 2\ndiv.d.v\nret.v"},
    })));
    Run(0);
    EXPECT_EQ(output_.text, "2\n");
}

TEST_F(CallTest, OldFormatCodeIsConvertedAtLoad)
{
    // Byte-code version 14: the writer emits the old numbering, the loader
    // converts it back.
    ASSERT_TRUE(Load(ScriptGame({{"s", "push.i 2\npush.i 3\nset.i.i lt\nbf no\npush.s \"yes\"\nret.s\nno:\nexit.i"}},
                                14)))
        << Wad_LoadError();
    RValue result = Run(0);
    EXPECT_STREQ(Value_GetCString(&result), "yes");
    Value_Release(&result);
}

}  // namespace
