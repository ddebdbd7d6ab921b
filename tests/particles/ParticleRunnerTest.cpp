// Particles in the real runner: writer-made games whose room creation code
// (byte code) makes a system, a type and an emitter burst. The burst shows
// in the last frame's screenshot with and without room layers, and without
// layers in front of or behind an instance by depth; a billion
// particles asked for and a type that is its own death type end neither
// the program nor the update; systems made to last go to the same-named
// layer of the next room.

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/AsmCalls.h"
#include "common/AsmGame.h"
#include "common/ScreenshotFile.h"
#include "runner/graphics/Image.h"
#include "vm/VmTestSupport.h"

namespace particle_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;
using ::testing::HasSubstr;

constexpr int kWidth = 64, kHeight = 48;

// A call whose result is dropped.
std::string Do(const std::string& name, std::initializer_list<double> args)
{
    std::vector<std::string> values;
    for (double a : args)
        values.push_back(Num(a));
    return Call(name, values) + "popz.v\n";
}

// System 0 with type 0 (white squares of 8 x 8 pixels that stay put) and
// emitter 0 bursting 30 of them over x 16..32, y 16..24.
std::string BurstCode()
{
    return Do("part_system_create", {}) + Do("part_type_create", {}) + Do("part_type_shape", {0, 2}) +
           Do("part_type_size", {0, 0.125, 0.125, 0, 0}) + Do("part_type_colour1", {0, 0xFFFFFF}) +
           Do("part_type_life", {0, 100, 100}) + Do("part_emitter_create", {0}) +
           Do("part_emitter_region", {0, 0, 16, 32, 16, 24, 0, 0}) + Do("part_emitter_burst", {0, 0, 0, 30});
}

datafile::DataFileDesc BurstGame(int32_t objectModel)
{
    AsmGame game;
    game.desc.header.objectModel = objectModel;
    game.AddRoom(BurstCode());
    return game.Assemble();
}

struct Shot : ScreenshotPixels {
    bool Lit(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return p[0] + p[1] + p[2] > 0;
    }
};

// Two frames of the game in the runner beside the test program; the last
// one as it was saved.
Shot RunAndCapture(const datafile::DataFileDesc& desc, const std::string& name, std::string* output)
{
    const std::string shot = Screenshot_Path("particle_runner_" + name);
    *output = vm_test::RunRunner(desc, "particles_" + name, "-noerrors --frames 2 --screenshot '" + shot + "'",
                               "SDL_VIDEODRIVER=offscreen")
                  .output;
    Shot frame{Screenshot_Read(shot)};
    return frame;
}

TEST(ParticleRunner, ABurstIsDrawnWhereItsParticlesAreWithAndWithoutRoomLayers)
{
    for (int32_t objectModel : {2, 0}) {
        std::string output;
        const Shot shot = RunAndCapture(BurstGame(objectModel), "burst" + std::to_string(objectModel), &output);
        ASSERT_EQ(shot.width, kWidth) << output;
        ASSERT_EQ(shot.height, kHeight) << output;
        int lit = 0;
        for (int y = 16; y < 24; ++y)
            for (int x = 16; x < 32; ++x)
                lit += shot.Lit(x, y) ? 1 : 0;
        EXPECT_GT(lit, 64) << "object model " << objectModel << "\n" << output;
        // Nothing beyond the region and the squares' half side of 4.
        for (auto [x, y] : {std::array{2, 2}, std::array{60, 44}, std::array{40, 20}, std::array{24, 32}})
            EXPECT_FALSE(shot.Lit(x, y)) << "object model " << objectModel << " at " << x << ", " << y;
    }
}

// Rooms without layers: the burst's system at `depth` and an instance at
// depth 0 that fills the view with red in its draw event.
datafile::DataFileDesc InterleavedGame(double depth)
{
    AsmGame game;
    game.desc.header.objectModel = 0;
    game.desc.header.lastInstanceId = 100001;
    datafile::ObjectDesc wall;
    wall.name = "o_wall";
    const uint32_t draw = game.AddCode("kwl_Object_o_wall_Draw_0", Do("draw_set_colour", {255}) +
                                                                      Do("draw_rectangle", {0, 0, 63, 47, 0}));
    wall.events = {{8, 0, draw}};
    game.desc.objects = {wall};
    datafile::RoomDesc& room = game.AddRoom(BurstCode() + Do("part_system_depth", {0, depth}));
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    return game.Assemble();
}

TEST(ParticleRunner, WithoutLayersSystemsAreDrawnBetweenInstancesByDepth)
{
    struct Case {
        double depth;
        bool particlesOnTop;
    };
    for (const Case& c : {Case{-10, true}, Case{10, false}}) {
        std::string output;
        const Shot shot = RunAndCapture(InterleavedGame(c.depth), "depth", &output);
        ASSERT_EQ(shot.width, kWidth) << output;
        int white = 0, red = 0;
        for (int y = 18; y < 22; ++y)
            for (int x = 18; x < 30; ++x) {
                const uint8_t* p = shot.pixels.data() + (size_t(y) * kWidth + size_t(x)) * 4;
                white += p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0;
                red += p[0] == 255 && p[1] == 0 && p[2] == 0 ? 1 : 0;
            }
        EXPECT_EQ(white > 0, c.particlesOnTop) << "depth " << c.depth << "\n" << output;
        EXPECT_EQ(red == 48, !c.particlesOnTop) << "depth " << c.depth;
        EXPECT_TRUE(shot.Lit(60, 44)) << "the instance's red fills the rest";
    }
}

