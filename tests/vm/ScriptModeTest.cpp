// Games that ask for script objects (info-flag bit 15), written in the
// writer's assembly and run in the real runner: typeof, function values
// called as methods, try/catch of thrown values (also out of a with body),
// the report of an exception nobody catches, and comparisons of objects.
#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/ScriptPrototypes.h"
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

// A member of the global object (a standard constructor or function).
std::string Global(const std::string& name) { return "call.i @@GlobalScope@@ 0\npush.v stacktop." + name + "\n"; }

// Member `name` of the value that `objectCode` leaves.
std::string Member(const std::string& objectCode, const std::string& name)
{
    return objectCode + "push.v stacktop." + name + "\n";
}

// Calls the function value `functionCode` leaves with the this value
// `thisCode` leaves and the arguments, pushed last first.
std::string CallValue(const std::string& thisCode, const std::string& functionCode,
                      const std::vector<std::string>& args)
{
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        code += *it;
    return code + thisCode + functionCode + "call.v " + std::to_string(args.size()) + "\n";
}

// object.name(args...) for code that leaves the object without side effects.
std::string Method(const std::string& objectCode, const std::string& name, const std::vector<std::string>& args)
{
    return CallValue(objectCode, Member(objectCode, name), args);
}

// Element `index` of the object value `objectCode` leaves, read by key.
std::string Element(const std::string& objectCode, int index)
{
    return Num(index) + objectCode + "push.v stackkey.element\n";
}

// Runs `body` in a try block and prints what its catch receives.
std::string PrintCaught(const std::string& body)
{
    return TryHook("handler") + body + "call.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\n" + kPrint + kEndCatch +
           "done:\n";
}

// new <constructor>(args...) for a constructor on the global object.
std::string New(const std::string& constructor, const std::vector<std::string>& args)
{
    std::vector<std::string> operands{Global(constructor)};
    operands.insert(operands.end(), args.begin(), args.end());
    return Call("@@new@@", operands);
}

// Object.<name>(args...).
std::string ObjectFunction(const std::string& name, const std::vector<std::string>& args)
{
    return CallValue(Global("Object"), Member(Global("Object"), name), args);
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

TEST(ScriptModeTest, ACaughtErrorObjectCarriesItsMessage)
{
    // try { throw new Error("boom") } catch (e) { print(e.message); print(e) }
    const std::string code = TryHook("handler") + Call("@@throw@@", {Call("@@new@@", {Global("Error"), Str("boom")})}) +
                             "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\npop.v.v global.e\n" +
                             kEndCatch + Print(Member("push.v global.e\n", "message")) + Print("push.v global.e\n") +
                             Print(Call("@@typeof@@", {Method("push.v global.e\n", "toString", {})})) + "done:\n";
    const auto result = vm_test::RunRunner(ScriptGame(code), "error_message");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("boom\nError: boom\nstring\n"));
}

TEST(ScriptModeTest, ObjectKeysAndHasOwnProperty)
{
    // o = {a: 1, b: 2}; k = Object.keys(o): two keys; Object.keys({c: 3})
    // holds "c". Which names o holds itself (toString comes from its
    // prototype); the answers of isPrototypeOf on a number and of
    // propertyIsEnumerable are numbers.
    const std::string o = "push.v global.o\n";
    const std::string k = "push.v global.k\n";
    const std::string code =
        ObjectLiteral({{"a", Num(1)}, {"b", Num(2)}}) + "pop.v.v global.o\n" +
        CallValue(Global("Object"), Member(Global("Object"), "keys"), {o}) + "pop.v.v global.k\n" +
        Print(Member(k, "length")) +
        Print(Element(CallValue(Global("Object"), Member(Global("Object"), "keys"), {ObjectLiteral({{"c", Num(3)}})}),
                      0)) +
        Print(Method(o, "hasOwnProperty", {Str("a")})) + Print(Method(o, "hasOwnProperty", {Str("toString")})) +
        Print(Call("@@typeof@@", {Method(o, "isPrototypeOf", {Num(5)})})) +
        Print(Call("@@typeof@@", {Method(o, "propertyIsEnumerable", {Str("a")})})) +
        Print(Method(o, "propertyIsEnumerable", {Str("a")}));
    const auto result = vm_test::RunRunner(ScriptGame(code), "keys");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("2\nc\n1\n0\nnumber\nnumber\n1\n"));
}

