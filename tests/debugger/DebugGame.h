#pragma once
// The byte-code game the debugger tests attach to, and the runner started
// with its debug server.
//
// o_counter's step event adds 1 to its x, calls s_bump (which adds 1 to its
// y), and ends the game once element 0 of the list in global.l holds true,
// which the debugger writes when it is done. The room's creation code
// fills that list with 0 to 50 and makes a fixed 2,500-byte buffer whose
// byte 2,048 is 77 and byte 2,499 is 99. The placed instance 100001 sets
// its variable n to 5; a timeline and its moment are there to be listed,
// and the script s_locals names two locals. The debug file beside the game
// names the placed instance's creation code.
#include <string>
#include <vector>

#include "tests/common/AsmGame.h"
#include "tests/run/RunnerProcess.h"

namespace debug_game {

// Byte offsets of the step event's instructions.
constexpr uint32_t kStepAddX = 16;
constexpr uint32_t kStepCall = 28;
constexpr uint32_t kStepAfterCall = 36;

inline const char* StepCode()
{
    return "push.v builtin.x\n"                // 0
           "push.i 1\n"                     // 8
           "add.i.v\n"                      // 16
           "pop.v.v builtin.x\n"               // 20
           "call.i s_bump 0\n"              // 28
           "popz.v\n"                       // 36
           "push.i 0\n"                     // 40
           "conv.i.v\n"                     // 48
           "push.v global.l\n"              // 52
           "call.i ds_list_find_value 2\n"  // 60
           "conv.v.b\n"                     // 68
           "bf done\n"                      // 72
           "call.i game_end 0\n"            // 76
           "popz.v\n"                       // 84
           "done:\n";
}

inline std::string RoomCode()
{
    std::string code = "call.i ds_list_create 0\npop.v.v global.l\n";
    for (int i = 0; i <= 50; ++i)
        code += "push.i " + std::to_string(i) + "\nconv.i.v\npush.v global.l\ncall.i ds_list_add 2\npopz.v\n";
    code += "push.i 1\nconv.i.v\npush.i 0\nconv.i.v\npush.i 2500\nconv.i.v\ncall.i buffer_create 3\npop.v.v global.b\n";
    for (const auto& [offset, value] : {std::pair{2048, 77}, std::pair{2499, 99}})
        code += "push.i " + std::to_string(value) + "\nconv.i.v\npush.i 1\nconv.i.v\npush.i " + std::to_string(offset) +
                "\nconv.i.v\npush.v global.b\ncall.i buffer_poke 4\npopz.v\n";
    return code;
}

// `objectModel` 2 or more: the new data format; 1: the old one.
inline datafile::DataFileDesc Game(int32_t objectModel)
{
    AsmGame game;
    game.desc.header.objectModel = objectModel;
    const uint32_t bump = game.AddCode("kwl_Script_s_bump",
                                       "push.v builtin.y\npush.i 1\nadd.i.v\npop.v.v builtin.y\npush.i 0\nconv.i.v\nret.v\n");
    game.desc.scripts.push_back(datafile::ScriptDesc{"s_bump", bump});
    datafile::ObjectDesc counter;
    counter.name = "o_counter";
    counter.events = {{3, 0, game.AddCode("kwl_Object_o_counter_Step_0", StepCode())}};
    game.desc.objects = {counter};
    datafile::TimeLineDesc timeline;
    timeline.name = "t_one";
    timeline.moments = {{5, game.AddCode("Timeline_t_one_0", "push.i 1\nconv.i.v\npop.v.v self.n\n")}};
    game.desc.timelines = {timeline};
    const int32_t creation = int32_t(game.AddCode("kwl_RoomCC_r0_0", "push.i 5\nconv.i.v\npop.v.v self.n\n"));
    datafile::RoomDesc& room = game.AddRoom(RoomCode());
    room.instances = {{.x = 10, .y = 20, .object = 0, .id = 100001, .creationCode = creation}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    game.desc.header.lastInstanceId = 100001;
    const uint32_t locals = game.AddCode("kwl_Script_s_locals",
                                         "push.i 3\nconv.i.v\npop.v.v local.t\npush.i 4\nconv.i.v\npop.v.v local.u\n"
                                         "push.v local.t\nret.v\n");
    game.desc.scripts.push_back(datafile::ScriptDesc{"s_locals", locals});
    return game.Assemble();
}

// The debug file beside the game: an instance chunk naming the placed
// instance's creation code (one entry: the offset of the name, which
// follows it in the same chunk).
inline std::vector<uint8_t> DebugFile()
{
    const std::string name = "inst_counter";
    std::vector<uint8_t> payload(8, 0);
    payload[0] = 1;   // one entry
    payload[4] = 24;  // FORM header 8 + chunk header 8 + the two words
    payload.insert(payload.end(), name.begin(), name.end());
    payload.resize((payload.size() + 1 + 3) / 4 * 4, 0);
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'N', 'S', 'T', 0, 0, 0, 0};
    file[12] = uint8_t(payload.size());
    file.insert(file.end(), payload.begin(), payload.end());
    file[4] = uint8_t(file.size() - 8);
    return file;
}

}  // namespace debug_game
