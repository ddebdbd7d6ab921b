// A create event that stops a sprite's animation and picks a frame, in
// byte code through the real runner: later steps keep that frame. The
// built-in variables are addressed as `builtin.name` (looked up by name at
// load); `self.name` would make an instance variable of that name instead.

#include <gtest/gtest.h>

#include <string>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace create_event_animation {

// Object o_anim (a 2-frame sprite at 30 frames a second) whose create event
// runs `create` and whose step event prints image_index; one instance.
datafile::DataFileDesc AnimGame(const std::string& create)
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_two";
    sprite.frameCount = 2;
    game.desc.sprites = {sprite};
    datafile::ObjectDesc object;
    object.name = "o_anim";
    object.sprite = 0;
    const uint32_t createCode = game.AddCode("kwl_Object_o_anim_Create_0", create);
    const uint32_t stepCode = game.AddCode("kwl_Object_o_anim_Step_0", asm_calls::Print("push.v builtin.image_index\n"));
    object.events = {{.type = 0, .subNumber = 0, .codeIndex = createCode},
                     {.type = 3, .subNumber = 0, .codeIndex = stepCode}};
    game.desc.objects = {object};
    datafile::RoomDesc& room = game.AddRoom("push.i 0\nconv.i.v\npopz.v\n");
    room.instances = {{.x = 4, .y = 4, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    return game.Assemble();
}

TEST(CreateEventAnimation, ImageSpeedAndIndexSetAtCreationHoldOverLaterSteps)
{
    const struct {
        const char* what;
        const char* create;
        const char* printed;  // image_index at the steps of frames 1 to 4
    } cases[] = {
        {"stopped on frame 1", "push.i 0\nconv.i.v\npop.v.v builtin.image_speed\npush.i 1\nconv.i.v\npop.v.v builtin.image_index\n",
         "1\n1\n1\n1\n"},
        // 30 frames a second at the game's 60 steps: half a frame a step.
        {"left animating", "push.i 0\nconv.i.v\npopz.v\n", "0.50\n1\n1.50\n0\n"},
    };
    for (const auto& c : cases) {
        const auto result = vm_test::RunRunner(AnimGame(c.create), "create_anim", "-noerrors --frames 4",
                                               "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.printed), std::string::npos) << c.what << "\n" << result.output;
    }
}

}  // namespace create_event_animation