TEST(ParticleRunner, RunawayParticleRequestsEndNeitherTheProgramNorTheUpdate)
{
    const std::string code =
        // A billion particles of type 0 in system 0.
        Do("part_system_create", {}) + Do("part_type_create", {}) +
        Do("part_particles_create", {0, 0, 0, 0, 1e9}) + Print(Call("part_particles_count", {Num(0)})) +
        // Type 1 lives one step and makes one of itself when it dies.
        Do("part_type_create", {}) + Do("part_type_life", {1, 1, 1}) + Do("part_type_death", {1, 1, 1}) +
        Do("part_system_create", {}) + Do("part_particles_create", {1, 0, 0, 1, 5}) +
        Do("part_system_update", {1}) + Print(Call("part_particles_count", {Num(1)})) + Print(Str("done"));
    AsmGame game;
    game.AddRoom(code);
    const vm_test::RunnerResult result = vm_test::RunRunner(game.Assemble(), "particles_runaway");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("1000000\n"));
    EXPECT_THAT(result.output, HasSubstr("0\ndone\n"));
}

// Counts past what 32 bits hold are held to the system's limit, with the
// same message as any other count past it, instead of wrapping to nothing
// (2^32 is 0 in 32 bits; 10^12 a negative number).
TEST(ParticleRunner, HugeCountsAreHeldToTheLimitWithItsMessage)
{
    const double counts[] = {4294967296.0, 1e12, 1e300, 2e6};
    std::string code = Do("part_type_create", {});
    for (size_t i = 0; i < std::size(counts); ++i)
        code += Do("part_system_create", {}) + Do("part_particles_create", {double(i), 0, 0, 0, counts[i]}) +
                Print(Call("part_particles_count", {Num(double(i))}));
    // The emitter's burst.
    code += Do("part_system_create", {}) + Do("part_emitter_create", {4}) +
            Do("part_emitter_burst", {4, 0, 0, 4294967296.0}) + Print(Call("part_particles_count", {Num(4)})) +
            Print(Str("done"));
    AsmGame game;
    game.AddRoom(code);
    const vm_test::RunnerResult result = vm_test::RunRunner(game.Assemble(), "particles_huge");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("done\n"));
    // Each count: the limit's message, then a full system.
    size_t messages = 0;
    const std::string heldAndFull = "holds at most 1000000 particles\n1000000\n";
    for (size_t at = result.output.find(heldAndFull); at != std::string::npos;
         at = result.output.find(heldAndFull, at + 1))
        ++messages;
    EXPECT_EQ(messages, 5u) << result.output;
}

// Room r0 holds layer "Sparks"; r1 holds "sparks" at another depth.
datafile::DataFileDesc TwoRoomGame()
{
    AsmGame game;
    game.desc.header.roomOrder = {0, 1};
    const std::string create =
        Call("part_system_create_layer", {Str("Sparks"), Num(1)}) + "popz.v\n" +
        Call("part_system_create_layer", {Str("Sparks"), Num(0)}) + "popz.v\n" +
        Print(Call("part_system_create_layer", {Str("Nowhere"), Num(1)})) +
        Print(Call("part_system_get_layer", {Num(0)})) + Do("room_goto", {1});
    const std::string arrive = Print(Str("arrived")) + Print(Call("part_system_get_layer", {Num(0)})) +
                               Print(Call("layer_get_id", {Str("sparks")})) +
                               Print(Call("part_system_exists", {Num(1)}));
    datafile::RoomDesc& r0 = game.AddRoom(create);
    r0.layers = {{.name = "Other", .id = 1, .depth = 0}, {.name = "Sparks", .id = 2, .depth = 100}};
    datafile::RoomDesc r1;
    r1.name = "r1";
    r1.width = kWidth;
    r1.height = kHeight;
    r1.creationCode = int32_t(game.AddCode("kwl_Room_r1_Create", arrive));
    r1.layers = {{.name = "sparks", .id = 7, .depth = -20}, {.name = "Other", .id = 8, .depth = 0}};
    game.desc.rooms.push_back(r1);
    return game.Assemble();
}

TEST(ParticleRunner, ASystemMadeToLastJoinsTheSameNamedLayerOfTheNextRoom)
{
    const vm_test::RunnerResult result = vm_test::RunRunner(TwoRoomGame(), "particles_rooms", "-noerrors --frames 3",
                                                            "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // A missing layer makes no system; system 0 sits on layer 2, then on
    // layer 7 of the next room; system 1 lasted only its room.
    EXPECT_THAT(result.output, HasSubstr("-1\n2\n")) << result.output;
    EXPECT_THAT(result.output, HasSubstr("arrived\n7\n7\n0\n")) << result.output;
}

}  // namespace particle_runner