// a.join(",") of the array value `arrayCode` leaves, sorted first when asked.
std::string Joined(const std::string& arrayCode, bool sorted = false)
{
    return Method(sorted ? Method(arrayCode, "sort", {}) : arrayCode, "join", {Str(",")});
}

// a === b as a bool.
std::string Same(const std::string& a, const std::string& b) { return a + b + "set.v.v 14\nconv.b.v\n"; }

TEST(ScriptModeTest, AStringObjectListsItsIndexNames)
{
    // The indices are own properties, enumerable; "length" is not.
    const std::string code =
        Print(Joined(ObjectFunction("keys", {New("String", {Str("ab\xC3\xA9")})}))) +
        Print(Joined(ObjectFunction("getOwnPropertyNames", {New("String", {Str("ab")})}), true)) +
        Print(Joined(ObjectFunction("keys", {New("String", {Str("")})}))) + Print(Str("end"));
    const auto result = vm_test::RunRunner(ScriptGame(code), "string_keys");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("0,1,2\n0,1,length\n\nend\n"));
}

TEST(ScriptModeTest, ListingAnObjectsNamesLeavesWhatItOwnsInPlace)
{
    // Objects that own what a property points to (a String's UTF-16 text,
    // a RegExp's compiled pattern), listed, then used: the listing must not
    // free what they own.
    struct Case {
        const char* what;
        std::string made;
        const char* listing;
        std::vector<std::string> uses;
        const char* printed;
    };
    const std::string o = "push.v global.o\n";
    const Case cases[] = {
        {"String, keys", New("String", {Str("ab")}), "keys",
         {Method(o, "hasOwnProperty", {Str("0")}), Element(o, 1), Method(o, "charAt", {Num(0)})}, "1\nb\na\n"},
        {"String, names", New("String", {Str("ab")}), "getOwnPropertyNames",
         {Method(o, "hasOwnProperty", {Str("0")}), Element(o, 1)}, "1\nb\n"},
        {"RegExp, names", New("RegExp", {Str("b+")}), "getOwnPropertyNames",
         {Method(o, "test", {Str("abbc")}), Member(o, "source")}, "1\nb+\n"},
        {"RegExp, keys", New("RegExp", {Str("b+")}), "keys", {Method(o, "exec", {Str("abbc")})}, "bb\n"},
    };
    for (const Case& c : cases) {
        std::string code = c.made + "pop.v.v global.o\n" + ObjectFunction(c.listing, {o}) + "popz.v\n";
        for (const std::string& use : c.uses)
            code += Print(use);
        const auto result = vm_test::RunRunner(ScriptGame(code + Print(Str("end"))), "listing_owned");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.printed) + "end\n")) << c.what;
    }
}

TEST(ScriptModeTest, AFunctionsPrototypeIsReadAndWrittenByItsName)
{
    // Number.prototype is what new Number objects inherit from; a script
    // function's prototype points back at it and, replaced, is what new
    // objects inherit; String.prototype is read-only; getOwnPropertyNames
    // lists a function's prototype but not an array's link to its
    // constructor; a global named prototype is the global object's own.
    const std::string f = "push.v global.f\n";
    const std::string code =
        Print(Call("@@typeof@@", {Member(Global("Number"), "prototype")})) +
        Print(Same(ObjectFunction("getPrototypeOf", {New("Number", {Num(1)})}),
                   Member(Global("Number"), "prototype"))) +
        Call("@@script_ref@@", {Num(100000)}) + "pop.v.v global.f\n" +
        Print(Same(Member(Member(f, "prototype"), "constructor"), f)) +
        ObjectLiteral({{"k", Num(7)}}) + f + "pop.v.v stacktop.prototype\n" +
        Print(Member(Call("@@new@@", {f}), "k")) +
        Num(5) + Global("String") + "pop.v.v stacktop.prototype\n" +
        Print(Call("@@typeof@@", {Member(Global("String"), "prototype")})) +
        Print(Joined(ObjectFunction("getOwnPropertyNames", {f}), true)) +
        Print(Joined(ObjectFunction("getOwnPropertyNames", {Call("@@NewArray@@", {Num(4)})}), true)) +
        Num(3) + "pop.v.v global.prototype\n" + Print(Member("call.i @@GlobalScope@@ 0\n", "prototype")) +
        Print(Str("end"));
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"f", FunctionBody("")}}), "prototype");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("object\n1\n1\n7\nobject\nlength,prototype\n0,length\n3\nend\n"));
}

