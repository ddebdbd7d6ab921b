// Arrays in games that ask for script objects (info-flag bit 15), written
// in the writer's assembly and run in the real runner: literals, push and
// pop, sort with and without a comparefn (one that throws, too), join, and
// the RangeError of a length beyond the cap caught by a try block.
#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace asm_calls;

constexpr uint32_t kArrayScriptObjects = 0x8000;

// A one-room game with script objects whose room creation code is `code`;
// script i is the function value made from index 100000 + i.
datafile::DataFileDesc ArrayGame(const std::string& code,
                                 const std::vector<std::pair<std::string, std::string>>& scripts = {})
{
    AsmGame game;
    game.desc.header.infoFlags |= kArrayScriptObjects;
    for (const auto& [name, text] : scripts) {
        const uint32_t index = game.AddCode("kwl_Script_" + name, text);
        game.desc.scripts.push_back(datafile::ScriptDesc{name, index});
    }
    game.AddRoom(code);
    return game.Assemble();
}

// global.<array>.<method>(args...), leaving the result on the stack.
std::string ArrayMethodCall(const std::string& array, const std::string& method, const std::vector<std::string>& args)
{
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        code += *it;
    return code + "push.v global." + array + "\npush.v global." + array + "\npush.v stacktop." + method +
           "\ncall.v " + std::to_string(args.size()) + "\n";
}

// A script body that runs only when called with a this other than the
// global object (every script also runs once at start with that this).
std::string CallbackBody(const std::string& body)
{
    return "call.i @@This@@ 0\ncall.i @@GlobalScope@@ 0\nset.v.v 14\nbt skip\n" + body +
           "skip:\npush.i 0\nconv.i.v\nret.v\n";
}

std::string ArrayTryHook(const std::string& handler)
{
    return "push.i -1\nconv.i.v\npush.i @" + handler + "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
}

const char* const kArrayEndCatch = "call.i @@finish_catch@@ 0\npopz.v\n";

std::string CallbackRef(int index) { return Call("@@script_ref@@", {Num(100000 + index)}); }

TEST(ArrayRunTest, LiteralPushPopSortAndJoin)
{
    // a = [3, 1, 20]; print(a.push(10)); print(a.pop()); a.sort();
    // print(a.join("-")); a.sort(descending); print(a.join());
    // print(a.length)
    const std::string descending = CallbackBody("push.v argument.1\npush.v argument.0\nsub.v.v\nret.v\n");
    const std::string code =
        Call("@@NewArray@@", {Num(3), Num(1), Num(20)}) + "pop.v.v global.a\n" +
        Print(ArrayMethodCall("a", "push", {Num(10)})) + Print(ArrayMethodCall("a", "pop", {})) +
        ArrayMethodCall("a", "sort", {}) + "popz.v\n" + Print(ArrayMethodCall("a", "join", {Str("-")})) +
        ArrayMethodCall("a", "sort", {CallbackRef(0)}) + "popz.v\n" + Print(ArrayMethodCall("a", "join", {})) +
        "push.v global.a\npush.v stacktop.length\n" + kPrint;
    const auto result = vm_test::RunRunner(ArrayGame(code, {{"descending", descending}}), "array_basics");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("4\n10\n1-20-3\n20,3,1\n3\n"));
}

