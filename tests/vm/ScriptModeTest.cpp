// Games that ask for script objects (info-flag bit 15), written in the
// writer's assembly and run in the real runner: typeof, function values
// called as methods, try/catch of thrown values (also out of a with body),
// the report of an exception nobody catches, and comparisons of objects.
#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "runner/script/ForInIteration.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace asm_calls;

constexpr uint32_t kScriptObjectsFlag = 0x8000;

// A one-room game with script objects: the room's creation code, scripts
// (script i is callable as a function value made from index i), and
// `count` instances of o_a whose n is 1, 2, ...
datafile::DataFileDesc ScriptGame(const std::string& roomCode,
                                  const std::vector<std::pair<std::string, std::string>>& scripts = {},
                                  int count = 0)
{
    AsmGame game;
    game.desc.header.infoFlags |= kScriptObjectsFlag;
    // The first two instance slots are the prototype and element-store
    // slots, named so that no script can spell them.
    game.desc.variables.push_back(datafile::VariableDesc{.name = "\x01prototype", .scope = -1, .id = 0});
    game.desc.variables.push_back(datafile::VariableDesc{.name = "\x01elements", .scope = -1, .id = 1});
    for (const auto& [name, text] : scripts) {
        const uint32_t index = game.AddCode("kwl_Script_" + name, text);
        game.desc.scripts.push_back(datafile::ScriptDesc{name, index});
    }
    if (count > 0) {
        datafile::ObjectDesc a;
        a.name = "o_a";
        game.desc.objects.push_back(a);
    }
    datafile::RoomDesc& room = game.AddRoom(roomCode);
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    for (int i = 0; i < count; ++i) {
        const int32_t id = 100001 + i;
        const int32_t code = int32_t(game.AddCode("kwl_RoomCC_r0_" + std::to_string(i),
                                                  "push.i " + std::to_string(i + 1) + "\nconv.i.v\npop.v.v self.n\n"));
        room.instances.push_back({.x = 4 * i, .y = 4, .object = 0, .id = id, .creationCode = code});
        layer.instances.push_back(uint32_t(id));
    }
    room.layers = {layer};
    game.desc.header.lastInstanceId = 100100;
    return game.Assemble();
}

// Code that leaves a new object literal {name: value, ...} on the stack.
std::string ObjectLiteral(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::vector<std::string> args;
    for (const auto& [name, value] : members) {
        args.push_back(Str(name));
        args.push_back(value);
    }
    return Call("@@NewObject@@", args);
}

// Enters a try block whose catch code is at `handler` (no finally).
std::string TryHook(const std::string& handler)
{
    return "push.i -1\nconv.i.v\npush.i @" + handler + "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
}

const char* const kEndCatch = "call.i @@finish_catch@@ 0\npopz.v\n";

// Every script runs once when a game with script objects starts, with the
// global object as this: a function body behind this guard runs only when
// called with another this.
std::string FunctionBody(const std::string& body)
{
    return "call.i @@This@@ 0\ncall.i @@GlobalScope@@ 0\nset.v.v 14\nbt skip\n" + body +
           "skip:\npush.i 0\nconv.i.v\nret.v\n";
}

TEST(ScriptModeTest, TypeOfStringNumberAndObjectLiteral)
{
    const std::string code = Print(Call("@@typeof@@", {Str("text")})) + Print(Call("@@typeof@@", {Num(1.5)})) +
                             Print(Call("@@typeof@@", {ObjectLiteral({{"k", Num(1)}})})) +
                             Print(Call("@@typeof@@", {Call("@@script_ref@@", {Num(100000)})}));
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"f", "exit.i\n"}}), "typeof");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("string\nnumber\nobject\nfunction\n"));
}

TEST(ScriptModeTest, AFunctionValueIsCalledAsAMethodOfItsObject)
{
    // o = {k: 20, f: <script add_k>}; o.f(22) runs with this = o.
    const std::string addK = FunctionBody("call.i @@This@@ 0\npush.v stacktop.k\npush.v argument.0\nadd.v.v\nret.v\n");
    const std::string code = ObjectLiteral({{"k", Num(20)}, {"f", Call("@@script_ref@@", {Num(100000)})}}) +
                             "pop.v.v global.o\n" + Num(22) + "push.v global.o\npush.v global.o\npush.v stacktop.f\n" +
                             "call.v 1\n" + kPrint;
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"add_k", addK}}), "method");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("42\n"));
}

TEST(ScriptModeTest, AFunctionMadeInsideAnotherReadsTheEnclosingArguments)
{
    // outer(9) makes inner from its own frame and calls it; inner reads
    // argument 0 of the function one level out.
    const std::string outer = FunctionBody("call.i @@This@@ 0\n" + Call("@@script_ref@@", {Num(100001)}) +
                                           "call.v 0\nret.v\n");
    const std::string inner = FunctionBody("push.v argument.256\nret.v\n");
    const std::string code = ObjectLiteral({{"k", Num(1)}}) + "pop.v.v global.o\n" + Num(9) +
                             "push.v global.o\n" + Call("@@script_ref@@", {Num(100000)}) + "call.v 1\n" + kPrint;
    datafile::DataFileDesc desc = ScriptGame(code, {{"outer", outer}, {"inner", inner}});
    // outer's code uses its arguments object: its calls build one.
    desc.code[0].argumentWord |= 1u << 13;
    const auto result = vm_test::RunRunner(desc, "enclosing");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("9\n"));
}

