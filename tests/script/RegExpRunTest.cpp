// String and RegExp through the real runner: a game with script objects
// (info-flag bit 15) written in the writer's assembly builds a RegExp and
// a String with new, calls replace and split as methods, and prints.
#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace asm_calls;

constexpr uint32_t kScriptObjectsFlag = 0x8000;

datafile::DataFileDesc TextGame(const std::string& roomCode)
{
    AsmGame game;
    game.desc.header.infoFlags |= kScriptObjectsFlag;
    game.AddRoom(roomCode);
    return game.Assemble();
}

// new <constructor>(args...) left on the stack.
std::string New(const std::string& constructor, const std::vector<std::string>& args)
{
    // The constructors are properties of the global object.
    std::vector<std::string> operands{"call.i @@GlobalScope@@ 0\npush.v stacktop." + constructor + "\n"};
    operands.insert(operands.end(), args.begin(), args.end());
    return Call("@@new@@", operands);
}

// object.method(args...) left on the stack; `object` names a global.
std::string Method(const std::string& object, const std::string& method, const std::vector<std::string>& args)
{
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        code += *it;
    return code + "push.v global." + object + "\npush.v global." + object + "\npush.v stacktop." + method +
           "\ncall.v " + std::to_string(args.size()) + "\n";
}

TEST(RegExpRunTest, AGlobalReplaceAndASplitRunInTheRunner)
{
    const std::string code = New("RegExp", {Str("b+"), Str("g")}) + "pop.v.v global.re\n" +
                             New("String", {Str("abbcbbbd")}) + "pop.v.v global.s\n" +
                             Print(Method("s", "replace", {"push.v global.re\n", Str("<$&>")})) +
                             Print(Method("s", "charCodeAt", {Num(99)})) +
                             Method("s", "split", {"push.v global.re\n"}) + "pop.v.v global.parts\n" +
                             Print("push.v global.parts\npush.v stacktop.length\n") +
                             Print(Method("parts", "join", {Str("|")})) + Print(Str("end"));
    const auto result = vm_test::RunRunner(TextGame(code), "regexp_replace");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("a<bb>c<bbb>d\n0\n3\na|c|d\nend\n"));
}

TEST(RegExpRunTest, ABadPatternIsASyntaxErrorTheScriptCatches)
{
    const std::string code = "push.i -1\nconv.i.v\npush.i @handler\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" +
                             New("RegExp", {Str("(a")}) + "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb done\n" +
                             "handler:\n" + kPrint + "call.i @@finish_catch@@ 0\npopz.v\ndone:\n" + Print(Str("end"));
    const auto result = vm_test::RunRunner(TextGame(code), "regexp_syntax");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("SyntaxError: missing )\nend\n"));
}

TEST(RegExpRunTest, AMatchTheLimitCutsShortIsARangeErrorNotNoMatch)
{
    // (a+)+$ on 34 "a" and "!" backtracks past the match limit: the script
    // catches a RangeError that says so, and no false answer is printed.
    const std::string text = std::string(34, 'a') + "!";
    const std::string code = "push.i -1\nconv.i.v\npush.i @handler\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" +
                             New("RegExp", {Str("(a+)+$")}) + "pop.v.v global.re\n" +
                             Print(Method("re", "test", {Str(text)})) + "call.i @@try_unhook@@ 0\npopz.v\nb done\n" +
                             "handler:\n" + kPrint + "call.i @@finish_catch@@ 0\npopz.v\ndone:\n" + Print(Str("end"));
    const auto result = vm_test::RunRunner(TextGame(code), "regexp_limit");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("\nRangeError: RegExp match abandoned: the pattern backtracks past the match "
                                         "limit on this text\nend\n"));
    EXPECT_THAT(result.output, Not(HasSubstr("unkown")));
}

}  // namespace
