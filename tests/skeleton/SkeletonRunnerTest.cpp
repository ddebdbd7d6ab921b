// Skeleton sprites in the real runner: a writer-made skeleton sprite on an
// instance animates (frame counts, setting and reading the animation,
// mixing), raises its animation event, collides by its bounding polygon and
// draws; damaged descriptions and atlases end with the skeleton error
// report instead of a crash.

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "runner/graphics/Image.h"
#include "tools/datafile/PlaceholderArt.h"
#include "skeleton/SkeletonFixture.h"
#include "vm/VmTestSupport.h"

namespace skeleton_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;
using ::testing::Not;

// Where the only instance stands in the room; every pixel probe, collision point and expected
// bounds corner in the tests is written as an offset from these two values.
constexpr int32_t kX = 32, kY = 24;

// Wraps a call whose result is not wanted: popz.v drops the value the call leaves on the VM stack.
// Tests that create a list or map this way then address it as 0, relying on it being the first one
// created in that run.
std::string Do(const std::string& name, const std::vector<std::string>& args) { return Call(name, args) + "popz.v\n"; }

// A game of one room (speed 30, no layers) holding one instance of
// o_skel (the skeleton sprite) at (32, 24); the object's create, step and
// other events are given as code.
struct SkeletonGame {
    // Object model 0 is the older model, under which animation frames are counted at the room
    // speed. lastInstanceId matches the id Build gives the one instance, and the sprite becomes
    // index 0, the index the object names; a test may push further sprites after construction.
    explicit SkeletonGame(datafile::SpriteDesc sprite = skeleton_test::SkeletonSprite())
    {
        game.desc.header.objectModel = 0;
        game.desc.header.lastInstanceId = 100001;
        game.desc.sprites = {sprite};
        object.name = "o_skel";
        object.sprite = 0;
    }
    // Registers the code under a name built from the event type and number, so On(3, 0, ...) adds
    // "kwl_Object_o_skel_3_0", then appends an event entry pointing at that code's index. Each
    // call appends; there is no check for an event already given.
    void On(int32_t type, int32_t number, const std::string& code)
    {
        const uint32_t index = game.AddCode("kwl_Object_o_skel_" + std::to_string(type) + "_" + std::to_string(number),
                                            code);
        object.events.push_back({uint32_t(type), number, index});
    }
    // The object is copied into the description only here, so every On call must come before
    // Build. Each call also adds another room, which is why tests that run twice build a fresh
    // SkeletonGame rather than calling Build again.
    datafile::DataFileDesc Build()
    {
        game.desc.objects = {object};
        // The room's creation code only pushes 0 and discards it; all behaviour under test lives
        // in the object's events.
        datafile::RoomDesc& room = game.AddRoom(Num(0) + "popz.v\n");
        // Speed 30 is the rate the older object model counts animations at: the one-second "idle"
        // is 30 frames and the 1.5-second "walk" 45.
        room.speed = 30;
        // The id 100001 is what collision_point is expected to return when a probe hits this
        // instance.
        room.instances = {{.x = kX, .y = kY, .object = 0, .id = 100001}};
        return game.Assemble();
    }
    AsmGame game;
    datafile::ObjectDesc object;
};

// Returns the directory holding the running test executable, read through the Linux /proc/self/exe
// link; screenshots and run-time sprite files go there. readlink adds no terminator, so the string
// is built from the returned length; on failure the length is -1, clamped to 0, and substr(0,
// npos) of the empty string stays empty.
std::string Folder()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    return folder.substr(0, folder.find_last_of('/'));
}

