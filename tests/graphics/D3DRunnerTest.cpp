// The older 3-D built-ins in the real runner: writer-made games of the
// older object model draw shapes, lit and fogged floors and models in an
// object's draw event, and the last frame is read back from --screenshot;
// camera and world-transform built-ins are compared with the matrix
// builders inside the script.

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "runner/graphics/Image.h"
#include "vm/VmTestSupport.h"

namespace d3d_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;

constexpr int kWidth = 64, kHeight = 48;

std::string Do(const std::string& name, std::initializer_list<double> args)
{
    std::vector<std::string> values;
    for (double a : args)
        values.push_back(Num(a));
    return Call(name, values) + "popz.v\n";
}

// A game of the older object model: room r0 runs `creation` and holds one
// instance of an object whose draw event runs `draw`.
datafile::DataFileDesc DrawGame(const std::string& creation, const std::string& draw)
{
    AsmGame game;
    game.desc.header.objectModel = 0;
    game.desc.header.lastInstanceId = 100001;
    datafile::ObjectDesc painter;
    painter.name = "o_painter";
    painter.events = {{8, 0, game.AddCode("kwl_Object_o_painter_Draw_0", draw)}};
    game.desc.objects = {painter};
    datafile::RoomDesc& room = game.AddRoom(creation);
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    return game.Assemble();
}

struct Pixel {
    int r = -1, g = -1, b = -1;
};

struct Shot {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    Pixel At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return Pixel{p[0], p[1], p[2]};
    }
};

// Two frames in the runner beside the test program; the last as saved.
Shot RunAndCapture(const datafile::DataFileDesc& desc, const std::string& name, std::string* output)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string shot = folder + "/d3d_runner_" + name + ".png";
    std::remove(shot.c_str());
    *output = vm_test::RunRunner(desc, "d3d_" + name, "-noerrors --frames 2 --screenshot '" + shot + "'",
                                 "SDL_VIDEODRIVER=offscreen")
                  .output;
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Shot frame;
    if (const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &frame.width, &frame.height, false))
        frame.pixels.assign(pixels, pixels + size_t(frame.width) * size_t(frame.height) * 4);
    Image_FreeDecoded();
    unlink(shot.c_str());
    return frame;
}

// The camera looks straight at the room (y down, depth 1..32000 from
// z -16000) so that pixels are room coordinates and smaller z is nearer.
const std::string kRoomCamera = Do("d3d_set_projection_ortho", {0, 0, kWidth, kHeight, 0});

// A floor over the whole room at depth z, its normal facing +z (away).
std::string Floor(double z) { return Do("d3d_draw_floor", {0, 0, z, kWidth, kHeight, z, -1, 1, 1}); }
// A block over the middle of the room, nearer than the floor.
const std::string kBlock = Do("d3d_draw_block", {16, 16, 0, 48, 32, 10, -1, 1, 1});

