// Vertex buffers and pixel reads in the real runner: a writer-made game
// builds a red buffer and a frozen green one, submits both every frame,
// reads pixels back with draw_getpixel(_ext) and surface_getpixel(_ext),
// and saves the screen with screen_save and screen_save_part; the saved
// files and the --screenshot frame show the drawn colours. Misuse that
// only a device can reach (frozen buffers) ends the run with its report.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/graphics/Image.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace vertex_buffer_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;

std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }
std::string Set(const std::string& name, const std::string& valueCode)
{
    return valueCode + "pop.v.v global." + name + "\n";
}
std::string Drop(const std::string& valueCode) { return valueCode + "popz.v\n"; }

// Makes global.f, a format of 2-D position and colour.
std::string MakeFormat()
{
    return Drop(Call("vertex_format_begin", {})) + Drop(Call("vertex_format_add_position", {})) +
           Drop(Call("vertex_format_add_colour", {})) + Set("f", Call("vertex_format_end", {}));
}

// Builds global.<name> as two triangles covering (x0, y0)-(x1, y1) in one
// colour, closed and ready to submit.
std::string MakeRectangle(const std::string& name, double x0, double y0, double x1, double y1, double colour)
{
    std::string code = Set(name, Call("vertex_create_buffer", {})) + Drop(Call("vertex_begin", {Global(name), Global("f")}));
    const double corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners)
        code += Drop(Call("vertex_position", {Global(name), Num(c[0]), Num(c[1])})) +
                Drop(Call("vertex_colour", {Global(name), Num(colour), Num(1)}));
    return code + Drop(Call("vertex_end", {Global(name)}));
}

// A 64 x 48 room on a black background with one instance of an object
// whose create, step and draw events are the given code (empty: none).
datafile::DataFileDesc Game(const std::string& create, const std::string& step, const std::string& draw)
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    datafile::ObjectDesc object;
    object.name = "o_vb";
    object.events = {{0, 0, game.AddCode("kwl_Object_o_vb_Create_0", create)}};
    if (!step.empty())
        object.events.push_back({3, 0, game.AddCode("kwl_Object_o_vb_Step_0", step)});
    if (!draw.empty())
        object.events.push_back({8, 0, game.AddCode("kwl_Object_o_vb_Draw_0", draw)});
    game.desc.objects.push_back(object);
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 64;
    room.height = 48;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc background{.name = "Background", .id = 1, .kind = 1, .depth = 100};
    background.background.colour = 0xFF000000;
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 2, .kind = 2, .depth = 0};
    instances.instances = {100001};
    room.layers = {background, instances};
    game.desc.rooms.push_back(room);
    return game.Assemble();
}

struct Picture {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    std::array<int, 4> At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Picture ReadPNG(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Picture picture;
    if (const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &picture.width, &picture.height, false))
        picture.pixels.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
    Image_FreeDecoded();
    return picture;
}

std::filesystem::path Find(const std::filesystem::path& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path();
    return {};
}

const std::array<int, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