// Runs the assembled game in the real runner for a fixed number of frames, headless through the
// offscreen SDL video driver and the dummy audio driver. extra is appended as is, so it must begin
// with a space, as the " --screenshot ..." arguments do.
vm_test::RunnerResult RunGame(const datafile::DataFileDesc& desc, const std::string& name, int frames,
                          const std::string& extra = "")
{
    return vm_test::RunRunner(desc, "skeleton_" + name, "-noerrors --frames " + std::to_string(frames) + extra,
                              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
}

// The values printed after each `marker` line, in order.
std::vector<std::string> After(const std::string& output, const std::string& marker)
{
    std::vector<std::string> values;
    const std::string line = marker + "\n";
    // Finds every occurrence of the marker followed by a newline; the search resumes past each
    // match, so a marker printed on every step yields one value per step, in output order.
    for (size_t at = 0; (at = output.find(line, at)) != std::string::npos;) {
        // A match counts only when the marker fills a whole line, so "number" is not found at the
        // end of a longer line; e.g. "x\nnumber\n30\n" yields {"30"}.
        const bool startsLine = at == 0 || output[at - 1] == '\n';
        at += line.size();
        const size_t end = output.find('\n', at);
        // A marker whose value line has no trailing newline, such as at the very end of the
        // output, contributes nothing.
        if (startsLine && end != std::string::npos)
            values.push_back(output.substr(at, end - at));
    }
    return values;
}

// Everything is printed from the create event, so one frame suffices. The first animation, "idle",
// lasts one second, giving image_number 30 at room speed 30; after switching to the 1.5-second
// "walk" it is expected to be 45. An unknown name is expected to give 0 frames, and a successful
// set to answer 1.
TEST(SkeletonRunner, AnimationsCountFramesAtTheRoomSpeedAndSwitchByName)
{
    SkeletonGame game;
    game.On(0, 0,
            Print(Str("first")) + Print(Call("skeleton_animation_get", {})) + Print(Str("number")) +
                Print("push.v builtin.image_number\n") + Print(Str("frames")) +
                Print(Call("skeleton_animation_get_frames", {Str("walk")})) + Print(Str("duration")) +
                Print(Call("skeleton_animation_get_duration", {Str("walk")})) + Print(Str("missing")) +
                Print(Call("skeleton_animation_get_frames", {Str("run")})) + Print(Str("set")) +
                Print(Call("skeleton_animation_set", {Str("walk")})) + Print(Str("now")) +
                Print(Call("skeleton_animation_get", {})) + Print(Str("number")) +
                Print("push.v builtin.image_number\n") + Print(Str("lists")) +
                Do("ds_list_create", {}) + Print(Call("skeleton_animation_list", {Num(0), Num(0)})) +
                Print(Call("ds_list_size", {Num(0)})));
    const vm_test::RunnerResult run = RunGame(game.Build(), "animations", 1);
    EXPECT_EQ(After(run.output, "first"), std::vector<std::string>{"idle"}) << run.output;
    EXPECT_EQ(After(run.output, "number"), (std::vector<std::string>{"30", "45"})) << run.output;
    EXPECT_EQ(After(run.output, "frames"), std::vector<std::string>{"45"});
    EXPECT_EQ(After(run.output, "duration"), std::vector<std::string>{"1.50"});
    EXPECT_EQ(After(run.output, "missing"), std::vector<std::string>{"0"});
    EXPECT_EQ(After(run.output, "set"), std::vector<std::string>{"1"});
    EXPECT_EQ(After(run.output, "now"), std::vector<std::string>{"walk"});
    // The list built-in answers -1 even when it appended both names.
    EXPECT_EQ(After(run.output, "lists"), std::vector<std::string>{"-1"});
    // ds_list_size prints 2 straight after the -1, showing that both animation names were appended
    // to list 0 despite the -1 result.
    EXPECT_THAT(run.output, HasSubstr("-1\n2\n"));
}

// Frames of the 1.5-second "walk": at the room speed with the older object
// model, at the whole part of the game speed with the newer one.
TEST(SkeletonRunner, AnimationFramesFollowTheFrameRateOfTheObjectModel)
{
    struct Case {
        int32_t objectModel;
        float gameSpeed;
        const char* frames;
    };
    // Model 0 ignores the game speed of 60 and uses room speed 30: 1.5 × 30 = 45. Model 2 at 59.9
    // takes the whole part 59: 1.5 × 59 = 88.5, expected as 89. Model 2 at 30 gives 45 again.
    for (const Case& c : {Case{0, 60.0f, "45"}, Case{2, 59.9f, "89"}, Case{2, 30.0f, "45"}}) {
        SkeletonGame game;
        game.game.desc.header.objectModel = c.objectModel;
        game.game.desc.header.gameSpeed = c.gameSpeed;
        game.On(0, 0, Print(Str("frames")) + Print(Call("skeleton_animation_get_frames", {Str("walk")})));
        const vm_test::RunnerResult run =
            RunGame(game.Build(), "rate" + std::to_string(c.objectModel) + "_" + std::to_string(int(c.gameSpeed)), 1);
        EXPECT_EQ(After(run.output, "frames"), std::vector<std::string>{c.frames})
            << "model " << c.objectModel << " at " << c.gameSpeed << "\n" << run.output;
    }
}

// The arm's angle each step after "walk" is set from "idle" in the create
// event: with a mix it turns toward 180 over half a second, without one it
// is there at once.
TEST(SkeletonRunner, AMixBlendsTheOldAnimationIntoTheNew)
{
    // mix is the blend time in seconds from "idle" to "walk"; between says whether the arm should
    // be part-way rather than at the end angle.
    struct Case {
        double mix;
        bool between;
    };
    for (const Case& c : {Case{0.5, true}, Case{0, false}}) {
        SkeletonGame game;
        // The mix is registered before the set it is meant to affect. ds_map_create makes map 0,
        // which the step event's skeleton_bone_state_get fills with the arm's state each step.
        game.On(0, 0,
                Do("skeleton_animation_mix", {Str("idle"), Str("walk"), Num(c.mix)}) +
                    Do("skeleton_animation_set", {Str("walk")}) + Do("ds_map_create", {}));
        game.On(3, 0,
                Do("skeleton_bone_state_get", {Str("arm"), Num(0)}) + Print(Str("angle")) +
                    Print(Call("ds_map_find_value", {Num(0), Str("angle")})));
        const vm_test::RunnerResult run = RunGame(game.Build(), "mix", 4);
        const std::vector<std::string> angles = After(run.output, "angle");
        ASSERT_GE(angles.size(), 3u) << run.output;
        // The third printed angle comes three steps in, about 0.1 s at 30 frames a second and well
        // inside a half-second mix, so it must lie strictly between the two poses; with no mix it
        // is expected to be exactly 180.
        const double angle = std::stod(angles[2]);
        if (c.between) {
            EXPECT_GT(angle, 1.0) << run.output;
            EXPECT_LT(angle, 179.0) << run.output;
        } else {
            EXPECT_EQ(angle, 180.0) << run.output;
        }
    }
}

// The arm's angle half-way through "idle" (0 to 90 degrees over a second)
// by the curve of its first key: linear, held, and an ease-in bezier given
// as four numbers and in the newer form of one number with "c2".."c4".
TEST(SkeletonRunner, KeyCurvesShapeTheChangeBetweenKeys)
{
    // The first key of the arm's "idle" timeline as written in kDescription; it must appear there
    // verbatim.
    const std::string first = R"({"time": 0, "angle": 0})";
    // Builds a description whose first key carries the given curve text and returns the last
    // printed arm angle, or -1 if none was printed. The curve is spliced in before the closing
    // brace, e.g. {"time": 0, "angle": 0, "curve": "stepped"}; an empty curve leaves the key
    // linear.
    auto angleAt = [&](const std::string& curve, const std::string& name) {
        std::string description = skeleton_test::kDescription;
        std::string key = first;
        if (!curve.empty())
            key.insert(key.size() - 1, ", " + curve);
        // If first were missing, find would give npos and replace would throw std::out_of_range.
        description.replace(description.find(first), first.size(), key);
        SkeletonGame game(skeleton_test::SkeletonSprite(description));
        game.On(0, 0, Do("ds_map_create", {}));
        game.On(3, 0,
                Do("skeleton_bone_state_get", {Str("arm"), Num(0)}) + Print(Str("angle")) +
                    Print(Call("ds_map_find_value", {Num(0), Str("angle")})));
        // Sixteen frames at speed 30 put the last printed angle about half-way through the
        // one-second animation.
        const vm_test::RunnerResult run = RunGame(game.Build(), "curve_" + name, 16);
        const std::vector<std::string> angles = After(run.output, "angle");
        EXPECT_FALSE(angles.empty()) << name << "\n" << run.output;
        return angles.empty() ? -1.0 : std::stod(angles.back());
    };
    const double linear = angleAt("", "linear");
    // Linear should land near 45 of 90; the bounds allow for the exact frame timing.
    ASSERT_GT(linear, 30.0);
    ASSERT_LT(linear, 60.0);
    EXPECT_EQ(angleAt(R"("curve": "stepped")", "stepped"), 0.0);
    // x = 1 - (1 - s)^3, y = s^3: far behind the straight line mid-way.
    const double easeIn = angleAt(R"("curve": [1, 0, 1, 0])", "array");
    // Near x = 0.5 that curve gives s ≈ 0.21 and y ≈ 0.009, under one degree of 90, hence the
    // bound of a quarter of linear while still above zero.
    EXPECT_GT(easeIn, 0.0);
    EXPECT_LT(easeIn, linear / 4);
    // Exact equality: both spellings must yield the same control points.
    EXPECT_EQ(angleAt(R"("curve": 1, "c2": 0, "c3": 1, "c4": 0)", "numbers"), easeIn);
    // Control points on the straight line give the straight line.
    EXPECT_NEAR(angleAt(R"("curve": [0.25, 0.25, 0.75, 0.75])", "straight"), linear, 0.01);
}

// The handler for event type 7, number 59 prints fields of the map in builtin.event_data: name,
// integer, string and track.
TEST(SkeletonRunner, TheAnimationEventReachesTheInstanceWithItsValues)
{
    SkeletonGame game;
    const std::string field = "push.v builtin.event_data\n";
    game.On(7, 59,
            Print(Str("event")) + Print(Call("ds_map_find_value", {field, Str("name")})) +
                Print(Call("ds_map_find_value", {field, Str("integer")})) +
                Print(Call("ds_map_find_value", {field, Str("string")})) +
                Print(Call("ds_map_find_value", {field, Str("track")})));
    // Half of the one-second animation at 30 frames a second: frame 15.
    const vm_test::RunnerResult early = RunGame(game.Build(), "event_early", 10);
    // At 10 frames the key at frame 15 has not been reached, so no "event" line may appear.
    EXPECT_THAT(early.output, Not(HasSubstr("event\n"))) << early.output;
    // Build adds a room each time it runs, so the longer run gets a fresh game with the same
    // handler rather than a second Build of the first.
    SkeletonGame again;
    again.On(7, 59,
             Print(Str("event")) + Print(Call("ds_map_find_value", {field, Str("name")})) +
                 Print(Call("ds_map_find_value", {field, Str("integer")})) +
                 Print(Call("ds_map_find_value", {field, Str("string")})) +
                 Print(Call("ds_map_find_value", {field, Str("track")})));
    const vm_test::RunnerResult run = RunGame(again.Build(), "event", 20);
    // Expected values in print order: name "step", integer 7, string "hello", track 0.
    EXPECT_THAT(run.output, HasSubstr("event\nstep\n7\nhello\n0\n")) << run.output;
    // 20 frames pass frame 15 once but stay inside the first second, so the event must be raised
    // exactly once.
    EXPECT_EQ(After(run.output, "event").size(), 1u) << "raised once in the first lap";
}

// The triangle covers the lower-left half of the 20 x 20 region around
// (32, 24): a point there hits, one in the upper-right half (inside the
// box) does not; the bounds built-ins describe the triangle.
TEST(SkeletonRunner, CollisionsFollowTheBoundingPolygonNotItsBox)
{
    SkeletonGame game;
    game.On(3, 0,
            Print(Str("inside")) + Print(Call("collision_point", {Num(kX - 5), Num(kY + 5), Num(0), Num(1), Num(0)})) +
                Print(Str("outside")) +
                Print(Call("collision_point", {Num(kX + 5), Num(kY - 5), Num(0), Num(1), Num(0)})) +
                Print(Str("count")) + Print(Call("skeleton_get_num_bounds", {})) + Print(Str("values")) +
                Print(Call("array_length_1d", {Call("skeleton_get_bounds", {Num(0)})})) + Print(Str("name")) +
                Print("push.i 1\nconv.i.v\n" + Call("skeleton_get_bounds", {Num(0)}) +
                      "call.i array_get 2\n"));
    const vm_test::RunnerResult run = RunGame(game.Build(), "collision", 3);
    const std::vector<std::string> inside = After(run.output, "inside"), outside = After(run.output, "outside");
    // Three frames give three step events, one "inside" line each; only the last of each is
    // checked.
    ASSERT_EQ(inside.size(), 3u) << run.output;
    EXPECT_EQ(inside.back(), "100001") << run.output;
    EXPECT_EQ(outside.back(), "-4") << run.output;
    EXPECT_EQ(After(run.output, "count").back(), "1");
    EXPECT_EQ(After(run.output, "values").back(), "8") << "count, name and three points";
    EXPECT_EQ(After(run.output, "name").back(), "hitbox");
}

// The same triangle given with weighted vertices (a bone count, then bone,
// x, y and weight per bone; the first corner the mean of two points)
// collides the same.
TEST(SkeletonRunner, AWeightedBoundingPolygonCollidesWhereItsWeightsPlaceIt)
{
    std::string description = skeleton_test::kDescription;
    const std::string plain = "[-10, -10, 10, -10, -10, 10]";
    // Traced: a count of 2 for the first vertex, then (bone 0, 0, -10, 0.5) and (bone 0, -20, -10,
    // 0.5), giving x = 0.5 × 0 + 0.5 × -20 = -10 and y = -10, the plain first corner; the other
    // two vertices each name bone 0 with weight 1 at (10, -10) and (-10, 10).
    description.replace(description.find(plain), plain.size(),
                        "[2, 0, 0, -10, 0.5, 0, -20, -10, 0.5, 1, 0, 10, -10, 1, 1, 0, -10, 10, 1]");
    SkeletonGame game(skeleton_test::SkeletonSprite(description));
    game.On(3, 0,
            Print(Str("inside")) + Print(Call("collision_point", {Num(kX - 5), Num(kY + 5), Num(0), Num(1), Num(0)})) +
                Print(Str("outside")) +
                Print(Call("collision_point", {Num(kX + 5), Num(kY - 5), Num(0), Num(1), Num(0)})) +
                Print(Str("values")) + Print(Call("array_length_1d", {Call("skeleton_get_bounds", {Num(0)})})));
    const vm_test::RunnerResult run = RunGame(game.Build(), "weighted", 3);
    ASSERT_FALSE(After(run.output, "inside").empty()) << run.output;
    EXPECT_EQ(After(run.output, "inside").back(), "100001") << run.output;
    EXPECT_EQ(After(run.output, "outside").back(), "-4") << run.output;
    // The bounds array reports three x, y points, not the weighted numbers, so its length matches
    // the plain triangle's.
    EXPECT_EQ(After(run.output, "values").back(), "8") << "count, name and three points";
}

// The region drawn whole, and cut to the left half of its box by a
// clipping attachment on a slot before it.
TEST(SkeletonRunner, TheRegionIsDrawnWhereTheInstanceStandsAndClipped)
{
    // Each case lists pixels that must be near white and pixels that must not be.
    struct Case {
        const char* what;
        std::string description;
        std::vector<std::pair<int, int>> lit, dark;
    };
    std::string clipped = skeleton_test::kDescription;
    // 10 is the length of the text "slots": [ being replaced; the new clip slot goes first, before
    // body in the slot order.
    clipped.replace(clipped.find(R"("slots": [)"), 10,
                    R"("slots": [{"name": "clip", "bone": "root", "attachment": "clip"},)");
    // 15 is the length of "body": {"body"; the clip slot's skin entry is inserted ahead of it: a
    // four-corner clipping polygon from x -10 to 0 that ends at the body slot.
    clipped.replace(clipped.find(R"("body": {"body")"), 15,
                    R"("clip": {"clip": {"type": "clipping", "end": "body", "vertexCount": 4,
                                  "vertices": [-10, -10, 0, -10, 0, 10, -10, 10]}},
                       "body": {"body")");
    // Whole: the centre and two diagonal points lit, while (kX + 14, kY) past the region and the
    // far corner (4, 4) stay dark. Clipped: points left of the centre stay lit, points right of it
    // go dark.
    const Case cases[] = {
        {"whole", skeleton_test::kDescription, {{kX, kY}, {kX - 8, kY + 8}, {kX + 8, kY - 8}},
         {{kX + 14, kY}, {4, 4}}},
        {"clipped", clipped, {{kX - 5, kY}, {kX - 8, kY + 8}, {kX - 8, kY - 8}}, {{kX + 5, kY}, {kX + 8, kY - 8}}},
    };
    for (const Case& c : cases) {
        SkeletonGame game(skeleton_test::SkeletonSprite(c.description));
        // One file name serves every case and is removed first, so a screenshot left by an earlier
        // run cannot satisfy the checks; if the runner writes none, the read is empty and decoding
        // gives null.
        const std::string shot = Folder() + "/skeleton_runner_draw.png";
        std::remove(shot.c_str());
        const vm_test::RunnerResult run = RunGame(game.Build(), "draw", 2, " --screenshot '" + shot + "'");
        std::ifstream file(shot, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        int32_t width = 0, height = 0;
        // Decodes to RGBA rows of width pixels, 4 bytes each, which lit indexes as (y × width + x)
        // × 4.
        const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
        ASSERT_NE(pixels, nullptr) << c.what << "\n" << run.output;
        auto lit = [&](int x, int y) {
            const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Lit means the three colour channels add to more than 600, an average above 200 each:
            // near white.
            return p[0] + p[1] + p[2] > 600;
        };
        for (auto [x, y] : c.lit)
            EXPECT_TRUE(lit(x, y)) << c.what << " at " << x << ", " << y << "\n" << run.output;
        for (auto [x, y] : c.dark)
            EXPECT_FALSE(lit(x, y)) << c.what << " at " << x << ", " << y;
        // Releases the decoded buffer before the next case decodes again, then deletes the
        // screenshot.
        Image_FreeDecoded();
        unlink(shot.c_str());
    }
}

// Page bytes that are no image leave the page without a texture: the
// skeleton still loads and animates, its region draws nothing, and the
// page walk reports the page.
TEST(SkeletonRunner, APageThatIsNoImageDrawsNothingAndIsReported)
{
    datafile::SpriteDesc sprite = skeleton_test::SkeletonSprite();
    // The bytes begin like a PNG but hold nothing decodable, so the page gets no texture.
    sprite.skeleton->pages[0].image = {0x89, 'P', 'N', 'G', 1, 2, 3};
    SkeletonGame game(sprite);
    game.On(0, 0, Print(Str("prefetch")) + Print(Call("sprite_prefetch", {Num(0)})) + Print(Str("animation")) +
                      Print(Call("skeleton_animation_get", {})));
    const std::string shot = Folder() + "/skeleton_runner_nopage.png";
    std::remove(shot.c_str());
    const vm_test::RunnerResult run = RunGame(game.Build(), "nopage", 2, " --screenshot '" + shot + "'");
    // The broken page must not raise the skeleton error report, only the prefetch message naming
    // sprite 0.
    EXPECT_THAT(run.output, Not(HasSubstr("Spine Error"))) << run.output;
    EXPECT_THAT(run.output, HasSubstr("sprite_prefetch: spine sprite atlas texture not valid (sprite id 0)"));
    EXPECT_EQ(After(run.output, "animation"), std::vector<std::string>{"idle"}) << run.output;
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr) << run.output;
    const uint8_t* p = pixels + (size_t(kY) * size_t(width) + size_t(kX)) * 4;
    // The centre pixel, where the region would be, must be fully black.
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
    Image_FreeDecoded();
    unlink(shot.c_str());
}

