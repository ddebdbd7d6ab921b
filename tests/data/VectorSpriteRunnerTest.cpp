// Vector sprites made by the writer, through the real runner: an instance
// draws its sprite's shapes (a clip layer masking the shape above it),
// collision_shape tests points against the fill triangles placed, turned
// and scaled, the masks made from the triangles decide instance collisions,
// and a damaged vector body ends the load as a damaged game file. In this
// process every cut and every overwritten word of a body is refused or
// read without reading past it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/data/Sprite.h"
#include "runner/data/VectorSprite.h"
#include "runner/data/VectorSpriteData.h"
#include "runner/graphics/Image.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/BuiltinAnswers.h"
#include "tests/common/AsmGame.h"
#include "tests/common/ScreenshotFile.h"
#include "tools/datafile/VectorShapes.h"
#include "vm/VmTestSupport.h"

namespace vector_sprite_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using builtin_answers::Case;

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

// Item 0 (id 1): a right triangle (0, 0), (16, 0), (0, 16) in red.
// Item 1 (id 2): a 16 x 16 green square. Item 2 (id 3): an 8 x 8 square at
// (4, 4), the clip shape. Item 3 (id 4): a blue bar drawn as a stroke.
// Item 4 (id 5): the square with a linear gradient, black to white.
datafile::VectorSpriteDesc Shapes()
{
    datafile::VectorSpriteDesc v;
    datafile::VectorTrianglesDesc triangle{kRed, {{0, 0}, {16, 0}, {0, 16}}, {{0, 1, 2}}};
    datafile::VectorTrianglesDesc square{kGreen, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}}};
    datafile::VectorTrianglesDesc clip{kRed, {{4, 4}, {12, 4}, {12, 12}, {4, 12}}, {{0, 1, 2}, {0, 2, 3}}};
    datafile::VectorTrianglesDesc bar{kBlue, {{0, 0}, {16, 0}, {16, 2}, {0, 2}}, {{0, 1, 2}, {0, 2, 3}}, true};
    // Black to white from left to right: x in twips 0 .. 320 to -16384 .. 16384.
    datafile::VectorTrianglesDesc ramp = square;
    ramp.gradient = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    ramp.gradientMatrix = {32768.0f / 320.0f, 0, -16384, 0, 1, 0};
    v.shapes = {{1, {triangle}}, {2, {square}}, {3, {clip}}, {4, {bar}}, {5, {ramp}}};
    return v;
}

// Sprite 0, one frame: the triangle, the bar below it at y 20 and the
// gradient square right of it at x 24.
// Sprite 1, one frame: the clip shape (depth 1, clip depth 5) masking the
// square (depth 2); the square again unmasked at depth 6, moved right by 24.
// Masks of `masks` x `masks` pixels when not 0.
std::vector<uint8_t> SpriteData(int sprite, int32_t masks)
{
    datafile::VectorSpriteDesc v = Shapes();
    datafile::VectorPlacementDesc triangle{.item = 0};
    datafile::VectorPlacementDesc bar{.item = 3, .depth = 2};
    bar.matrix = {1, 0, 0, 0, 1, 20};
    datafile::VectorPlacementDesc clip{.item = 2, .depth = 1, .clipDepth = 5};
    datafile::VectorPlacementDesc masked{.item = 1, .depth = 2};
    datafile::VectorPlacementDesc open{.item = 1, .depth = 6};
    open.matrix = {1, 0, 24, 0, 1, 0};
    datafile::VectorPlacementDesc ramp{.item = 4, .depth = 3};
    ramp.matrix = {1, 0, 24, 0, 1, 0};
    if (sprite == 0)
        v.frames = {{triangle, bar, ramp}};
    else
        v.frames = {{clip, masked, open}};
    v.maskWidth = v.maskHeight = masks;
    return datafile::VectorSprite_Encode(v);
}

datafile::SpriteDesc VectorSpriteDesc(const std::string& name, const std::vector<uint8_t>& data)
{
    datafile::SpriteDesc s;
    s.name = name;
    s.width = s.height = 40;
    s.bboxMode = 2;
    s.bbox = {0, 0, 39, 39};
    s.vectorData = data;
    return s;
}