TEST(ScriptModeTest, ACatchBlockReceivesTheThrownValue)
{
    struct Case {
        const char* what;
        std::string thrower;  // code that throws
        const char* printed;
    };
    const Case cases[] = {
        {"a thrown string", Call("@@throw@@", {Str("thrown text")}) + "popz.v\n", "thrown text\n"},
        {"a runtime TypeError", Call("@@new@@", {Num(3)}) + "popz.v\n",
         "TypeError: Trying to construct something which isn't an object\n"},
        {"a throw in a called script", Num(5) + "push.v global.o\npush.v global.o\ncall.v 1\npopz.v\n", "inner\n"},
    };
    for (const Case& c : cases) {
        const std::string code = Call("@@script_ref@@", {Num(100000)}) + "pop.v.v global.o\n" + TryHook("handler") +
                                 c.thrower + "call.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\n" + kPrint +
                                 kEndCatch + "done:\n" + Print(Str("after"));
        const std::string inner = FunctionBody(Call("@@throw@@", {Str("inner")}) + "popz.v\n");
        const auto result = vm_test::RunRunner(ScriptGame(code, {{"inner", inner}}), "catch");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.printed) + "after\n")) << c.what;
    }
}

TEST(ScriptModeTest, AThrowOutOfAWithBodyRestoresSelf)
{
    // self.n is 7 on the room's own self and 1 on the instance the with
    // visits; the catch outside the with sees 7 again.
    const std::string code = "push.i 7\nconv.i.v\npop.v.v self.n\n" + TryHook("handler") +
                             "push.i 0\npushenv end\nbody:\npush.v self.n\n" + kPrint +
                             Call("@@throw@@", {Str("out of with")}) + "popz.v\nend:\npopenv body\n" +
                             "call.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\n" + kPrint + kEndCatch +
                             "push.v self.n\n" + kPrint + "done:\n";
    const auto result = vm_test::RunRunner(ScriptGame(code, {}, 1), "with_throw");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("1\nout of with\n7\n"));
}

TEST(ScriptModeTest, AnExceptionNobodyCatchesEndsTheRunWithItsReport)
{
    const std::string code = Call("@@throw@@", {Str("nobody")}) + "popz.v\n" + Print(Str("not reached"));
    const auto result = vm_test::RunRunner(ScriptGame(code), "uncaught");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Unable to find a handler for exception nobody\nNO CALLSTACK"));
    EXPECT_THAT(result.output, Not(HasSubstr("not reached")));
}

TEST(ScriptModeTest, ObjectsCompareByIdentity)
{
    struct Case {
        const char* kind;
        const char* right;  // the second operand: the same object or another
        const char* printed;
    };
    const Case cases[] = {
        {"14", "global.a", "1"}, {"14", "global.b", "0"}, {"12", "global.a", "1"},
        {"13", "global.b", "1"}, {"15", "global.a", "0"},
    };
    for (const Case& c : cases) {
        const std::string code = ObjectLiteral({{"k", Num(1)}}) + "pop.v.v global.a\n" +
                                 ObjectLiteral({{"k", Num(1)}}) + "pop.v.v global.b\n" + "push.v global.a\npush.v " +
                                 c.right + "\nset.v.v " + c.kind + "\nbf no\n" + Print(Str("1")) + "b done\nno:\n" +
                                 Print(Str("0")) + "done:\n" + Print(Str("end"));
        const auto result = vm_test::RunRunner(ScriptGame(code), "compare");
        EXPECT_EQ(result.exitCode, 0) << c.kind << " " << c.right << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.printed) + "\nend\n")) << c.kind << " " << c.right;
    }
    // "in" looks along the object's properties.
    const std::string in = ObjectLiteral({{"k", Num(1)}}) + "pop.v.v global.a\n" + Str("k") +
                           "push.v global.a\nset.v.v 11\nbf no\n" + Print(Str("has k")) + "no:\n";
    const auto result = vm_test::RunRunner(ScriptGame(in), "in");
    EXPECT_THAT(result.output, HasSubstr("has k\n")) << result.output;
}

TEST(ScriptModeTest, DeleteAndStoreThroughAnObjectValue)
{
    // o = {k: 1}; o.n = 5; print(o.n); print(delete o.k); print("k" in o)
    const std::string code = ObjectLiteral({{"k", Num(1)}}) + "pop.v.v global.o\n" + Num(5) +
                             "push.v global.o\npop.v.v stacktop.n\npush.v global.o\npush.v stacktop.n\n" + kPrint +
                             "push.v global.o\npop.v.~ stacktop.k\n" + kPrint + Str("k") +
                             "push.v global.o\nset.v.v 11\nbt has\n" + Print(Str("gone")) + "has:\n";
    const auto result = vm_test::RunRunner(ScriptGame(code), "delete");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("5\n1\ngone\n"));
}

using ScriptModeRun = vm_test::VmTest;

TEST_F(ScriptModeRun, AThrowOutOfAForInLoopEndsItsIteration)
{
    const std::string loop = TryHook("handler") + ObjectLiteral({{"x", Num(1)}, {"y", Num(2)}}) +
                             "call.i @@ForInIterator@@ 1\ndup.v 0\ncall.i @@ForInIteratorGetNext@@ 1\npopz.v\n" +
                             Call("@@throw@@", {Str("stop")}) + "popz.v\ncall.i @@ForInIteratorDelete@@ 1\npopz.v\n" +
                             "call.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\npopz.v\n" + kEndCatch +
                             "done:\npush.i 5\nconv.i.v\nret.v\n";
    ASSERT_TRUE(Load(ScriptGame("", {{"loop", loop}}))) << Wad_LoadError();
    const int before = ForIn_LiveCount();
    RValue result = Run(0);
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, 5.0) << "the catch block ran and the script went on";
    EXPECT_EQ(ForIn_LiveCount(), before);
}

}  // namespace