// A user shader with the dark-colour uniform gets the slot's dark colour
// (times the draw colour): the region comes out in it.
TEST(SkeletonRunner, TheSlotsDarkColourReachesTheTintUniformOfAShader)
{
    std::string dark = skeleton_test::kDescription;
    // 21 is the length of "attachment": "body"}; the replacement gives that slot the dark colour
    // ff0000.
    dark.replace(dark.find(R"("attachment": "body"})"), 21, R"("attachment": "body", "dark": "ff0000"})");
    SkeletonGame game(skeleton_test::SkeletonSprite(dark));
    // The fragment shader outputs only the tint uniform's colour with the texture's alpha, so the
    // region's pixels show exactly what reached that uniform; the vertex shader places vertices
    // with element 4 of kw_Matrices.
    game.game.desc.shaders = {datafile::ShaderDesc{
        .name = "sh_tint",
        .vertex = "#version 330 core\nin vec3 in_Position;\nin vec4 in_Colour;\nin vec2 in_TexCoord;\n"
                  "uniform mat4 kw_Matrices[5];\nout vec2 v_Uv;\n"
                  "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_Uv = in_TexCoord; }\n",
        .fragment = "#version 330 core\nuniform sampler2D kw_BaseTexture;\nuniform vec4 kw_SpineTintBlackColour;\n"
                    "in vec2 v_Uv;\nout vec4 fragColour;\n"
                    "void main() { fragColour = vec4(kw_SpineTintBlackColour.rgb, texture(kw_BaseTexture, v_Uv).a); }\n",
        .attributes = {"in_Position", "in_Colour", "in_TexCoord"}}};
    // The draw event sets shader 0 around draw_self and resets it afterwards.
    game.On(8, 0, Do("shader_set", {Num(0)}) + Do("draw_self", {}) + Do("shader_reset", {}));
    const std::string shot = Folder() + "/skeleton_runner_tint.png";
    std::remove(shot.c_str());
    const vm_test::RunnerResult run = RunGame(game.Build(), "tint", 2, " --screenshot '" + shot + "'");
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr) << run.output;
    const uint8_t* p = pixels + (size_t(kY) * size_t(width) + size_t(kX)) * 4;
    // The centre must come out pure red: 255, 0, 0.
    EXPECT_EQ(p[0], 255) << run.output;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    Image_FreeDecoded();
    unlink(shot.c_str());
}

