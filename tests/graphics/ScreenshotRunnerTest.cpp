// `--screenshot FILE` in the real runner: the file holds the last frame
// that was drawn, also when the last frame's step changed the room (that
// frame draws nothing, and the new room has drawn nothing yet).

#include <gmock/gmock.h>

#include <string>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/common/ScreenshotFile.h"
#include "vm/VmTestSupport.h"

namespace screenshot_runner {

using asm_calls::Call;
using asm_calls::Num;
using ::testing::HasSubstr;

// A room of the given size on one background colour (0xAABBGGRR as the
// layer stores it) holding one instance of object 0.
datafile::RoomDesc ColourRoom(const char* name, int32_t width, int32_t height, uint32_t colour, int32_t id)
{
    datafile::RoomDesc room;
    room.name = name;
    room.width = width;
    room.height = height;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = id}};
    datafile::RoomLayerDesc background{.name = "Background", .id = 1, .kind = 1, .depth = 100};
    background.background.colour = colour;
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 2, .kind = 2, .depth = 0};
    instances.instances = {id};
    room.layers = {background, instances};
    return room;
}

// Two rooms, red then blue; the object's step event runs `before` in the
// second step of the game and `change` in the third (global.steps counts
// them).
datafile::DataFileDesc TwoRooms(const std::string& before, const std::string& change, int32_t secondWidth,
                                int32_t secondHeight)
{
    const std::string step = "push.v global.steps\n" + Num(1) + "add.v.v\npop.v.v global.steps\n" +
                             "push.v global.steps\n" + Num(2) + "set.v.v eq\nbf third\n" + before + "third:\n" +
                             "push.v global.steps\n" + Num(3) + "set.v.v eq\nbf skip\n" + change + "skip:\n";
    AsmGame game;
    game.desc.header.windowWidth = 64;
    game.desc.header.windowHeight = 48;
    datafile::ObjectDesc object;
    object.name = "o_mover";
    object.events = {{3, 0, game.AddCode("kwl_Object_o_mover_Step_0", step)}};
    game.desc.globalScripts = {game.AddCode("kwl_Script_init", Num(0) + "pop.v.v global.steps\n")};
    game.desc.objects.push_back(object);
    game.desc.rooms.push_back(ColourRoom("r_red", 64, 48, 0xFF0000FF, 100001));
    game.desc.rooms.push_back(ColourRoom("r_blue", secondWidth, secondHeight, 0xFFFF0000, 100002));
    game.desc.header.roomOrder = {0, 1};
    game.desc.header.lastInstanceId = 100002;
    return game.Assemble();
}

TEST(ScreenshotRunner, TheLastDrawnFrameIsSavedWhenItsStepChangedTheRoom)
{
    const std::string gotoNext = Call("room_goto_next", {}) + "popz.v\n";
    // A display reset asked for in the second step happens at the start of
    // the third, and takes every surface with it.
    const std::string reset = Call("display_reset", {Num(0)}) + "popz.v\n";
    const struct {
        const char* what;
        std::string before, step;
        int32_t width, height;
    } cases[] = {
        {"a room of the same size", "", gotoNext, 64, 48},
        {"a room of another size", "", gotoNext, 40, 30},
        {"the room restarted", "", Call("room_restart", {}) + "popz.v\n", 64, 48},
        {"a display reset, then a room change", reset, gotoNext, 64, 48},
        {"a display reset, then a restart", reset, Call("room_restart", {}) + "popz.v\n", 64, 48},
    };
    for (const auto& c : cases) {
        const std::string shot = Screenshot_Path("screenshot_room_change");
        const auto result = vm_test::RunRunner(TwoRooms(c.before, c.step, c.width, c.height), "screenshot_room_change",
                                               "-noerrors --frames 3 --screenshot '" + shot + "'");
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
        EXPECT_THAT(result.output, ::testing::Not(HasSubstr("no frame to save"))) << c.what;
        const ScreenshotPixels picture = Screenshot_Read(shot);
        ASSERT_EQ(picture.width, 64) << c.what << "\n" << result.output;
        ASSERT_EQ(picture.height, 48) << c.what;
        const uint8_t* middle = picture.Rgba(32, 24);
        EXPECT_EQ(middle[0], 255) << c.what;  // the red room, the one that was drawn
        EXPECT_EQ(middle[2], 0) << c.what;
    }
}

}  // namespace screenshot_runner