bool IsRed(Pixel p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool IsBlue(Pixel p) { return p.r < 50 && p.g < 50 && p.b > 200; }
bool IsGreen(Pixel p) { return p.r < 50 && p.g > 100 && p.b < 50; }
bool IsWhite(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// Lighting is worked out at the vertices: a point light near the floor's
// middle reaches its far corners at a slant.
bool IsBright(Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; }
bool IsBlack(Pixel p) { return p.r < 50 && p.g < 50 && p.b < 50; }

TEST(D3DRunner, DepthTestingHidesWhatIsBehindWhicheverIsDrawnFirst)
{
    const std::string red = Do("draw_set_colour", {0x0000FF}), blue = Do("draw_set_colour", {0xFF0000});
    struct Case {
        const char* name;
        std::string draw;
        bool blockShows;
    };
    const Case cases[] = {
        {"block_first", kRoomCamera + red + kBlock + blue + Floor(100), true},
        {"floor_first", kRoomCamera + blue + Floor(100) + red + kBlock, true},
        // Without hidden-surface removal the later floor paints over.
        {"not_hidden", kRoomCamera + Do("d3d_set_hidden", {0}) + red + kBlock + blue + Floor(100), false},
    };
    for (const Case& c : cases) {
        std::string output;
        const Shot shot = RunAndCapture(DrawGame(Do("d3d_start", {}), c.draw), c.name, &output);
        ASSERT_EQ(shot.width, kWidth) << c.name << "\n" << output;
        EXPECT_EQ(IsRed(shot.At(32, 24)), c.blockShows) << c.name;
        EXPECT_EQ(IsBlue(shot.At(32, 24)), !c.blockShows) << c.name;
        for (auto [x, y] : {std::pair{4, 4}, std::pair{60, 44}, std::pair{32, 40}})
            EXPECT_TRUE(IsBlue(shot.At(x, y))) << c.name << " floor at " << x << ", " << y;
    }
}

TEST(D3DRunner, LightsAndFogChangeTheFloorsPixels)
{
    const std::string white = Do("draw_set_colour", {0xFFFFFF});
    const std::string lit = Do("d3d_set_lighting", {1});
    struct Case {
        const char* name;
        std::string setup;
        bool (*expected)(Pixel);
    };
    const Case cases[] = {
        {"unlit", "", IsWhite},
        {"no_light", lit, IsBlack},
        // Lights behind the floor (as seen from the camera) reach the side
        // its normal faces.
        {"facing_light", lit + Do("d3d_light_define_direction", {0, 0, 0, -1, 0xFFFFFF}) + Do("d3d_light_enable", {0, 1}),
         IsWhite},
        {"light_from_behind",
         lit + Do("d3d_light_define_direction", {0, 0, 0, 1, 0xFFFFFF}) + Do("d3d_light_enable", {0, 1}), IsBlack},
        {"defined_not_enabled", lit + Do("d3d_light_define_direction", {0, 0, 0, -1, 0xFFFFFF}), IsBlack},
        {"point_light_in_range",
         lit + Do("d3d_light_define_point", {3, 32, 24, 150, 200, 0xFFFFFF}) + Do("d3d_light_enable", {3, 1}), IsBright},
        {"point_light_out_of_range",
         lit + Do("d3d_light_define_point", {3, 32, 24, 150, 20, 0xFFFFFF}) + Do("d3d_light_enable", {3, 1}), IsBlack},
        {"ambient_green", lit + Do("d3d_light_define_ambient", {0x00FF00}), IsGreen},
        // The floor is 16100 from the eye: inside a fog that ends before
        // it, beyond the reach of one that starts after it.
        {"fogged", Do("d3d_set_fog", {1, 0xFF0000, 16000, 16050}), IsBlue},
        {"fog_beyond", Do("d3d_set_fog", {1, 0xFF0000, 16200, 16300}), IsWhite},
    };
    for (const Case& c : cases) {
        std::string output;
        const Shot shot = RunAndCapture(DrawGame(Do("d3d_start", {}), kRoomCamera + c.setup + white + Floor(100)),
                                        c.name, &output);
        ASSERT_EQ(shot.width, kWidth) << c.name << "\n" << output;
        const Pixel p = shot.At(32, 24);
        EXPECT_TRUE(c.expected(p)) << c.name << ": " << p.r << ", " << p.g << ", " << p.b << "\n" << output;
    }
}

TEST(D3DRunner, TheRecorderReplaysAModelInTheDrawColourAndKeepsOwnColours)
{
    // Model 0 follows the draw colour: drawn red on the left, then green on
    // the right from the same recording. Model 1's vertices are blue of
    // their own and stay blue under a green draw colour.
    const std::string creation =
        Do("d3d_start", {}) + Print(Call("d3d_model_create", {})) + Print(Call("d3d_model_create", {})) +
        Do("d3d_model_block", {0, 0, 0, 0, 16, 16, 10, 1, 1}) + Do("d3d_model_primitive_begin", {1, 4}) +
        Do("d3d_model_vertex_colour", {1, 0, 0, 0, 0xFF0000, 1}) +
        Do("d3d_model_vertex_colour", {1, 16, 0, 0, 0xFF0000, 1}) +
        Do("d3d_model_vertex_colour", {1, 0, 16, 0, 0xFF0000, 1}) + Do("d3d_model_primitive_end", {1});
    const std::string draw = kRoomCamera + Do("draw_set_colour", {0x0000FF}) +
                             Do("d3d_model_draw", {0, 4, 4, 0, -1}) + Do("draw_set_colour", {0x00FF00}) +
                             Do("d3d_model_draw", {0, 40, 4, 0, -1}) + Do("d3d_model_draw", {1, 4, 28, 0, -1});
    std::string output;
    const Shot shot = RunAndCapture(DrawGame(creation, draw), "recorder", &output);
    ASSERT_EQ(shot.width, kWidth) << output;
    EXPECT_THAT(output, HasSubstr("0\n1\n"));
    EXPECT_TRUE(IsRed(shot.At(12, 12))) << output;
    EXPECT_TRUE(IsGreen(shot.At(48, 12)));
    EXPECT_TRUE(IsBlue(shot.At(8, 32)));
    EXPECT_TRUE(IsBlack(shot.At(17, 44))) << "beyond model 1's triangle";
    EXPECT_TRUE(IsBlack(shot.At(30, 12))) << "between the two draws of model 0";
}

}  // namespace d3d_runner