TEST(ArrayRunTest, ErrorsOfSortAndTheSizeCapAreCaught)
{
    struct Case {
        const char* what;
        std::string thrower;  // code that throws
        const char* printed;
    };
    const std::string throwing = CallbackBody(Call("@@throw@@", {Str("from the comparefn")}) + "popz.v\n");
    const Case cases[] = {
        {"a comparefn that throws", ArrayMethodCall("a", "sort", {CallbackRef(0)}) + "popz.v\n",
         "from the comparefn\n"},
        {"a comparefn that is no function", ArrayMethodCall("a", "sort", {Num(1)}) + "popz.v\n",
         "TypeError: Could not call comparison function from Array.prototype.sort\n"},
        // The constructor as every array's prototype names it.
        {"new Array(4294967295)",
         Call("@@new@@", {"push.v global.a\npush.v stacktop.constructor\n", Num(4294967295.0)}) + "popz.v\n",
         "RangeError: Array length exceeds the limit of 134217728 elements\n"},
        {"length = 4e9", Num(4e9) + "push.v global.a\npop.v.v stacktop.length\n",
         "RangeError: Array length exceeds the limit of 134217728 elements\n"},
    };
    for (const Case& c : cases) {
        const std::string code = Call("@@NewArray@@", {Num(2), Num(1)}) + "pop.v.v global.a\n" +
                                 ArrayTryHook("handler") + c.thrower + "call.i @@try_unhook@@ 0\npopz.v\n" +
                                 Print(Str("not thrown")) + "b done\nhandler:\n" + kPrint + kArrayEndCatch +
                                 "done:\n" + Print(ArrayMethodCall("a", "join", {}));
        const auto result = vm_test::RunRunner(ArrayGame(code, {{"throwing", throwing}}), "array_errors");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.printed) + "2,1\n")) << c.what << "\n" << result.output;
    }
}

TEST(ArrayRunTest, AComparefnsAnswerIsReadAsANumberTruncatedTowardZero)
{
    // [3, 1, 2].sort(f): the middle element becomes the pivot first, so a
    // comparefn whose every answer counts as equal leaves 1,3,2, and one
    // that always answers less leaves 2,3,1.
    struct Case {
        const char* what;
        std::string answer;  // code leaving f(a, b)'s answer
        const char* sorted;
    };
    const std::string a = "push.v argument.0\n";
    const std::string b = "push.v argument.1\n";
    const Case cases[] = {
        {"a text is converted", Str("-1"), "2,3,1"},
        {"a text that is no number is NaN: equal", Str("x"), "1,3,2"},
        {"null is 0", "call.i @@Null@@ 0\n", "1,3,2"},
        {"fractions of one count as equal", a + b + "sub.v.v\n" + Num(10) + "div.v.v\n", "1,3,2"},
        {"1.5 and -1.5 count by their sign", b + a + "sub.v.v\n" + Num(1.5) + "mul.v.v\n", "3,2,1"},
    };
    for (const Case& c : cases) {
        const std::string comparefn = CallbackBody(c.answer + "ret.v\n");
        const std::string code = Call("@@NewArray@@", {Num(3), Num(1), Num(2)}) + "pop.v.v global.a\n" +
                                 ArrayMethodCall("a", "sort", {CallbackRef(0)}) + "popz.v\n" +
                                 Print(ArrayMethodCall("a", "join", {}));
        const auto result = vm_test::RunRunner(ArrayGame(code, {{"comparefn", comparefn}}), "array_answers");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.sorted) + "\n")) << c.what << "\n" << result.output;
    }
}

TEST(ArrayRunTest, EveryCallOfAComparefnStartsWithItsLocalsUnset)
{
    // The first comparison of [3, 1, 2] is (3, 1): that call sets local.t;
    // the others print its type, which a call of their own has not set.
    const std::string comparefn = CallbackBody(
        "push.v argument.0\n" + Num(3) + "set.v.v 12\nbf read\n" + Num(5) + "pop.v.v local.t\nb answer\nread:\n" +
        Print(Call("@@typeof@@", {"push.v local.t\n"})) +
        "answer:\npush.v argument.0\npush.v argument.1\nsub.v.v\nret.v\n");
    const std::string code = Call("@@NewArray@@", {Num(3), Num(1), Num(2)}) + "pop.v.v global.a\n" +
                             ArrayMethodCall("a", "sort", {CallbackRef(0)}) + "popz.v\n" +
                             Print(ArrayMethodCall("a", "join", {}));
    const auto result = vm_test::RunRunner(ArrayGame(code, {{"comparefn", comparefn}}), "array_locals");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("undefined\n1,2,3\n")) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("number\n"))) << result.output;
}

}  // namespace