// The animation update event (58) and the animation event (59) run while
// the skeleton is being posed; a script there that gives the instance a
// plain sprite frees that skeleton, which the pose must not touch again.
TEST(SkeletonRunner, ChangingTheSpriteInAnAnimationEventEndsNothing)
{
    // Under type 7, 58 is the update event and 59 the animation event. A 4 × 4 plain sprite is
    // added as index 1.
    for (int32_t event : {58, 59}) {
        datafile::SpriteDesc dot;
        dot.name = "spr_dot";
        dot.width = dot.height = 4;
        SkeletonGame game;
        game.game.desc.sprites.push_back(dot);
        // Pushes 1 and stores it in sprite_index, moving the instance to the plain sprite while
        // its skeleton is being posed.
        game.On(7, event, Print(Str("changed")) + Num(1) + "pop.v.v builtin.sprite_index\n");
        game.On(3, 0, Print(Str("sprite")) + Print("push.v builtin.sprite_index\n"));
        // 20 frames pass frame 15 of "idle", where event 59 is raised.
        const vm_test::RunnerResult run = RunGame(game.Build(), "change" + std::to_string(event), 20);
        // A zero exit code and a final sprite_index of 1 show the run went on after the skeleton
        // was freed.
        EXPECT_EQ(run.exitCode, 0) << "event " << event << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr("changed\n")) << "event " << event;
        EXPECT_EQ(After(run.output, "sprite").back(), "1") << "event " << event << "\n" << run.output;
    }
}

