// The built-ins that answer a bool, called by name from byte code in the
// real runner: each answer must be true to the interpreter's truth test and
// 1 to real() when it means true, false and 0 when it means false, and stay
// of the bool kind. A bool whose payload was written as an integer reads as
// 5e-324: false to every test, although it was meant as true.

#include <gmock/gmock.h>

#include <sstream>

#include "tests/common/AsmCalls.h"
#include "vm/VmTestSupport.h"

// A named namespace: the unity build joins this file with others whose
// helpers have the same short names.
namespace bool_result_runner {

using ::testing::HasSubstr;

using asm_calls::Call;
using asm_calls::kPrint;
using asm_calls::Num;
using asm_calls::Str;

// Prints `label`, then for the value the code leaves: is_bool, the
// interpreter's truth (T or F) and real().
std::string PrintAnswer(const std::string& label, const std::string& call, int serial)
{
    const std::string no = "no" + std::to_string(serial), done = "done" + std::to_string(serial);
    return Str(label) + kPrint + call + "pop.v.v global.answer\n" +
           "push.v global.answer\ncall.i is_bool 1\n" + kPrint +
           "push.v global.answer\nconv.v.b\nbf " + no + "\npush.s \"T\"\nb " + done + "\n" + no +
           ":\npush.s \"F\"\n" + done + ":\nconv.s.v\n" + kPrint +
           "push.v global.answer\ncall.i real 1\n" + kPrint;
}

// One room: o_box, an 8 x 8 box at (16, 8), instance 100001, whose creation
// code sets its n; the room's creation code runs `roomCode` after them.
datafile::DataFileDesc BoxRoom(const std::string& roomCode, bool collisionTree = false)
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    desc.header.lastInstanceId = 100001;
    desc.options.collisionTree = collisionTree ? 1 : 0;
    datafile::SpriteDesc box;
    box.name = "spr_box";
    box.width = 8;
    box.height = 8;
    desc.sprites = {box};
    datafile::ObjectDesc object;
    object.name = "o_box";
    object.sprite = 0;
    desc.objects = {object};
    desc.code = {datafile::CodeDesc{.name = "kwl_RoomCC_r0_0"}, datafile::CodeDesc{.name = "kwl_Room_r0_Create"}};
    const std::vector<datafile::AsmSource> sources = {
        {0, "push.i 1\nconv.i.v\npop.v.v self.n\n", "kwl_RoomCC_r0_0"},
        {1, roomCode, "kwl_Room_r0_Create"},
    };
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 64;
    room.height = 48;
    room.creationCode = 1;
    room.instances = {{.x = 16, .y = 8, .object = 0, .id = 100001, .creationCode = 0}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_box" ? 0 : -1; });
    return desc;
}

struct BoolBuiltinCase {
    const char* name;
    std::string trueCall;   // empty: no state of this game answers true
    std::string falseCall;
};

TEST(BoolResultRunner, EveryBuiltinAnsweringABoolIsTrueAndOneOrFalseAndZero)
{
    const std::string array2 = Call("array_create", {Num(2), Num(7)});
    const std::string setScore = Num(5) + "pop.v.v global.score\n";
    const BoolBuiltinCase cases[] = {
        {"bool", Call("bool", {Num(0.6)}), Call("bool", {Num(0.5)})},
        {"array_equals", Call("array_equals", {array2, array2}),
         Call("array_equals", {array2, Call("array_create", {Num(3), Num(7)})})},
        {"buffer_exists", Call("buffer_exists", {Call("buffer_create", {Num(8), Num(1), Num(1)})}),
         Call("buffer_exists", {Num(99)})},
        {"variable_global_exists", Call("variable_global_exists", {Str("score")}),
         Call("variable_global_exists", {Str("never_set")})},
        {"variable_instance_exists", Call("variable_instance_exists", {Num(100001), Str("n")}),
         Call("variable_instance_exists", {Num(100001), Str("never_set")})},
        {"position_meeting", Call("position_meeting", {Num(19), Num(11), Num(0)}),
         Call("position_meeting", {Num(40), Num(40), Num(0)})},
        // Only vector sprites have shapes, and the runner reads none yet.
        {"collision_shape", "",
         Call("collision_shape", {Num(0), Num(0), Num(0), Num(0), Num(0), Num(1), Num(1), Num(2), Num(2)})},
    };
    std::string code = setScore;
    int serial = 0;
    for (const BoolBuiltinCase& c : cases) {
        if (!c.trueCall.empty())
            code += PrintAnswer(std::string(c.name) + " true", c.trueCall, serial++);
        code += PrintAnswer(std::string(c.name) + " false", c.falseCall, serial++);
    }
    const auto result = vm_test::RunRunner(BoxRoom(code), "bool_results");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const BoolBuiltinCase& c : cases) {
        if (!c.trueCall.empty()) {
            EXPECT_THAT(result.output, HasSubstr(std::string(c.name) + " true\n1\nT\n1\n")) << c.name;
        }
        EXPECT_THAT(result.output, HasSubstr(std::string(c.name) + " false\n1\nF\n0\n")) << c.name;
    }
}

// if (position_meeting(x, y, what)) ... for a point on the box and one
// beside it, asked of the box's object and of all instances, with and
// without the collision tree (the two ways the query is answered).
TEST(BoolResultRunner, PositionMeetingTellsScriptCodeWhereTheBoxIs)
{
    std::string code;
    int serial = 0;
    for (const char* what : {"0", "-3"}) {
        for (const auto& [x, y] : {std::pair{16, 8}, std::pair{23, 15}, std::pair{24, 8}, std::pair{16, 16}}) {
            const std::string no = "apart" + std::to_string(serial), done = "next" + std::to_string(serial);
            ++serial;
            const std::string label = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
            code += Call("position_meeting", {Num(x), Num(y), Num(std::stod(what))}) + "conv.v.b\nbf " + no +
                    "\n" + Str(label + " meets") + "b " + done + "\n" + no + ":\n" + Str(label + " misses") +
                    done + ":\n" + kPrint;
        }
    }
    for (bool tree : {false, true}) {
        const auto result = vm_test::RunRunner(BoxRoom(code, tree), "position_meeting");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        for (const char* what : {"0", "-3"}) {
            const std::string w(what);
            EXPECT_THAT(result.output, HasSubstr(w + " at 16,8 meets\n" + w + " at 23,15 meets\n" + w +
                                                 " at 24,8 misses\n" + w + " at 16,16 misses\n"))
                << "tree " << tree << "\n"
                << result.output;
        }
    }
}

}  // namespace bool_result_runner