TEST(ScriptModeTest, CallApplyAndBindOfAScriptFunction)
{
    // f(a, b) = this.k + a + b, with o.k = 100: f.call(o, 20, 3),
    // f.apply(o, {length: 2, 0: 20, 1: 3}), and f.bind(o, 20) called with 3
    // (its bound argument goes first).
    const std::string f = FunctionBody("call.i @@This@@ 0\npush.v stacktop.k\npush.v argument.0\nadd.v.v\n"
                                       "push.v argument.1\nadd.v.v\nret.v\n");
    const std::string fn = "push.v global.f\n";
    const std::string o = "push.v global.o\n";
    const std::string code =
        Call("@@script_ref@@", {Num(100000)}) + "pop.v.v global.f\n" + ObjectLiteral({{"k", Num(100)}}) +
        "pop.v.v global.o\n" + Print(Method(fn, "call", {o, Num(20), Num(3)})) +
        Print(Method(fn, "apply", {o, ObjectLiteral({{"length", Num(2)}, {"0", Num(20)}, {"1", Num(3)}})})) +
        Method(fn, "bind", {o, Num(20)}) + "pop.v.v global.g\n" +
        Print(CallValue(Str("ignored this"), "push.v global.g\n", {Num(3)}));
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"f", f}}), "call_apply_bind");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("123\n123\n123\n"));
}

TEST(ScriptModeTest, GlobalFunctionsAndTheEngineScope)
{
    // parseFloat and parseInt through the global object; abs, a built-in of
    // the engine, through the scope chain's engine scope object.
    const std::string global = "call.i @@GlobalScope@@ 0\n";
    const std::string code =
        Print(CallValue(global, Global("parseFloat"), {Str("1e400")})) +
        Print(CallValue(global, Global("parseFloat"), {Str("3.5e2abc")})) +
        Print(CallValue(global, Global("parseInt"), {Str("  -0x1A")})) +
        Print(CallValue(global, "push.v chain.abs\n", {Num(-3)})) +
        Print(Call("@@typeof@@", {Member(Member(global, "global"), "kw")}));
    const auto result = vm_test::RunRunner(ScriptGame(code), "globals");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("NaN\n350\n-26\n3\nobject\n"));
}

TEST(ScriptModeTest, ReadingAVariableNeverSetThrowsAReferenceErrorWhereItIsUsed)
{
    struct Case {
        const char* what;
        std::string use;
        const char* printed;
    };
    const Case cases[] = {
        {"dropped", "push.v global.nothing\npopz.v\n", "ReferenceError: DoPopNull : Could not find variable\n"},
        {"converted", "push.v global.nothing\nconv.v.i mode 1\npopz.i\n",
         "ReferenceError: could not find lhs variable on conv\n"},
        {"stored", "push.v unset.none\npop.v.v global.copy\n",
         "ReferenceError: Attempting to set variable copy to an invalid value\n"},
    };
    for (const Case& c : cases) {
        const auto result = vm_test::RunRunner(ScriptGame(PrintCaught(c.use) + Print(Str("after"))), "unset_read");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(c.printed) + "after\n")) << c.what;
    }
}