// The instance's skeleton outlives its sprite: after sprite_delete the
// instance still switches animations, poses and collides by the data it
// was made from.
TEST(SkeletonRunner, AnInstanceKeepsItsSkeletonWhenTheSpriteIsDeleted)
{
    SkeletonGame game;
    // Asking for the animation makes the instance's skeleton first.
    game.On(0, 0,
            Print(Str("first")) + Print(Call("skeleton_animation_get", {})) + Print(Str("deleted")) +
                Print(Call("sprite_delete", {Num(0)})));
    // Each step, with the sprite gone, sets "walk", reads it back and asks for the frame count of
    // "idle", expected to stay 30.
    game.On(3, 0,
            Do("skeleton_animation_set", {Str("walk")}) + Print(Str("now")) +
                Print(Call("skeleton_animation_get", {})) + Print(Str("frames")) +
                Print(Call("skeleton_animation_get_frames", {Str("idle")})) + Print(Str("bounds")) +
                Print(Call("skeleton_get_num_bounds", {})));
    const vm_test::RunnerResult run = RunGame(game.Build(), "deleted", 3);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(After(run.output, "first"), std::vector<std::string>{"idle"}) << run.output;
    EXPECT_EQ(After(run.output, "deleted"), std::vector<std::string>{"1"}) << run.output;
    ASSERT_FALSE(After(run.output, "now").empty()) << run.output;
    EXPECT_EQ(After(run.output, "now").back(), "walk") << run.output;
    EXPECT_EQ(After(run.output, "frames").back(), "30") << run.output;
}