TEST(VertexBufferRunner, SubmittedAndFrozenBuffersDrawAndReadBackInTheirColours)
{
    const std::string create =
        MakeFormat() + MakeRectangle("vb", 0, 0, 32, 24, 0x0000FF) + MakeRectangle("fz", 32, 0, 64, 24, 0x00FF00) +
        Drop(Call("vertex_freeze", {Global("fz")})) + Set("s", Call("surface_create", {Num(8), Num(8)})) +
        Drop(Call("surface_set_target", {Global("s")})) + Drop(Call("draw_clear", {Num(0xFF0000)})) +
        Drop(Call("surface_reset_target", {})) + Print(Str("surface")) +
        Print(Call("surface_getpixel", {Global("s"), Num(1), Num(1)})) +
        Print(Call("surface_getpixel_ext", {Global("s"), Num(1), Num(1)})) + Print(Str("sizes")) +
        Print(Call("vertex_get_number", {Global("vb")})) + Print(Call("vertex_get_buffer_size", {Global("fz")}));
    const std::string draw = Drop(Call("vertex_submit", {Global("vb"), Num(4), Num(-1)})) +
                             Drop(Call("vertex_submit", {Global("fz"), Num(4), Num(-1)})) + Print(Str("pixels")) +
                             Print(Call("draw_getpixel", {Num(8), Num(8)})) +
                             Print(Call("draw_getpixel_ext", {Num(40), Num(8)})) +
                             Print(Call("draw_getpixel", {Num(8), Num(40)})) +
                             // Half-transparent white leaves the frame's alpha below 255 there.
                             Drop(Call("draw_set_alpha", {Num(0.5)})) + Drop(Call("draw_set_colour", {Num(0xFFFFFF)})) +
                             Drop(Call("draw_rectangle", {Num(50), Num(30), Num(60), Num(40), Num(0)})) +
                             Drop(Call("draw_set_alpha", {Num(1)})) + Print(Str("alpha")) +
                             Print(Call("draw_getpixel_ext", {Num(55), Num(35)}));
    const std::string step = Drop(Call("screen_save", {Str("shot.png")})) +
                             Drop(Call("screen_save_part", {Str("part.png"), Num(-10), Num(-10), Num(50), Num(50)}));

    char folderTemplate[] = "/tmp/vertex_buffer_runner_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path home(folderTemplate);
    const std::filesystem::path screenshot = home / "frame.png";
    const auto result = vm_test::RunRunner(Game(create, step, draw), "vertex_buffers",
                                           "-noerrors --frames 3 --screenshot '" + screenshot.string() + "'",
                                           "XDG_DATA_HOME='" + home.string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Blue in the surface; 6 vertices; the frozen buffer keeps its block size.
    EXPECT_THAT(result.output, HasSubstr("surface\n16711680\n4294901760\nsizes\n6\n32768\n"));
    // Red, opaque green (alpha on top, as a signed number) and the background.
    EXPECT_THAT(result.output, HasSubstr("pixels\n255\n-16711936\n0\nalpha\n"));
    // The frame holds an alpha below 255 under the half-transparent white...
    const size_t alphaAt = result.output.find("alpha\n");
    ASSERT_NE(alphaAt, std::string::npos);
    const uint32_t blended = uint32_t(int32_t(std::stod(result.output.substr(alphaAt + 6))));
    EXPECT_LT(blended >> 24, 255u);

    const Picture frame = ReadPNG(screenshot);
    ASSERT_EQ(frame.width, 64) << result.output;
    EXPECT_EQ(frame.At(8, 8), kRed);
    EXPECT_EQ(frame.At(40, 8), kGreen);
    EXPECT_EQ(frame.At(8, 40), kBlack);

    const Picture shot = ReadPNG(Find(home, "shot.png"));
    ASSERT_EQ(shot.width, 64) << result.output;
    ASSERT_EQ(shot.height, 48);
    EXPECT_EQ(shot.At(8, 8), kRed);
    EXPECT_EQ(shot.At(63, 23), kGreen);
    EXPECT_EQ(shot.At(63, 47), kBlack);
    // ... and the saved picture is opaque there all the same.
    EXPECT_EQ(shot.At(55, 35)[3], 255);
    EXPECT_GT(shot.At(55, 35)[0], 0);

    // The part off the window's top-left corner is cut away.
    const Picture part = ReadPNG(Find(home, "part.png"));
    ASSERT_EQ(part.width, 40) << result.output;
    ASSERT_EQ(part.height, 40);
    EXPECT_EQ(part.At(0, 0), kRed);
    EXPECT_EQ(part.At(39, 0), kGreen);
    EXPECT_EQ(part.At(0, 39), kBlack);
    std::filesystem::remove_all(home);
}

// Every refusal is fatal the same way: the report, then the run ends at
// once with exit code 1; the code after the misused call never runs and no
// later frame draws.
TEST(VertexBufferRunner, MisuseEndsTheRunAtOnceWithItsReport)
{
    const std::string frozen = MakeFormat() + MakeRectangle("b", 0, 0, 8, 8, 0xFFFFFF) +
                               Drop(Call("vertex_freeze", {Global("b")}));
    const std::string begun = MakeFormat() + Set("b", Call("vertex_create_buffer", {})) +
                              Drop(Call("vertex_begin", {Global("b"), Global("f")}));
    const struct {
        const char* name;
        std::string create;
        const char* message;
    } cases[] = {
        {"not_begun", Set("b", Call("vertex_create_buffer", {})) +
                          Drop(Call("vertex_position", {Global("b"), Num(1), Num(2)})),
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"twice", begun + Drop(Call("vertex_position", {Global("b"), Num(1), Num(2)})) +
                      Drop(Call("vertex_position", {Global("b"), Num(1), Num(2)})),
         "VERTEX BUILDER: element already written, must write the whole vertex first"},
        {"past_format", begun + Drop(Call("vertex_normal", {Global("b"), Num(0), Num(0), Num(1)})),
         "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"unfinished", Set("b", Call("vertex_create_buffer", {})) + Drop(Call("vertex_submit", {Global("b"), Num(4), Num(-1)})),
         "vertex_submit: Must finish with vertex_end() before submitting."},
        {"frozen_fan", frozen + Drop(Call("vertex_submit", {Global("b"), Num(6), Num(-1)})),
         "vertex_submit: Primitive type error."},
        {"frozen_begin", frozen + Drop(Call("vertex_begin", {Global("b"), Global("f")})),
         "Illegal vertex buffer specified"},
        {"frozen_twice", frozen + Drop(Call("vertex_freeze", {Global("b")})),
         "vertex_freeze: Illegal vertex buffer specified."},
        {"create_with_argument", Drop(Call("vertex_create_buffer", {Num(1)})),
         "vertex_create_buffer: Illegal argument count"},
        {"half_vertex_end", begun + Drop(Call("vertex_position", {Global("b"), Num(1), Num(2)})) +
                                Drop(Call("vertex_end", {Global("b")})),
         "Must finish writing vertex before end."},
        {"delete_unknown", Drop(Call("vertex_delete_buffer", {Num(99)})),
         "vertex_delete_buffer: Invalid vertex buffer specified"},
    };
    const std::string step = Print(Str("a later step"));
    for (const auto& c : cases) {
        const auto result =
            vm_test::RunRunner(Game(c.create + Print(Str("after")), step, ""), c.name, "-noerrors --frames 3");
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.message)) << c.name;
        EXPECT_THAT(result.output, HasSubstr("FATAL ERROR")) << c.name;
        EXPECT_THAT(result.output, ::testing::Not(HasSubstr("after\n"))) << c.name << "\n" << result.output;
        EXPECT_THAT(result.output, ::testing::Not(HasSubstr("a later step"))) << c.name;
        EXPECT_THAT(result.output, ::testing::Not(HasSubstr("AddressSanitizer"))) << c.name;
    }
}

}  // namespace vertex_buffer_runner