TEST(ScriptModeTest, TheScopeChainAndEnclosingScopes)
{
    // chain: a store goes to the global object, a delete answers true and
    // the name is gone. enclosing: inner, made inside outer, reads and
    // writes outer's local x.
    const std::string outer = FunctionBody("push.i 7\nconv.i.v\npop.v.v local.x\ncall.i @@This@@ 0\n" +
                                           Call("@@script_ref@@", {Num(100001)}) + "call.v 0\npopz.v\n" +
                                           "push.v local.x\nret.v\n");
    const std::string inner = FunctionBody("push.v enclosing.x\n" + std::string(kPrint) +
                                           "push.i 8\nconv.i.v\npop.v.v enclosing.x\npush.i 0\nconv.i.v\nret.v\n");
    const std::string code =
        Num(5) + "pop.v.v chain.zz\n" + Print(Member("call.i @@GlobalScope@@ 0\n", "zz")) +
        "pop.v.~ chain.zz\n" + kPrint + Print(Call("@@typeof@@", {Member("call.i @@GlobalScope@@ 0\n", "zz")})) +
        Print(CallValue(ObjectLiteral({{"k", Num(1)}}), Call("@@script_ref@@", {Num(100000)}), {}));
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"outer", outer}, {"inner", inner}}), "scopes");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("5\n1\nundefined\n7\n8\n"));
}

TEST(ScriptModeTest, ResourceNamesAndTheReceiverOfNativeAccessors)
{
    // resource maps asset names to indexes, a later kind (scripts) over an
    // earlier (objects). An instance's y is an accessor property whose
    // getter reads the instance; an object that inherits it from the
    // instance is refused.
    const std::string resource = Member("call.i @@GlobalScope@@ 0\n", "resource");
    const std::string instance = "push.v global.instance\n";
    const std::string heir = CallValue(Global("Object"), Member(Global("Object"), "create"), {instance});
    const std::string code =
        Print(Member(resource, "first")) + Print(Member(resource, "o_a")) + Print(Member(resource, "r0")) +
        "push.i 0\npushenv end\nbody:\ncall.i @@This@@ 0\npop.v.v global.instance\nend:\npopenv body\n" +
        Print(Member(instance, "y")) + PrintCaught(Member(heir, "y") + "popz.v\n");
    const auto result =
        vm_test::RunRunner(ScriptGame(code, {{"first", "exit.i\n"}, {"o_a", "exit.i\n"}}, 1), "resource");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("0\n1\n0\n4\nTypeError: NoMessage\n"));
}

// A game with script objects whose room holds one instance of o_p at
// (4, 4); `create` is o_p's create event.
datafile::DataFileDesc InstanceGame(const std::string& create)
{
    AsmGame game;
    game.desc.header.infoFlags |= kScriptObjectsFlag;
    datafile::ObjectDesc p;
    p.name = "o_p";
    p.events.push_back(datafile::EventDesc{0, 0, game.AddCode("kwl_Object_o_p_Create_0", create)});
    game.desc.objects.push_back(p);
    datafile::RoomDesc& room = game.AddRoom("");
    room.instances.push_back({.x = 4, .y = 4, .object = 0, .id = 100001});
    room.layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    game.desc.header.lastInstanceId = 100100;
    return game.Assemble();
}

TEST(ScriptModeTest, AnInstancesBuiltInVariablesAreAccessorPropertiesOfIt)
{
    // In the create event: this.y = 7, this["speed"] = 3 and self.x = 9
    // run the engine's setters (speed moves the instance: hspeed 3); y and
    // x stay enumerable accessors with a getter and a setter.
    const std::string self = "call.i @@This@@ 0\n";
    const std::string d = "push.v global.d\n";
    auto described = [&](const char* name) {
        return ObjectFunction("getOwnPropertyDescriptor", {self, Str(name)}) + "pop.v.v global.d\n" +
               Print(Call("@@typeof@@", {Member(d, "get")})) + Print(Call("@@typeof@@", {Member(d, "set")})) +
               Print(Member(d, "enumerable")) + Print(Call("@@typeof@@", {Member(d, "value")}));
    };
    const std::string create = Num(7) + self + "pop.v.v stacktop.y\n" + Print(Member(self, "y")) +
                               Num(3) + Str("speed") + self + "pop.v.v stackkey.element\n" +
                               Print(Member(self, "hspeed")) + Num(9) + "pop.v.v self.x\n" +
                               Print("push.v builtin.x\n") + described("y") + described("x") + Print(Str("end"));
    const auto result = vm_test::RunRunner(InstanceGame(create), "instance_accessors");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("7\n3\n9\nfunction\nfunction\n1\nundefined\n"
                                         "function\nfunction\n1\nundefined\nend\n"));
}