// A description file added as a sprite brings its atlas and page image
// from beside it; without its atlas it adds nothing.
TEST(SkeletonRunner, ASkeletonFileAddedAtRunTimeIsASkeletonSprite)
{
    const std::string folder = Folder();
    // The description, its atlas and a 16 × 16 all-white page.png are written beside the
    // executable, where sprite_add is expected to find them by bare file name; the lonely
    // description gets no atlas.
    std::ofstream(folder + "/skeleton_added.json") << skeleton_test::kDescription;
    std::ofstream(folder + "/skeleton_added.atlas") << skeleton_test::kAtlas;
    datafile::ArtImage page;
    page.width = page.height = 16;
    page.rgba.assign(16 * 16 * 4, 255);
    const std::vector<uint8_t> png = datafile::PlaceholderArt_EncodePNG(page);
    std::ofstream(folder + "/page.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 std::streamsize(png.size()));
    std::ofstream(folder + "/skeleton_lonely.json") << skeleton_test::kDescription;
    auto add = [](const char* file) {
        return Call("sprite_add", {Str(file), Num(1), Num(0), Num(0), Num(0), Num(0)});
    };
    // A game with no objects and no sprites: the room's creation code does all the work, so the
    // added sprite is expected to become index 0.
    AsmGame game;
    game.desc.header.objectModel = 0;
    // sprite_add's answer goes to global.added; list 0 is then filled with that sprite's animation
    // names and its size printed.
    game.AddRoom(add("skeleton_added.json") + "pop.v.v global.added\n" + Print(Str("added")) +
                 Print("push.v global.added\n") + Do("ds_list_create", {}) +
                 Do("skeleton_animation_list", {"push.v global.added\n", Num(0)}) + Print(Str("animations")) +
                 Print(Call("ds_list_size", {Num(0)})) + Print(Str("lonely")) + Print(add("skeleton_lonely.json")));
    const vm_test::RunnerResult run = RunGame(game.Assemble(), "file", 1);
    // Files are deleted right after the run, before any assertion that could end the test early.
    for (const char* file : {"/skeleton_added.json", "/skeleton_added.atlas", "/page.png", "/skeleton_lonely.json"})
        unlink((folder + file).c_str());
    ASSERT_EQ(After(run.output, "added").size(), 1u) << run.output;
    EXPECT_EQ(After(run.output, "added")[0], "0") << run.output;
    EXPECT_EQ(After(run.output, "animations"), std::vector<std::string>{"2"}) << run.output;
    // The failing add must report that it cannot read the missing atlas and answer -1.
    EXPECT_THAT(run.output, HasSubstr("lonely\nError: cannot read")) << run.output;
    EXPECT_THAT(run.output, HasSubstr("skeleton_lonely.atlas\n-1\n")) << run.output;
}

// The layered skeleton after its animation is set in the create event
// (mixed from "idle" over a second, or at once): which slot's colour is on
// top at the centre, whether the stretched mesh reaches 20 pixels right of
// it, and the topmost slot that skeleton_find_slot names there. A draw
// order mixed in holds the old order until the mix is half done.
TEST(SkeletonRunner, DrawOrderAndDeformKeysChangeWhatIsDrawnOnTop)
{
    struct Case {
        const char* animation;
        double mix;
        // top is the colour expected at the centre, reachesRight whether green shows 20 pixels
        // right of it, topSlot what skeleton_find_slot names there.
        char top;  // 'r' or 'g'
        bool reachesRight;
        const char* topSlot;
    };
    // "swap" puts red on top at once, but mixed over a second the old order still holds at frame
    // 3, long before half the mix. "stretch" moves the mesh 20 right at once, but not yet three
    // frames into a one-second mix.
    const Case cases[] = {
        {"idle", 0, 'g', false, "green"},
        {"swap", 0, 'r', false, "red"},
        {"swap", 1, 'g', false, "green"},
        {"stretch", 0, 'g', true, "green"},
        {"stretch", 1, 'g', false, "green"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.animation) + " mixed over " + std::to_string(c.mix);
        SkeletonGame game(skeleton_test::SkeletonSprite(skeleton_test::kLayeredSkeleton));
        game.On(0, 0,
                Do("skeleton_animation_mix", {Str("idle"), Str(c.animation), Num(c.mix)}) +
                    Do("skeleton_animation_set", {Str(c.animation)}) + Do("ds_list_create", {}));
        // Draws the instance, then asks skeleton_find_slot for the slots at the centre into list
        // 0; element 0 is expected to be the topmost.
        game.On(8, 0,
                Do("draw_self", {}) + Do("skeleton_find_slot", {Num(kX), Num(kY), Num(0)}) + Print(Str("top")) +
                    Print(Call("ds_list_find_value", {Num(0), Num(0)})));
        const std::string shot = Folder() + "/skeleton_runner_layers.png";
        std::remove(shot.c_str());
        const vm_test::RunnerResult run = RunGame(game.Build(), "layers", 3, " --screenshot '" + shot + "'");
        std::ifstream file(shot, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        int32_t width = 0, height = 0;
        const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
        ASSERT_NE(pixels, nullptr) << what << "\n" << run.output;
        auto at = [&](int x, int y) { return pixels + (size_t(y) * size_t(width) + size_t(x)) * 4; };
        const uint8_t* centre = at(kX, kY);
        // Red means a red channel above 200 with green under 50, and the other way round for
        // green; each check must agree with the case.
        EXPECT_EQ(centre[0] > 200 && centre[1] < 50, c.top == 'r') << what << "\n" << run.output;
        EXPECT_EQ(centre[1] > 200 && centre[0] < 50, c.top == 'g') << what << "\n" << run.output;
        EXPECT_EQ(at(kX + 20, kY)[1] > 200, c.reachesRight) << what;
        // No green may show 32 pixels right of the centre in any case.
        EXPECT_EQ(at(kX + 32, kY)[1], 0) << what << ": no further than the key moved it";
        Image_FreeDecoded();
        unlink(shot.c_str());
        ASSERT_FALSE(After(run.output, "top").empty()) << what << "\n" << run.output;
        EXPECT_EQ(After(run.output, "top").back(), c.topSlot) << what;
    }
}

// The right corner of the bounding triangle (x of its second point in
// skeleton_get_bounds, 10 right of the instance in the setup pose) as
// deform keys move it 20 further: whole at once, part of the way while
// mixed in or half-way between two keys, and on a weighted triangle whose
// key offsets go per bone of each vertex.
TEST(SkeletonRunner, DeformKeysMoveTheVerticesOfPolygons)
{
    // Puts the same weighted vertices as the weighted collision test into the layered skeleton and
    // moves the key offset from 2 to 4. Unweighted, the second vertex's x is number 2, two numbers
    // per vertex; weighted, offsets go per bone entry, and the first vertex's two bone entries
    // take offsets 0 to 3, so the second vertex's x is at 4.
    const std::string weighted = [] {
        std::string d = skeleton_test::kLayeredSkeleton;
        const std::string plain = R"("vertices": [-10, -10, 10, -10, -10, 10])";
        d.replace(d.find(plain), plain.size(),
                  R"("vertices": [2, 0, 0, -10, 0.5, 0, -20, -10, 0.5, 1, 0, 10, -10, 1, 1, 0, -10, 10, 1])");
        const std::string key = R"("offset": 2, "vertices": [20, 0]}]}}}})";
        return d.replace(d.find(key), key.size(), R"("offset": 4, "vertices": [20, 0]}]}}}})");
    }();
    struct Case {
        const char* what;
        std::string description;
        const char* animation;
        double mix;
        int frames;
        double low, high;  // the corner's x, inclusive
    };
    // The mixed case demands a corner strictly between 10 and 30 right of the instance, at least
    // half a pixel from each; "grow" after 16 frames may land anywhere from 15 to 25.
    const Case cases[] = {
        {"setup", skeleton_test::kLayeredSkeleton, "idle", 0, 3, kX + 10, kX + 10},
        {"at once", skeleton_test::kLayeredSkeleton, "stretch", 0, 3, kX + 30, kX + 30},
        {"mixed in", skeleton_test::kLayeredSkeleton, "stretch", 1, 3, kX + 10.5, kX + 29.5},
        {"between keys", skeleton_test::kLayeredSkeleton, "grow", 0, 16, kX + 15, kX + 25},
        {"weighted", weighted, "stretch", 0, 3, kX + 30, kX + 30},
    };
    for (const Case& c : cases) {
        SkeletonGame game(skeleton_test::SkeletonSprite(c.description));
        game.On(0, 0,
                Do("skeleton_animation_mix", {Str("idle"), Str(c.animation), Num(c.mix)}) +
                    Do("skeleton_animation_set", {Str(c.animation)}));
        game.On(8, 0,
                Do("draw_self", {}) + Print(Str("corner")) +
                    Print("push.i 4\nconv.i.v\n" + Call("skeleton_get_bounds", {Num(0)}) + "call.i array_get 2\n"));
        const vm_test::RunnerResult run = RunGame(game.Build(), "deform", c.frames);
        const std::vector<std::string> corners = After(run.output, "corner");
        ASSERT_FALSE(corners.empty()) << c.what << "\n" << run.output;
        char* end = nullptr;
        const double x = std::strtod(corners.back().c_str(), &end);
        // The whole printed line must parse as a number, so a non-numeric answer fails here
        // instead of comparing as 0.
        ASSERT_TRUE(end != corners.back().c_str() && *end == '\0') << c.what << "\n" << run.output;
        EXPECT_GE(x, c.low) << c.what << "\n" << run.output;
        EXPECT_LE(x, c.high) << c.what << "\n" << run.output;
    }
}

// Each case damages one thing in the description or the atlas; the run must report exactly one
// skeleton error whose text holds the case's reason, and still end.
TEST(SkeletonRunner, DamagedSkeletonDataEndsWithTheSkeletonReport)
{
    struct Case {
        const char* what;
        std::string description;
        std::string atlas;
        const char* reason;
    };
    const std::string good = skeleton_test::kDescription, atlas = skeleton_test::kAtlas;
    const std::string layered = skeleton_test::kLayeredSkeleton;
    // Takes the text by value and replaces the first match; a missing from string gives npos, and
    // std::string::replace then throws std::out_of_range, so each pattern must exist in the
    // fixture.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // A few cases traced: half the description cuts the JSON off; the mesh names triangle corner 7
    // with only three vertices; the weighted vertex names bone 9; a count of 40000 outruns the
    // numbers given; the first parent "root" becomes "arm", so a parent comes after its child.
    const Case cases[] = {
        {"not JSON", good.substr(0, good.size() / 2), atlas, "not JSON"},
        {"triangle past the vertices",
         replace(good, R"("hitbox": {"type": "boundingbox", "vertexCount": 3)",
                 R"("hitbox": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 7])"),
         atlas, "triangle corner"},
        {"weighted vertex naming a missing bone",
         replace(good, "[-10, -10, 10, -10, -10, 10]", "[1, 9, -10, -10, 1, 1, 0, 10, -10, 1, 1, 0, -10, 10, 1]"),
         atlas, "bone that does not exist"},
        {"vertex count past the numbers", replace(good, R"("vertexCount": 3)", R"("vertexCount": 40000)"), atlas,
         "bad bone count"},
        {"parent after the child", replace(good, R"("parent": "root")", R"("parent": "arm")"), atlas, "parent"},
        {"region missing from the atlas", good, replace(atlas, "body\n", "torso\n"), "region not found"},
        {"region outside its page", good, replace(atlas, "xy: 0, 0", "xy: 8, 8"), "outside its page"},
        {"page size not numbers", good, replace(atlas, "size: 16,16", "size: 16,x"), "page size"},
        {"deform past the vertices", replace(layered, "[20, 0, 20, 0]", "[20, 0, 20, 0, 1, 1, 1]"), atlas,
         "past its vertices"},
        {"deform offset below zero",
         replace(layered, R"("offset": 2, "vertices": [20, 0]})", R"("offset": -1, "vertices": [20, 0]})"), atlas,
         "past its vertices"},
        {"deform of a region", replace(layered, R"("green": {"sheet": [)", R"("red": {"body": [)"), atlas,
         "has no vertices"},
        {"deform in a missing skin", replace(layered, R"("deform": {"default")", R"("deform": {"gold")"), atlas,
         "skin that does not exist"},
        {"deform of an attachment the skin lacks", replace(layered, R"("hit": {"hitbox": [{"time": 0, "offset")",
                                                           R"("hit": {"body": [{"time": 0, "offset")"),
         atlas, "does not hold"},
        {"draw order naming a missing slot", replace(layered, R"({"slot": "green")", R"({"slot": "blue")"), atlas,
         "slot that does not exist"},
        {"draw order moving a slot outside", replace(layered, R"("offset": -1})", R"("offset": -3})"), atlas,
         "outside the order"},
        {"draw order moving two slots onto one place",
         replace(layered, R"([{"slot": "green", "offset": -1}])",
                 R"([{"slot": "red", "offset": 1}, {"slot": "green", "offset": 0}])"),
         atlas, "onto another"},
        {"draw order naming a slot twice",
         replace(layered, R"([{"slot": "green", "offset": -1}])",
                 R"([{"slot": "green", "offset": -1}, {"slot": "green", "offset": -2}])"),
         atlas, "twice or out of setup order"},
    };
    for (const Case& c : cases) {
        SkeletonGame game(skeleton_test::SkeletonSprite(c.description, c.atlas));
        const vm_test::RunnerResult run = RunGame(game.Build(), "damaged", 2);
        EXPECT_THAT(run.output, HasSubstr("Spine Errors Detected: 1 errors found")) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.reason)) << c.what << "\n" << run.output;
        // A negative exit code is read as a crash; any normal end passes, whatever its code.
        EXPECT_GE(run.exitCode, 0) << c.what << ": the runner did not crash";
    }
}

}  // namespace skeleton_runner
