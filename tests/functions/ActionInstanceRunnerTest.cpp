// The instance and sprite actions by name in the real runner: creating
// (relative or not, with motion set before the create event, one of four
// objects of which only some exist), changing and destroying the caller,
// destroying at a position, and the sprite, animation, transform and blend
// setters.

#include "functions/ActionRunner.h"

namespace action_instance_runner {

using namespace action_runner;

// Gives the five lines kMade's create event is expected to print: the word made, then x, y, speed
// and direction. Each is passed as text so the expected string matches the printed form exactly,
// as in "15" rather than a formatted number.
std::string Made(const char* x, const char* y, const char* speed, const char* direction)
{
    return std::string("made\n") + x + "\n" + y + "\n" + speed + "\n" + direction + "\n";
}

// The caller stands at (10, 20), so relative creation at (5, 6) gives (15, 26) and at (1, 2) gives
// (11, 22). action_create_object_random takes four objects, then x and y. With only kMade among
// 50, 60, kMade and 77, all three calls make kMade at (1, 2); with none of them existing, nothing
// is made. A changed object prints its create output at the caller's place only when the flag is
// 1. Killing at (12, 22), or at relative (2, 2), removes the caller; (40, 40) misses it.
TEST(ActionInstanceRunner, CreatingChangingAndDestroying)
{
    // A fourth string, as in "create missing", holds the message expected for that case, and
    // printing "after" shows that the code after the failed creation still runs.
    const std::vector<ActionCase> cases = {
        {"create", Do("action_create_object", {Num(kMade), Num(5), Num(6)}), Made("5", "6", "0", "0")},
        {"create relative", Relative() + Do("action_create_object", {Num(kMade), Num(5), Num(6)}),
         Made("15", "26", "0", "0")},
        {"create missing", Do("action_create_object", {Num(99), Num(5), Num(6)}) + PrintText("after"), "after\n",
         "Creating instance for non-existing object: 99"},
        // Speed and direction are there when the create event runs.
        {"create with motion", Do("action_create_object_motion", {Num(kMade), Num(5), Num(6), Num(3), Num(90)}),
         Made("5", "6", "3", "90")},
        {"create with motion relative",
         Relative() + Do("action_create_object_motion", {Num(kMade), Num(1), Num(2), Num(3), Num(180)}),
         Made("11", "22", "3", "180")},
        {"create random of one existing",
         Do("action_create_object_random", {Num(50), Num(60), Num(kMade), Num(77), Num(1), Num(2)}) +
             Do("action_create_object_random", {Num(50), Num(60), Num(kMade), Num(77), Num(1), Num(2)}) +
             Do("action_create_object_random", {Num(50), Num(60), Num(kMade), Num(77), Num(1), Num(2)}),
         Made("1", "2", "0", "0") + Made("1", "2", "0", "0") + Made("1", "2", "0", "0")},
        {"create random of none", Do("action_create_object_random", {Num(50), Num(60), Num(70), Num(77), Num(1), Num(2)}) +
                                      PrintText("none"),
         "none\n"},
        {"change with events", Do("action_change_object", {Num(kMade), Num(1)}) + Show("object_index"),
         Made("10", "20", "0", "0") + "2\n"},
        {"change without events", Do("action_change_object", {Num(kMade), Num(0)}) + Show("object_index"), "2\n"},
        {"kill", Do("action_kill_object", {}) + Answer("instance_exists", {"push.v global.me\n"}), "0\n"},
        {"kill position", Do("action_kill_position", {Num(12), Num(22)}) + Answer("instance_number", {Num(kMe)}),
         "0\n"},
        {"kill position relative", Relative() + Do("action_kill_position", {Num(2), Num(2)}) +
                                       Answer("instance_number", {Num(kMe)}),
         "0\n"},
        {"kill position elsewhere", Do("action_kill_position", {Num(40), Num(40)}) +
                                        Answer("instance_number", {Num(kMe)}),
         "1\n"},
    };
    RunCases(cases, "action_instance");
}

// A missing sprite leaves sprite_index at 0, but the scale 2 and the speed 0.25 are still stored.
// Scale 0 reads back as 1, and subimage -1 leaves image_index at 0. The mirror argument works as
// two bits: 1 negates the x scale, 2 the y scale and 3 both. So (2, 3) becomes (-2, 3), (2, -3) or
// (-2, -3).
TEST(ActionInstanceRunner, SpriteSettersKeepTheirOtherFieldsWhenTheSpriteIsMissing)
{
    const std::vector<ActionCase> cases = {
        {"set sprite scaled", Do("action_set_sprite", {Num(0), Num(2)}) + Show("sprite_index") +
                                  Show("image_xscale") + Show("image_yscale"),
         "0\n2\n2\n"},
        {"set sprite unscaled", Do("action_set_sprite", {Num(0), Num(0)}) + Show("image_xscale"), "1\n"},
        {"set missing sprite", Do("action_set_sprite", {Num(5), Num(2)}) + Show("sprite_index") + Show("image_xscale"),
         "0\n2\n", "Setting instance to non-existing sprite: 5"},
        {"sprite set", Do("action_sprite_set", {Num(0), Num(-1), Num(0.5)}) + Show("image_index") +
                           Show("image_speed"),
         "0\n0.50\n"},
        {"sprite set missing", Do("action_sprite_set", {Num(7), Num(0), Num(0.25)}) + Show("image_speed"),
         "0.25\n", "Setting instance to non-existing sprite: 7"},
        {"transform mirrored both", Do("action_sprite_transform", {Num(2), Num(3), Num(45), Num(3)}) +
                                        Show("image_xscale") + Show("image_yscale") + Show("image_angle"),
         "-2\n-3\n45\n"},
        {"transform mirrored horizontally", Do("action_sprite_transform", {Num(2), Num(3), Num(0), Num(1)}) +
                                                Show("image_xscale") + Show("image_yscale"),
         "-2\n3\n"},
        {"transform mirrored vertically", Do("action_sprite_transform", {Num(2), Num(3), Num(0), Num(2)}) +
                                              Show("image_xscale") + Show("image_yscale"),
         "2\n-3\n"},
        {"colour", Do("action_sprite_color", {Num(255), Num(0.5)}) + Show("image_blend") + Show("image_alpha"),
         "255\n0.50\n"},
        {"colour other spelling", Do("action_sprite_colour", {Num(65280), Num(0.25)}) + Show("image_blend") +
                                      Show("image_alpha"),
         "65280\n0.25\n"},
    };
    RunCases(cases, "action_sprite");
}

}  // namespace action_instance_runner