TEST(ScriptModeTest, TheBuiltInGlobalsAreAccessorsOfTheGlobalScope)
{
    // score written through the global object, by each way byte code has,
    // sets the engine's score: the high score table takes it, and the
    // engine scope reads it back.
    const std::string g = "call.i @@GlobalScope@@ 0\n";
    const std::string kw = Member(g, "kw");
    const std::string highscore = "call.i highscore_add_current 0\npopz.v\n" + Print(Call("highscore_value", {Num(1)}));
    const char* const writes[] = {"global.score", "chain.score", "builtin.score"};
    for (const char* write : writes) {
        const std::string code = Num(5) + "pop.v.v " + write + "\n" + highscore + Print(Member(kw, "score")) + Num(6) +
                                 g + "pop.v.v stacktop.score\n" + Print("push.v global.score\n") +
                                 Print(Member(kw, "score")) + Print(Str("end"));
        const auto result = vm_test::RunRunner(ScriptGame(code), "global_accessors");
        EXPECT_EQ(result.exitCode, 0) << write << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("5\n5\n6\n6\nend\n")) << write;
    }
}

TEST(ScriptModeTest, FunctionValuesRecurseInsideTheFrame)
{
    // depth(n) = n == 0 ? 0 : depth(n - 1) + 1 through a function value,
    // 15,000 calls deep: calls inside the frame take no machine stack, so
    // the stack guard never sees them.
    const std::string depth = FunctionBody(
        "push.v argument.0\nconv.v.i\npush.i.e 0\nset.i.i eq\nbf deeper\npush.i 0\nconv.i.v\nret.v\n"
        "deeper:\npush.v argument.0\nconv.v.i\npush.i.e 1\nsub.i.i\nconv.i.v\ncall.i @@This@@ 0\n"
        "push.v global.depth\ncall.v 1\n" + Num(1) + "add.v.v mode 1\nret.v\n");
    const std::string code = Call("@@script_ref@@", {Num(100000)}) + "pop.v.v global.depth\n" +
                             Print(CallValue(ObjectLiteral({{"k", Num(1)}}), "push.v global.depth\n", {Num(15000)}));
    const auto result = vm_test::RunRunner(ScriptGame(code, {{"depth", depth}}), "deep_calls");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("15000\n"));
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

TEST_F(ScriptModeRun, WithoutTheHeaderBitThereAreNoStandardObjects)
{
    AsmGame game;
    game.AddRoom("");
    ASSERT_TRUE(Load(game.Assemble())) << Wad_LoadError();
    EXPECT_FALSE(JS_RuntimeReady());
    EXPECT_EQ(JS_Prototypes.function, nullptr);
    ASSERT_NE(Variable_GlobalObject, nullptr);
    EXPECT_FALSE(Variable_GlobalObject->HasVariable("Object"));
}

TEST_F(ScriptModeRun, TheSetUpLinksFunctionToObjectAndFillsTheGlobalObject)
{
    ASSERT_TRUE(Load(ScriptGame(""))) << Wad_LoadError();
    ASSERT_TRUE(JS_RuntimeReady());
    EXPECT_EQ(JS_Prototypes.function->m_prototype, JS_Prototypes.object);
    EXPECT_EQ(JS_Prototypes.object->m_prototype, nullptr);
    EXPECT_EQ(JS_Prototypes.typeError->m_prototype, JS_Prototypes.error);
    EXPECT_EQ(JS_Prototypes.error->m_prototype, JS_Prototypes.object);
    for (const char* name : {"Function", "Object", "Boolean", "Error", "TypeError", "URIError", "parseInt", "NaN",
                             "kw", "global", "resource"})
        EXPECT_TRUE(Variable_GlobalObject->HasVariable(name)) << name;
    EXPECT_EQ(Variable_GlobalObject->m_outerScope, JS_Prototypes.engineScope);
}

}  // namespace
