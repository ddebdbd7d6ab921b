// The real runner on games whose code is byte code made by the writer's
// assembler: output through show_debug_message, the exit codes of a
// byte-code error (also inside calls), of a damaged code chunk and of
// endless recursion, and with-statements over the instances of a room.
#include <gmock/gmock.h>

#include "tests/common/AsmGame.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A one-room game: the room's creation code, scripts, and `count`
// instances of o_a whose creation code sets their n to 1, 2, ...
datafile::DataFileDesc RoomGame(const std::string& roomCode, int count = 0,
                                const std::vector<std::pair<std::string, std::string>>& scripts = {})
{
    AsmGame game;
    for (const auto& [name, text] : scripts) {
        const uint32_t index = game.AddCode("kwl_Script_" + name, text);
        game.desc.scripts.push_back(datafile::ScriptDesc{name, index});
    }
    datafile::ObjectDesc a;
    a.name = "o_a";
    game.desc.objects.push_back(a);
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

constexpr const char* kPrint = "call.i show_debug_message 1\npopz.v\n";

TEST(RunnerTest, AWriterMadeGamePrintsThroughShowDebugMessage)
{
    const std::string code = std::string("push.s \"hello\"\nconv.s.v\n") + kPrint +
                             "push.i 6\npush.i 7\nmul.i.i\nconv.i.v\n" + kPrint +
                             "push.i 3\nconv.i.v\ncall.i twice 1\n" + kPrint;
    const auto result = vm_test::RunRunner(
        RoomGame(code, 0, {{"twice", "push.v argument.0\npush.v argument.0\nadd.v.v\nret.v\n"}}), "print");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("hello\n42\n6\n"));
}

TEST(RunnerTest, GlobalVariablesKeepWhatByteCodeWrites)
{
    // Written by the room's creation code, read back by a script.
    const std::string code = std::string("push.i 5\nconv.i.v\npop.v.v global.score\n") +
                             "call.i show_score 0\npopz.v\n";
    const auto result = vm_test::RunRunner(
        RoomGame(code, 0, {{"show_score", std::string("push.v global.score\n") + kPrint + "push.i 0\nconv.i.v\nret.v\n"}}),
        "globals");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("5\n"));
}

TEST(RunnerTest, AByteCodeErrorEndsWithItsMessageAndExitCode255)
{
    const auto result = vm_test::RunRunner(RoomGame("push.i 1\npush.i 0\ndiv.i.i\npopz.i\n"), "error");
    EXPECT_EQ(result.exitCode, 255) << result.output;
    EXPECT_THAT(result.output, HasSubstr("DoDiv :: Divide by zero"));
}

// The run loop enters a script it called before without its handler and
// keeps the callee's state to itself: an error inside such a call, or in
// its caller once it has returned, must still name the function that runs
// and see that function's own arguments.
TEST(RunnerTest, AnErrorAfterTheLoopsOwnCallsNamesTheFunctionThatRuns)
{
    // inner(a, b) divides by zero when a is set; outer(x) calls it twice
    // (the second call is the loop's own), then does what `tail` says.
    const char* const inner = "push.v argument.0\nconv.v.i\nbf fine\npush.i 1\npush.i 0\ndiv.i.i\npopz.i\n"
                              "fine:\npush.i 0\nconv.i.v\nret.v\n";
    struct Case {
        const char* secondCall;  // inner's first argument on its second call
        const char* tail;
        const char* message;
        const char* where;
    };
    const Case cases[] = {
        {"push.i 1", "", "DoDiv :: Divide by zero", "at kwl_Script_inner"},
        {"push.i 0", "push.v argument.1\npopz.v\n", "argument 1 is beyond the 1 arguments of kwl_Script_outer",
         "at kwl_Script_outer"},
    };
    for (const Case& c : cases) {
        const std::string outer = std::string("push.i 7\nconv.i.v\npush.i 0\nconv.i.v\ncall.i inner 2\npopz.v\n") +
                                  "push.i 7\nconv.i.v\n" + c.secondCall + "\nconv.i.v\ncall.i inner 2\npopz.v\n" +
                                  c.tail + "push.i 0\nconv.i.v\nret.v\n";
        const auto result = vm_test::RunRunner(
            RoomGame("push.i 3\nconv.i.v\ncall.i outer 1\npopz.v\n", 0, {{"outer", outer}, {"inner", inner}}),
            "nested-error");
        EXPECT_EQ(result.exitCode, 255) << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.message)) << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.where)) << result.output;
    }
}

TEST(RunnerTest, DamagedByteCodeEndsTheLoad)
{
    struct Damage {
        const char* code;
        const char* text;
    };
    const Damage cases[] = {
        {"b 2\npush.i 1\npopz.i\n", "a branch lands inside an instruction"},
        {"popz.v\n", "takes a value the stack does not hold"},
        {"push.i 1\nbt skip\npush.i 2\nskip:\npopz.i\n", "paths arrive with different stacks"},
    };
    for (const Damage& d : cases) {
        const auto result = vm_test::RunRunner(RoomGame(d.code), "damaged");
        EXPECT_EQ(result.exitCode, 1) << d.code << result.output;
        EXPECT_THAT(result.output, HasSubstr("The game file is damaged: chunk CODE")) << d.code;
        EXPECT_THAT(result.output, HasSubstr(d.text)) << d.code;
    }
}

TEST(RunnerTest, EndlessRecursionIsReportedAsAStackOverflow)
{
    const auto result = vm_test::RunRunner(
        RoomGame("call.i forever 0\npopz.v\n", 0, {{"forever", "call.i forever 0\nret.v\n"}}), "overflow");
    EXPECT_EQ(result.exitCode, 1) << result.output.substr(0, 2000);
    EXPECT_THAT(result.output, HasSubstr("Stack overflow detected - forever"));
}

TEST(RunnerTest, WithVisitsTheInstancesInItsOrder)
{
    const std::string code = std::string("push.i 0\npushenv end\nbody:\npush.v self.n\n") + kPrint +
                             "end:\npopenv body\npush.s \"done\"\nconv.s.v\n" + kPrint;
    const std::pair<int, const char*> cases[] = {{0, "done"}, {1, "1\ndone"}, {2, "1\n2\ndone"},
                                                 {3, "3\n2\n1\ndone"}};
    for (const auto& [count, expected] : cases) {
        const auto result = vm_test::RunRunner(RoomGame(code, count), "with");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string(expected) + "\n")) << count << " instances";
    }
}

TEST(RunnerTest, ScriptExecuteCallsTheScriptNamedByItsFirstArgument)
{
    const std::string code = std::string("push.i 5\nconv.i.v\npush.i 1\nconv.i.v\ncall.i script_execute 2\n") +
                             kPrint;
    const auto result = vm_test::RunRunner(
        RoomGame(code, 0, {{"unused", "exit.i\n"}, {"square", "push.v argument.0\npush.v argument.0\nmul.v.v\nret.v\n"}}),
        "execute");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("25\n"));
}

}  // namespace
