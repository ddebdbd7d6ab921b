// The "ResourceCounts" debug command run from byte code in the real runner:
// every line counts what the game made, not a fixed 0.

#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "vm/VmTestSupport.h"

namespace resource_counts_runner {

using ::testing::HasSubstr;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Str;

// A game of one room whose one instance makes one resource of several
// kinds in its creation and then asks for the report.
datafile::DataFileDesc CountingGame()
{
    const std::string discard = "popz.v\n";
    std::string create;
    for (const char* maker : {"ds_list_create", "part_system_create", "part_type_create", "path_add"})
        create += Call(maker, {}) + discard;
    create += Call("part_emitter_create", {Num(0)}) + discard;
    create += Call("buffer_create", {Num(16), Num(1), Num(1)}) + discard;
    create += Call("mp_grid_create", {Num(0), Num(0), Num(4), Num(4), Num(8), Num(8)}) + discard;
    create += Call("debug_event", {Str("ResourceCounts")}) + discard;

    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.lastInstanceId = 100001;
    desc.header.objectModel = 2;
    desc.code.push_back({.name = "kwl_Object_o_counter_Create_0"});
    datafile::ObjectDesc counter;
    counter.name = "o_counter";
    counter.events = {{0, 0, 0}};
    desc.objects = {counter};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, {{0, create, "kwl_Object_o_counter_Create_0"}},
                              [](const std::string& name) { return name == "o_counter" ? 0 : -1; });
    return desc;
}

TEST(ResourceCountsRunner, EachLineCountsWhatTheGameHolds)
{
    const vm_test::RunnerResult run =
        vm_test::RunRunner(CountingGame(), "resource_counts", "-noerrors --frames 1", "SDL_VIDEODRIVER=offscreen");
    const char* lines[] = {"Resource Counts\n", "DS Lists: 1\n", "DS Maps: 0\n", "MP Grids: 1\n",
                           "Instances: 1\n", "Paths: 1\n", "Buffers: 1\n", "Rooms: 1\n",
                           "Particle Systems: 1\n", "Particle Types: 1\n", "Particle Emitters: 1\n"};
    for (const char* line : lines)
        EXPECT_THAT(run.output, HasSubstr(line)) << run.output;
}

}  // namespace resource_counts_runner
