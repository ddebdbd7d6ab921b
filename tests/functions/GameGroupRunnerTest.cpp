// The game group's built-ins in the real runner on writer-made games whose
// code is byte code: instances made and counted by name, and game_end's
// exit code as the program's exit status, with the game's end code run
// once and a nested game_end only changing the code.

#include <gmock/gmock.h>

#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;

constexpr const char* kPrint = "call.i show_debug_message 1\npopz.v\n";

std::string PushInt(int value) { return "push.i " + std::to_string(value) + "\nconv.i.v\n"; }

// instance_create_depth(x, y, 0, o_a): the arguments go on the stack last
// first.
std::string CreateAt(int x, int y)
{
    return PushInt(0) + PushInt(0) + PushInt(y) + PushInt(x) + "call.i instance_create_depth 4\npopz.v\n";
}

// One room whose creation code is `roomCode`; o_a's create event prints
// "created"; `endCode` (when given) is the game's end code.
datafile::DataFileDesc Game(const std::string& roomCode, const std::string& endCode = "")
{
    AsmGame game;
    datafile::ObjectDesc a;
    a.name = "o_a";
    a.events = {{0, 0, game.AddCode("kwl_Object_o_a_Create_0", std::string("push.s \"created\"\nconv.s.v\n") + kPrint)}};
    game.desc.objects.push_back(a);
    game.AddRoom(roomCode).layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
    if (!endCode.empty())
        game.desc.gameEndScripts = {game.AddCode("kwl_Script_on_end", endCode)};
    game.desc.header.lastInstanceId = 100000;
    return game.Assemble();
}

TEST(GameGroupRunner, InstancesAreMadeAndCountedAndGameEndsWithItsCode)
{
    const std::string code = CreateAt(10, 10) + CreateAt(20, 10) + PushInt(0) + "call.i instance_number 1\n" +
                             kPrint + PushInt(3) + "call.i game_end 1\npopz.v\n";
    const auto result = vm_test::RunRunner(Game(code), "game_end");
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_THAT(result.output, HasSubstr("created\ncreated\n2\n"));
}

TEST(GameGroupRunner, TheEndCodeRunsOnceAndANestedGameEndOnlySetsTheCode)
{
    // The end code prints and asks for exit code 7 while the end runs.
    const std::string endCode = std::string("push.s \"end code\"\nconv.s.v\n") + kPrint + PushInt(7) +
                                "call.i game_end 1\npopz.v\n";
    const std::string roomCode = PushInt(3) + "call.i game_end 1\npopz.v\ncall.i game_end 0\npopz.v\n";
    const auto result = vm_test::RunRunner(Game(roomCode, endCode), "game_end_nested");
    EXPECT_EQ(result.exitCode, 7) << result.output;
    const size_t first = result.output.find("end code");
    ASSERT_NE(first, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("end code", first + 1), std::string::npos) << result.output;
}

}  // namespace