// Objects o_tri (sprite 0 at (4, 4)) and o_clip (sprite 1 at (4, 28)),
// both drawn by their default drawing; the room's creation code runs
// `code`. Sprite 0 is `first`, made with masks when asked.
datafile::DataFileDesc DrawGame(const std::vector<uint8_t>& first, const std::string& code)
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100002;
    game.desc.sprites.push_back(VectorSpriteDesc("spr_tri", first));
    game.desc.sprites.push_back(VectorSpriteDesc("spr_clip", SpriteData(1, 0)));
    datafile::ObjectDesc tri;
    tri.name = "o_tri";
    tri.sprite = 0;
    datafile::ObjectDesc clip = tri;
    clip.name = "o_clip";
    clip.sprite = 1;
    game.desc.objects = {tri, clip};
    datafile::RoomDesc& room = game.AddRoom(code);
    room.instances = {{.x = 4, .y = 4, .object = 0, .id = 100001}, {.x = 4, .y = 28, .object = 1, .id = 100002}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001, 100002};
    room.layers = {layer};
    return game.Assemble();
}

TEST(VectorSpriteRunner, InstancesDrawTheirShapesAndClipLayersMaskWhatLiesAbove)
{
    const std::string shot = Screenshot_Path("vector_sprite_draw");
    const auto result = vm_test::RunRunner(DrawGame(SpriteData(0, 0), "push.i 0\nconv.i.v\npopz.v\n"), "vector_draw",
                                           "-noerrors --frames 2 --screenshot '" + shot + "'",
                                           "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const ScreenshotPixels read = Screenshot_Read(shot);
    const int32_t width = read.width;
    const uint8_t* pixels = read.pixels.empty() ? nullptr : read.pixels.data();
    ASSERT_NE(pixels, nullptr) << result.output;
    auto at = [&](int x, int y) {
        const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::vector<int>{p[0] > 128, p[1] > 128, p[2] > 128};
    };
    const std::vector<int> red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, black{0, 0, 0};
    struct Probe {
        int x, y;
        std::vector<int> colour;
        const char* what;
    } probes[] = {
        {4 + 2, 4 + 2, red, "inside the triangle"},
        {4 + 14, 4 + 14, black, "inside its box, outside the triangle"},
        {4 + 8, 4 + 21, blue, "the stroke"},
        {4 + 8, 28 + 8, green, "the square inside the clip shape"},
        {4 + 2, 28 + 2, black, "the square outside the clip shape"},
        {4 + 24 + 2, 28 + 2, green, "the square above the clip depth, unmasked"},
        {60, 2, black, "nothing drawn"},
        {4 + 24 + 1, 4 + 8, black, "the gradient's dark end"},
        {4 + 24 + 15, 4 + 8, std::vector<int>{1, 1, 1}, "the gradient's light end"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << " at " << p.x << ", " << p.y;
}

enum class FillKind { Solid, Gradient, Bitmap };

// A red 16 x 16 square whose right edge has an anti-aliasing fringe
// reaching about a pixel further right; red as a solid fill, a gradient
// from red to red, or a 1 x 1 red bitmap repeated.
std::vector<uint8_t> FringedSquare(FillKind kind = FillKind::Solid)
{
    datafile::VectorSpriteDesc v;
    datafile::VectorTrianglesDesc square{kRed, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}}};
    square.fringeEdges = {{1, 2}};
    square.fringeOffsets = {{0, 0}, {1, 0}, {1, 0}, {0, 0}};
    if (kind == FillKind::Gradient)
        square.gradient = {{0, kRed}, {255, kRed}};
    if (kind == FillKind::Bitmap) {
        // One pixel stored blue, green, red, alpha.
        v.bitmaps = {{.id = 50, .format = 6, .width = 1, .height = 1, .blocks = {{{0, 0, 255, 255}, {}, {}}}}};
        square.bitmapId = 50;
    }
    v.shapes = {{1, {square}}};
    v.frames = {{datafile::VectorPlacementDesc{}}};
    return datafile::VectorSprite_Encode(v);
}

// The red channel at (x, y) of the last frame of a run of `game`.
int RedAt(const datafile::DataFileDesc& game, int x, int y)
{
    const std::string shot = Screenshot_Path("vector_sprite_fringe");
    const auto result = vm_test::RunRunner(game, "vector_fringe", "-noerrors --frames 2 --screenshot '" + shot + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const ScreenshotPixels read = Screenshot_Read(shot);
    const int32_t width = read.width;
    const uint8_t* pixels = read.pixels.empty() ? nullptr : read.pixels.data();
    const int red = pixels != nullptr && x < width && y < read.height ? pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]
                                                                   : -1;
    return red;
}

TEST(VectorSpriteRunner, WithAntiAliasingOnAFringeFadesTheEdge)
{
    const std::string on = Call("draw_enable_swf_aa", {Num(1)}) + "popz.v\n";
    const std::string off = "push.i 0\nconv.i.v\npopz.v\n";
    const struct {
        FillKind kind;
        const char* what;
    } kinds[] = {{FillKind::Solid, "solid"}, {FillKind::Gradient, "gradient"}, {FillKind::Bitmap, "bitmap"}};
    for (const auto& k : kinds) {
        // The square of o_tri covers x 4 .. 20; the pixel at x 20 is the fringe's.
        EXPECT_EQ(RedAt(DrawGame(FringedSquare(k.kind), off), 20, 12), 0)
            << k.what << ": no fringe without anti-aliasing";
        const int fringe = RedAt(DrawGame(FringedSquare(k.kind), on), 20, 12);
        EXPECT_GT(fringe, 20) << k.what << ": the fringe covers part of the pixel";
        EXPECT_LT(fringe, 235) << k.what << ": and fades out";
        EXPECT_GT(RedAt(DrawGame(FringedSquare(k.kind), on), 12, 12), 235) << k.what << ": the inside stays solid";
    }
}

// collision_shape (sprite, shape id, x, y, angle, xscale, yscale, px, py)
// on the triangle of id 1, whose corners are a (0, 0), b (16, 0), c (0, 16).
std::string Shape(double id, double x, double y, double angle, double scale, double px, double py)
{
    return Call("collision_shape",
                {Num(0), Num(id), Num(x), Num(y), Num(angle), Num(scale), Num(scale), Num(px), Num(py)});
}

TEST(VectorSpriteRunner, PointsAreTestedAgainstThePlacedTrianglesAndMasksComeFromThem)
{
    const std::vector<Case> cases = {
        {"vertex a", Shape(1, 10, 10, 0, 1, 10, 10), "1", ""},
        {"on the edge from b to c", Shape(1, 10, 10, 0, 1, 18, 18), "0", ""},
        {"inside", Shape(1, 10, 10, 0, 1, 13, 13), "1", ""},
        {"left of the triangle", Shape(1, 10, 10, 0, 1, 9, 13), "0", ""},
        {"scaled twice", Shape(1, 10, 10, 0, 2, 35, 12), "1", ""},
        {"not scaled", Shape(1, 10, 10, 0, 1, 35, 12), "0", ""},
        {"turned 90 degrees counter-clockwise", Shape(1, 10, 10, 90, 1, 13, 7), "1", ""},
        {"where it was before turning", Shape(1, 10, 10, 90, 1, 13, 13), "0", ""},
        {"the square's far corner", Shape(2, 10, 10, 0, 1, 25, 25), "1", ""},
        {"no shape with that id", Shape(9, 10, 10, 0, 1, 10, 10), "0", ""},
        // Instance 100001 (object 0) stands at (4, 4) on frame 0, whose mask
        // is the triangle.
        {"the mask inside the triangle", Call("position_meeting", {Num(4 + 3), Num(4 + 3), Num(0)}), "1", ""},
        {"the mask's box, outside the triangle", Call("position_meeting", {Num(4 + 14), Num(4 + 14), Num(0)}), "0",
         ""},
        {"the masks' width", Call("sprite_get_width", {Num(0)}), "40", ""},
        {"the timeline's frames", Call("sprite_get_number", {Num(1)}), "1", ""},
        {"the anti-aliasing level at start", Call("draw_get_swf_aa_level", {}), "1", ""},
    };
    const auto result = vm_test::RunRunner(
        DrawGame(SpriteData(0, 40), builtin_answers::Code(cases)), "vector_collision");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    builtin_answers::Expect(result.output, cases);
}

void PutWord(std::vector<uint8_t>& bytes, size_t word, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(word * 4 + size_t(i)) = uint8_t(value >> (8 * i));
}

// Sprite 0's data in words: 0 header, 1 version, 2 item count, 3-4 kind and
// id, 5-8 shape header, 9 subshape count, 10-12 fill, line and record
// counts, 13-14 the solid fill, 15-26 the geometry record's header (15 its
// word, 16 fill style, 17 line style, 18 point count, 20 triangle count),
// 27-32 the points, 33-35 the triangle; its frame's two placed objects are
// the last 75 words (the second one's item is the 49th from the end).
TEST(VectorSpriteRunner, ADamagedVectorBodyEndsTheLoadAsADamagedGameFile)
{
    struct Damage {
        const char* what;
        size_t word;  // from the end when `fromEnd`
        bool fromEnd;
        uint32_t value;
        const char* reason;
    } damages[] = {
        {"item count", 2, false, 99999, "99999 items do not fit"},
        {"fill style", 16, false, 5, "fill style 5 of 1"},
        {"point count", 18, false, 0x10000000, "268435456 fill points do not fit"},
        {"triangle vertex", 34, false, 7, "a fill triangle names vertex 7 of 3"},
        {"placed item", 49, true, 9, "a placed object names item 9 of 5"},
        {"frame count", 0, false, 0, ""},  // cut instead: see below
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> data = SpriteData(0, 0);
        if (d.reason[0] == 0)
            data.resize(100);
        else
            PutWord(data, d.fromEnd ? data.size() / 4 - d.word : d.word, d.value);
        const auto result = vm_test::RunRunner(DrawGame(data, "push.i 0\nconv.i.v\npopz.v\n"), "vector_damaged");
        EXPECT_EQ(result.exitCode, 1) << d.what << "\n" << result.output;
        const std::string expected = std::string("The game file is damaged: chunk SPRT: sprite \"spr_tri\": its vector "
                                                 "data is damaged: ") + d.reason;
        EXPECT_NE(result.output.find(expected), std::string::npos) << d.what << "\n" << result.output;
    }
}

// Every cut of a body (with masks) is refused; every word overwritten
// with a large, a negative or a zero value is refused or read, and never
// read past: the sanitizers watch the reads.
TEST(VectorSpriteData, EveryCutIsRefusedAndNoOverwrittenWordReadsPastTheData)
{
    const std::vector<uint8_t> whole = SpriteData(0, 40);
    {
        CSprite sprite;
        sprite.fromDataFile = true;
        std::string why;
        ASSERT_TRUE(VectorSprite_Load(&sprite, whole.data(), uint32_t(whole.size()), 0, 0, &why)) << why;
        EXPECT_EQ(sprite.frameCount, 1);
        EXPECT_EQ(sprite.width, 40);
        EXPECT_TRUE(sprite.masksBuilt);
    }
    for (size_t size = 0; size + 4 <= whole.size(); size += 4) {
        // The copy is exactly `size` bytes long, so a read past it is seen.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        CSprite sprite;
        std::string why;
        EXPECT_FALSE(VectorSprite_Load(&sprite, cut.data(), uint32_t(cut.size()), 0, 0, &why)) << size;
        EXPECT_NE(why, "") << size;
    }
    for (size_t word = 0; word < whole.size() / 4; ++word)
        for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0u, 0x10000u}) {
            std::vector<uint8_t> data = whole;
            PutWord(data, word, value);
            CSprite sprite;
            VectorSprite_Load(&sprite, data.data(), uint32_t(data.size()), 0, 0);
        }
}

