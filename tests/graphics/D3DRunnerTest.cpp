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
#include "common/ScreenshotFile.h"
#include "functions/SaveAreaRunner.h"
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

struct Shot : ScreenshotPixels {
    Pixel At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return Pixel{p[0], p[1], p[2]};
    }
};

// Two frames in the runner beside the test program; the last as saved.
Shot RunAndCapture(const datafile::DataFileDesc& desc, const std::string& name, std::string* output)
{
    const std::string shot = Screenshot_Path("d3d_runner_" + name);
    *output = vm_test::RunRunner(desc, "d3d_" + name, "-noerrors --frames 2 --screenshot '" + shot + "'",
                                 "SDL_VIDEODRIVER=offscreen")
                  .output;
    Shot frame{Screenshot_Read(shot)};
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

// The colour a lit or fogged floor strip should show.
enum class Shade { White, Black, Bright, Green, Blue };

bool Shows(Shade shade, Pixel p)
{
    switch (shade) {
    case Shade::White:
        return IsWhite(p);
    case Shade::Black:
        return IsBlack(p);
    case Shade::Bright:
        return IsBright(p);
    case Shade::Green:
        return IsGreen(p);
    case Shade::Blue:
        return IsBlue(p);
    }
    return false;
}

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
        // Leaving 3-D mode turns depth testing off even after hidden was
        // asked for again.
        {"ended", kRoomCamera + Do("d3d_set_hidden", {1}) + Do("d3d_end", {}) + red + kBlock + blue + Floor(100), false},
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

// Each case lights or fogs its own 5-pixel strip of floor in one frame,
// and puts the state back for the next.
TEST(D3DRunner, LightsAndFogChangeTheFloorsPixels)
{
    const std::string white = Do("draw_set_colour", {0xFFFFFF});
    const std::string lit = Do("d3d_set_lighting", {1});
    const std::string reset = Do("d3d_set_lighting", {0}) + Do("d3d_light_enable", {0, 0}) +
                              Do("d3d_light_enable", {3, 0}) + Do("d3d_light_define_ambient", {0}) +
                              Do("d3d_set_fog", {0, 0, 0, 0});
    auto stripCentre = [](int i) { return 4.5 + 5.0 * i; };
    struct Case {
        const char* name;
        std::string setup;
        Shade expected;
    };
    const Case cases[] = {
        {"unlit", "", Shade::White},
        {"no_light", lit, Shade::Black},
        // Lights behind the floor (as seen from the camera) reach the side
        // its normal faces.
        {"facing_light", lit + Do("d3d_light_define_direction", {0, 0, 0, -1, 0xFFFFFF}) + Do("d3d_light_enable", {0, 1}),
         Shade::White},
        {"light_from_behind",
         lit + Do("d3d_light_define_direction", {0, 0, 0, 1, 0xFFFFFF}) + Do("d3d_light_enable", {0, 1}), Shade::Black},
        {"defined_not_enabled", lit + Do("d3d_light_define_direction", {0, 0, 0, -1, 0xFFFFFF}), Shade::Black},
        {"point_light_in_range",
         lit + Do("d3d_light_define_point", {3, stripCentre(5), 24, 150, 200, 0xFFFFFF}) + Do("d3d_light_enable", {3, 1}),
         Shade::Bright},
        {"point_light_out_of_range",
         lit + Do("d3d_light_define_point", {3, stripCentre(6), 24, 150, 20, 0xFFFFFF}) + Do("d3d_light_enable", {3, 1}),
         Shade::Black},
        {"ambient_green", lit + Do("d3d_light_define_ambient", {0x00FF00}), Shade::Green},
        // The floor is 16100 from the eye: inside a fog that ends before
        // it, beyond the reach of one that starts after it.
        {"fogged", Do("d3d_set_fog", {1, 0xFF0000, 16000, 16050}), Shade::Blue},
        {"fog_beyond", Do("d3d_set_fog", {1, 0xFF0000, 16200, 16300}), Shade::White},
        // Only the low 16 bits of start and end count.
        {"fog_low_bits", Do("d3d_set_fog", {1, 0xFF0000, 16000 + 65536, 16050 + 131072}), Shade::Blue},
    };
    std::string draw = kRoomCamera + white;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double x = stripCentre(int(i)) - 2.5;
        draw += cases[i].setup + Do("d3d_draw_floor", {x, 0, 100, x + 5, kHeight, 100, -1, 1, 1}) + reset;
    }
    std::string output;
    const Shot shot = RunAndCapture(DrawGame(Do("d3d_start", {}), draw), "lights", &output);
    ASSERT_EQ(shot.width, kWidth) << output;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Pixel p = shot.At(int(stripCentre(int(i))), 24);
        EXPECT_TRUE(Shows(cases[i].expected, p)) << cases[i].name << ": " << p.r << ", " << p.g << ", " << p.b;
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


namespace d3d_matrices {

// Prints `label` and then 1 when the stored matrix `which` (0 view, 1
// projection, 2 world) equals the matrix the code `expected` builds.
std::string Compare(const std::string& label, int which, const std::string& expected)
{
    return Print(Str(label)) + Print(Call("array_equals", {Call("matrix_get", {Num(which)}), expected}));
}

std::string Build(const std::string& name, std::initializer_list<double> args)
{
    std::vector<std::string> values;
    for (double a : args)
        values.push_back(Num(a));
    return Call(name, values);
}

// matrix_build with only a translation, rotation or scale.
std::string Translation(double x, double y, double z) { return Build("matrix_build", {x, y, z, 0, 0, 0, 1, 1, 1}); }
std::string Rotation(double x, double y, double z) { return Build("matrix_build", {0, 0, 0, x, y, z, 1, 1, 1}); }
std::string Scaling(double x, double y, double z) { return Build("matrix_build", {0, 0, 0, 0, 0, 0, x, y, z}); }

}  // namespace d3d_matrices

TEST(D3DRunner, CamerasAndWorldTransformsStoreTheMatricesTheyAreBuiltFrom)
{
    using namespace d3d_matrices;
    struct Case {
        std::string label, setup;
        int which;
        std::string expected;
    };
    const Case cases[] = {
        {"look_at", Do("d3d_set_projection", {1, 2, -30, 4, 5, 6, 0, 1, 0}), 0,
         Build("matrix_build_lookat", {1, 2, -30, 4, 5, 6, 0, 1, 0})},
        {"ext_view", Do("d3d_set_projection_ext", {1, 2, -30, 4, 5, 6, 0, 0, 1, 60, 1.5, 2, 900}), 0,
         Build("matrix_build_lookat", {1, 2, -30, 4, 5, 6, 0, 0, 1})},
        {"ext_projection", "", 1, Build("matrix_build_projection_perspective_fov", {60, 1.5, 2, 900})},
        {"ortho_view", Do("d3d_set_projection_ortho", {10, 20, 64, 48, 0}), 0,
         Build("matrix_build_lookat", {42, 44, -16000, 42, 44, 0, 0, 1, 0})},
        {"ortho_projection", "", 1, Build("matrix_build_projection_ortho", {64, -48, 1, 32000})},
        {"perspective_view", Do("d3d_set_projection_perspective", {10, 20, 64, 48, 0}), 0,
         Build("matrix_build_lookat", {42, 44, -64, 42, 44, 0, 0, 1, 0})},
        {"perspective_projection", "", 1, Build("matrix_build_projection_perspective", {1, 0.75, 1, 32000})},
        {"identity", Do("d3d_transform_set_identity", {}), 2, Build("matrix_build_identity", {})},
        {"translation", Do("d3d_transform_set_translation", {3, -4, 5}), 2, Translation(3, -4, 5)},
        {"scaling", Do("d3d_transform_set_scaling", {2, 3, 4}), 2, Scaling(2, 3, 4)},
        {"rotation_x", Do("d3d_transform_set_rotation_x", {30}), 2, Rotation(30, 0, 0)},
        {"rotation_y", Do("d3d_transform_set_rotation_y", {40}), 2, Rotation(0, 40, 0)},
        {"rotation_z", Do("d3d_transform_set_rotation_z", {50}), 2, Rotation(0, 0, 50)},
        // An add form acts after what the world matrix holds: W x T.
        {"add_scaling", Do("d3d_transform_set_translation", {1, 0, 0}) + Do("d3d_transform_add_scaling", {2, 2, 2}), 2,
         Call("matrix_multiply", {Translation(1, 0, 0), Scaling(2, 2, 2)})},
        {"add_rotation",
         Do("d3d_transform_set_scaling", {1, 2, 1}) + Do("d3d_transform_add_rotation_x", {30}) +
             Do("d3d_transform_add_rotation_y", {40}) + Do("d3d_transform_add_translation", {0, 0, 7}),
         2,
         Call("matrix_multiply",
              {Call("matrix_multiply", {Call("matrix_multiply", {Scaling(1, 2, 1), Rotation(30, 0, 0)}),
                                        Rotation(0, 40, 0)}),
               Translation(0, 0, 7)})},
    };
    std::string creation = Do("d3d_start", {});
    for (const Case& c : cases)
        creation += c.setup + Compare(c.label, c.which, c.expected);
    const vm_test::RunnerResult result =
        vm_test::RunRunner(DrawGame(creation, ""), "d3d_matrices", "-noerrors --frames 1", "SDL_VIDEODRIVER=offscreen");
    for (const Case& c : cases)
        EXPECT_THAT(result.output, HasSubstr(c.label + "\n1\n")) << result.output;
}

TEST(D3DRunner, TransformedVerticesAndTheWorldStack)
{
    const std::string vertex = Print(Call("d3d_transform_vertex", {Num(1), Num(0), Num(0)}));
    const std::string creation =
        Do("d3d_transform_set_rotation_z", {90}) + Print(Str("turned")) + vertex +
        Do("d3d_transform_add_translation", {10, 0, 0}) + Print(Str("moved")) + vertex +
        Do("d3d_transform_set_rotation_axis", {0, 0, 1, 90}) + Print(Str("axis")) + vertex +
        // 51 pushes fit, the 52nd does not; the world matrix stays.
        Do("d3d_transform_set_translation", {5, 0, 0}) + Print(Str("pushes")) +
        [] {
            std::string pushes;
            for (int i = 0; i < 52; ++i)
                pushes += Print(Call("d3d_transform_stack_push", {}));
            return pushes;
        }() +
        Print(Str("pushed")) + vertex + Do("d3d_transform_set_identity", {}) + Print(Str("top")) +
        Print(Call("d3d_transform_stack_top", {})) + vertex + Do("d3d_transform_stack_clear", {}) +
        Print(Str("empty")) + Print(Call("d3d_transform_stack_empty", {})) + Do("d3d_transform_set_scaling", {3, 3, 3}) +
        Print(Str("pop_empty")) + Print(Call("d3d_transform_stack_pop", {})) +
        Print(Call("d3d_transform_stack_discard", {})) + vertex;
    const vm_test::RunnerResult result =
        vm_test::RunRunner(DrawGame(creation, ""), "d3d_vertices", "-noerrors --frames 1", "SDL_VIDEODRIVER=offscreen");
    std::string pushes;
    for (int i = 0; i < 51; ++i)
        pushes += "1\n";
    // A quarter turn in single precision leaves x a hair below 0.
    EXPECT_THAT(result.output, HasSubstr("turned\n{ { -0.00,-1,0 },  }\nmoved\n{ { 10,-1,0 },  }\naxis\n{ { -0.00,-1,0 },  }\n")) << result.output;
    EXPECT_THAT(result.output, HasSubstr("pushes\n" + pushes + "0\npushed\n{ { 6,0,0 },  }\n"));
    EXPECT_THAT(result.output, HasSubstr("top\n1\n{ { 6,0,0 },  }\nempty\n1\npop_empty\n0\n0\n{ { 3,0,0 },  }\n"));
}

TEST(D3DRunner, LightTablesAnswerAsDefinedAndRefuseIndexesOutsideEight)
{
    // The draw-light family belongs to the newer object model.
    AsmGame game;
    game.AddRoom(Do("draw_light_define_direction", {0, 0, 0, 1, 0xFFFFFF}) + Print(Str("direction")) +
                 Print(Call("draw_light_get", {Num(0)})) + Do("draw_light_define_point", {7, 1, 2, 3, 40, 0x336699}) +
                 Do("draw_light_enable", {7, 1}) + Print(Str("point")) + Print(Call("draw_light_get", {Num(7)})) +
                 Do("draw_light_define_ambient", {-1}) + Print(Str("ambient")) +
                 Print(Call("draw_light_get_ambient", {})) + Do("draw_set_lighting", {1}) + Print(Str("lighting")) +
                 Print(Call("draw_get_lighting", {})) + Print(Str("bad")) + Do("draw_light_enable", {8, 1}) +
                 Do("draw_light_define_point", {-1, 0, 0, 0, 1, 0}) + Do("draw_light_get", {8}) +
                 Do("draw_light_get", {}) + Print(Str("done")));
    const vm_test::RunnerResult result = vm_test::RunRunner(game.Assemble(), "d3d_lights");
    EXPECT_THAT(result.output, HasSubstr("direction\n{ { 0,0,0,0,-1,1,4294967295 },  }\n")) << result.output;
    EXPECT_THAT(result.output, HasSubstr("point\n{ { 1,1,1,2,3,40,4281558681 },  }\n"));
    EXPECT_THAT(result.output, HasSubstr("ambient\n4294967295\nlighting\n1\n"));
    for (const char* report : {"Light index out of range - must be between 0 and 7 (inclusive)",
                               "draw_light_get() - light index out of range",
                               "draw_light_get() - wrong number of arguments - should take light index"})
        EXPECT_THAT(result.output, HasSubstr(report));
    // The reports are not fatal: the room goes on.
    EXPECT_THAT(result.output, HasSubstr("done\n"));
}


namespace d3d_models {

using save_area_runner::SaveArea;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

datafile::DataFileDesc LegacyGame(const std::string& code)
{
    datafile::DataFileDesc desc = save_area_runner::RoomCodeGame(code);
    desc.header.objectModel = 0;
    return desc;
}

}  // namespace d3d_models

TEST(D3DRunner, AModelSavedAndLoadedThroughFilesAndBuffersKeepsItsCommands)
{
    using namespace d3d_models;
    const std::string fill =
        Do("d3d_model_primitive_begin", {0, 5}) + Do("d3d_model_vertex", {0, 1.5, 2, 3}) +
        Do("d3d_model_vertex_colour", {0, 1, 2, 3, 0xFF00FF, 0.5}) +
        Do("d3d_model_vertex_normal_texture_colour", {0, 1, 2, 3, 0, 0, -1, 0.25, 0.75, 0x123456, 1}) +
        Do("d3d_model_vertex_texture", {0, -4, 5.125, 6, 1, 0}) + Do("d3d_model_primitive_end", {0}) +
        Do("d3d_model_block", {0, 0, 0, 0, 16, 16, 10, 2, 3}) +
        Do("d3d_model_cylinder", {0, 1, 2, 3, 4, 5, 6, 1, 1, 1, 24}) +
        Do("d3d_model_cone", {0, 1, 2, 3, 4, 5, 6, 1, 1, 0, 7}) + Do("d3d_model_ellipsoid", {0, 1, 2, 3, 4, 5, 6, 1, 1, 12}) +
        Do("d3d_model_wall", {0, 0, 0, 0, 8, 0, 8, 1, 1}) + Do("d3d_model_floor", {0, 0, 0, 0, 8, 8, 0, 1, 1});
    const std::string script =
        Do("d3d_model_create", {}) + fill + Call("d3d_model_save", {Num(0), Str("models/m.txt")}) + "popz.v\n" +
        Do("d3d_model_create", {}) + Print(Str("loaded")) + Print(Call("d3d_model_load", {Num(1), Str("models/m.txt")})) +
        Call("d3d_model_save", {Num(1), Str("models/again.txt")}) + "popz.v\n" +
        // model 1 into a byte buffer, model 2 loaded from it and saved
        Do("buffer_create", {0, 1, 1}) + Do("d3d_model_save_buffer", {1, 0}) + Do("d3d_model_create", {}) +
        Do("d3d_model_load_buffer", {2, 0}) + Call("d3d_model_save", {Num(2), Str("models/buffered.txt")}) +
        "popz.v\n" + Do("d3d_model_draw", {2, 0, 0, 0, -1}) + Print(Str("done"));
    SaveArea area;
    const vm_test::RunnerResult result = area.Run(LegacyGame(script), "d3d_model_round_trip");
    ASSERT_THAT(result.output, HasSubstr("loaded\n1\n")) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Calling d3d_model_load_buffer"));
    EXPECT_THAT(result.output, HasSubstr("done\n"));
    const std::string saved = Text(area.Read("models/m.txt"));
    const std::vector<std::string> lines = Lines(saved);
    ASSERT_EQ(lines.size(), 2u + 12u) << saved;
    EXPECT_EQ(lines[0], "100");
    EXPECT_EQ(lines[1], "12");
    EXPECT_EQ(lines[3], "2     1.5000     2.0000     3.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
                        "     0.0000     0.0000");
    EXPECT_EQ(lines[4], "3     1.0000     2.0000     3.0000 16711935.0000     0.5000     0.0000     0.0000     0.0000"
                        "     0.0000     0.0000");
    // The closed cylinder of 24 steps.
    EXPECT_EQ(lines[9], "11     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     1.0000     1.0000"
                        "     1.0000    24.0000");
    EXPECT_EQ(Text(area.Read("models/again.txt")), saved);
    EXPECT_EQ(Text(area.Read("models/buffered.txt")), saved);
}

TEST(D3DRunner, DamagedModelTextsLoadWhatTheyHoldAndNeverMore)
{
    using namespace d3d_models;
    struct Case {
        std::string text;
        int commands;
    };
    const Case cases[] = {
        {"101\n1\n2 1 2 3\n", 0},                       // another version: nothing
        {"", 0},                                        // an empty file
        {"100", 0},                                     // no count
        {"100\n999999999\n2 1 2 3\n", 1},               // a count past the lines there are
        {"100\n-7\n2 1 2 3\n", 0},                      // a negative count
        {std::string("100\r\n\r\n2\0\0003 1 2 3 4294967296 nan\r2\n", 34), 2},  // every separator
        {"100\n4\n11 1e40 -inf nan 0 0 0 1 1 1e30 -1e30\n99 1 2\nxyz\n12 0 0 0 8 8 8 1 1 1 99999999999\n", 4},
        {std::string("100\n3\n\xff\xfe\x01 7 \x80\n13 0 0 0 4 4 4 1 1 -5\n", 36), 2},
        // Primitive kinds no conversion can hold.
        {"100\n5\n0 nan\n2 1 1 1\n1\n0 -1e39\n1\n", 5},
    };
    std::string script;
    SaveArea area;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".txt";
        area.Write(name, std::vector<uint8_t>(cases[i].text.begin(), cases[i].text.end()));
        const double id = double(i);
        script += Do("d3d_model_create", {}) + Print(Str("load " + std::to_string(i))) +
                  Print(Call("d3d_model_load", {Num(id), Str(name)})) +
                  Call("d3d_model_save", {Num(id), Str("out" + std::to_string(i) + ".txt")}) + "popz.v\n" +
                  Do("d3d_model_draw", {id, 0, 0, 0, -1});
    }
    script += Print(Str("missing")) + Print(Call("d3d_model_load", {Num(0), Str("nothere.txt")})) + Print(Str("done"));
    const vm_test::RunnerResult result = area.Run(LegacyGame(script), "d3d_model_damaged");
    ASSERT_THAT(result.output, HasSubstr("done\n")) << result.output;
    EXPECT_THAT(result.output, HasSubstr("missing\nd3d_model_load - unable to find file nothere.txt\n0\n"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_THAT(result.output, HasSubstr("load " + std::to_string(i) + "\n1\n")) << i;
        const std::vector<std::string> lines = Lines(Text(area.Read("out" + std::to_string(i) + ".txt")));
        ASSERT_GE(lines.size(), 2u) << i;
        EXPECT_EQ(lines[1], std::to_string(cases[i].commands)) << i;
        EXPECT_EQ(lines.size(), 2u + size_t(cases[i].commands)) << i;
    }
    // A line without a value keeps the line before's; integer slots hold the
    // truncated number, limited to 32 bits.
    const std::vector<std::string> kept = Lines(Text(area.Read("out5.txt")));
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[3].substr(0, 34), "2     1.0000     2.0000     3.0000");
    const std::vector<std::string> wide = Lines(Text(area.Read("out6.txt")));
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_THAT(wide[2], HasSubstr("1.0000 2147483647.0000 -2147483648.0000"));
}

}  // namespace d3d_runner
