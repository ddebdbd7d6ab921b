// The skeleton built-ins' answers through the real runner: one game whose
// skeleton instance and plain-sprite instance print each built-in's result
// in their create events (before anything was drawn), checked as a table.

#include <gmock/gmock.h>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "skeleton/SkeletonFixture.h"
#include "vm/VmTestSupport.h"

namespace skeleton_builtins_test {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;

// The object field chooses which create event the case runs in; it is both the index into code[]
// and the sprite index of that object.
struct Case {
    const char* name;
    int32_t object;  // 0 the skeleton instance, 1 the plain one
    std::string code;  // leaves the value to print
    const char* expected;
};

// popz.v discards the call's result, so Do runs a built-in only for its effect.
std::string Do(const std::string& name, const std::vector<std::string>& args) { return Call(name, args) + "popz.v\n"; }

// Map 0 and list 0 exist before the cases run (made by the skeleton
// instance, which is created first).
std::vector<Case> Cases()
{
    // Both are 0 because the skeleton instance's create code makes the first map and the first
    // list before any case runs.
    const std::string map = Num(0), list = Num(0);
    return {
        {"animation_set on a plain sprite", 1, Call("skeleton_animation_set", {Str("walk")}), "0"},
        {"animation_set_ext on a plain sprite", 1, Call("skeleton_animation_set_ext", {Str("walk"), Num(1)}), "-1"},
        {"animation_get on a plain sprite", 1, Call("skeleton_animation_get", {}), ""},
        {"bounds before any pose", 0, Call("array_length_1d", {Call("skeleton_get_bounds", {Num(0)})}), "2"},
        {"skin", 0, Call("skeleton_skin_get", {Num(0), Num(0)}), "default"},
        {"unknown skin keeps the skin", 0,
         Do("skeleton_skin_set", {Str("nope"), Num(0)}) + Call("skeleton_skin_get", {Num(0), Num(0)}), "default"},
        {"white slot colour", 0, Call("skeleton_slot_colour_get", {Str("body")}), "4294967295"},
        {"unknown slot colour", 0, Call("skeleton_slot_colour_get", {Str("nope")}), "-1"},
        {"slot colour set", 0,
         Do("skeleton_slot_colour_set", {Str("body"), Num(255), Num(0.5)}) +
             Call("skeleton_slot_colour_get", {Str("body")}),
         "4278190335"},
        {"slot alpha", 0, Call("skeleton_slot_alpha_get", {Str("body")}), "0.50"},
        {"attachment", 0, Call("skeleton_attachment_get", {Str("body"), Num(0)}), "body"},
        {"unknown attachment changes nothing", 0,
         Do("skeleton_attachment_set", {Str("body"), Str("nope")}) +
             Call("skeleton_attachment_get", {Str("body"), Num(0)}),
         "body"},
        {"bone data", 0, Call("skeleton_bone_data_get", {Str("arm"), map}), "1"},
        {"bone parent", 0, Call("ds_map_find_value", {map, Str("parent")}), "root"},
        {"bone length", 0, Call("ds_map_find_value", {map, Str("length")}), "20"},
        {"unknown bone", 0, Call("skeleton_bone_data_get", {Str("leg"), map}), "0"},
        {"frame set and read", 0,
         Do("skeleton_animation_set_frame", {Num(0), Num(15)}) + Call("skeleton_animation_get_frame", {Num(0)}),
         "15"},
        {"slots under the triangle, topmost first", 0,
         Do("skeleton_find_slot", {Num(27), Num(29), list}) + Call("ds_list_find_value", {list, Num(0)}), "hit"},
        {"the region under it", 0, Call("ds_list_find_value", {list, Num(1)}), "body"},
        {"only the region outside the triangle", 0,
         Do("skeleton_find_slot", {Num(37), Num(19), list}) + Call("ds_list_size", {list}), "1"},
        {"prefetching the atlas pages", 0, Call("sprite_prefetch", {Num(0)}), "0"},
        {"sprite lists append", 0,
         Do("skeleton_bone_list", {Num(0), list}) + Call("ds_list_size", {list}), "3"},
    };
}

TEST(SkeletonBuiltins, AnswersOfTheBuiltInsOnSkeletonAndPlainInstances)
{
    AsmGame game;
    game.desc.header.objectModel = 0;
    // 100002 is the higher of the two instance ids placed in the room below.
    game.desc.header.lastInstanceId = 100002;
    datafile::SpriteDesc dot;
    dot.name = "spr_dot";
    dot.width = dot.height = 4;
    // The object order follows the sprite order: object 0 uses the skeleton sprite and object 1
    // uses spr_dot.
    game.desc.sprites = {skeleton_test::SkeletonSprite(), dot};
    // Only the skeleton instance's code starts by making the map and the list; the plain instance
    // starts empty.
    std::string code[2] = {Do("ds_map_create", {}) + Do("ds_list_create", {}), ""};
    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i)
        code[cases[i].object] += Print(Str("case" + std::to_string(i))) + Print(cases[i].code);
    code[1] += Do("skeleton_animation_list", {Num(1), Num(0)});
    for (int32_t o = 0; o < 2; ++o) {
        datafile::ObjectDesc object;
        object.name = o == 0 ? "o_skel" : "o_dot";
        object.sprite = o;
        // Each object gets one create event, keyed {0, 0}, that runs the code built for it.
        object.events = {{0, 0, game.AddCode("kwl_Object_" + object.name + "_Create_0", code[o])}};
        game.desc.objects.push_back(object);
    }
    datafile::RoomDesc& room = game.AddRoom(Num(0) + "popz.v\n");
    // The skeleton instance comes first, so it is the one that creates map 0 and list 0.
    room.instances = {{.x = 32, .y = 24, .object = 0, .id = 100001}, {.x = 8, .y = 8, .object = 1, .id = 100002}};
    // The runner runs a single frame, with SDL's offscreen video driver and dummy audio driver, so
    // no window or sound device is needed.
    const vm_test::RunnerResult run = vm_test::RunRunner(game.Assemble(), "skeleton_builtins", "-noerrors --frames 1",
                                                         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_THAT(run.output, HasSubstr("case" + std::to_string(i) + "\n" + cases[i].expected + "\n"))
            << cases[i].name << "\n"
            << run.output;
    EXPECT_THAT(run.output, HasSubstr("skeleton_animation_list: Sprite is not a Skeleton"));
}

}  // namespace skeleton_builtins_test