// The colour between two stops takes its channels from both ends in
// 256ths: black at 0 and white at 255 give 127 at ratio 128 (and an alpha
// of 254 from two opaque ends).
TEST(VectorSpriteData, GradientColoursLieBetweenTheirStops)
{
    VectorFill fill;
    fill.kind = VectorFill_Gradient;
    fill.stops = {{64, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    const struct {
        int32_t ratio;
        uint32_t colour;
    } cases[] = {
        {0, 0xFF000000u},    // below the first stop
        {-5, 0xFF000000u},   // clamped to 0
        {64, 0xFF000000u},   // on the first stop
        {255, 0xFFFFFFFFu},  // on the last
        {300, 0xFFFFFFFFu},  // clamped to 255
        // t = 96 x 256 / 191 = 128; each term truncated on its own, so
        // 255 to 255 gives 127 + 127 = 254.
        {160, 0xFE7F7F7Fu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VectorGradient_ColourAt(fill, c.ratio), c.colour) << c.ratio;
    fill.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    EXPECT_EQ(VectorGradient_ColourAt(fill, 128), 0xFE7F7F7Fu);
    fill.stops.clear();
    EXPECT_EQ(VectorGradient_ColourAt(fill, 128), 0u) << "no stops";
}

}  // namespace vector_sprite_runner
