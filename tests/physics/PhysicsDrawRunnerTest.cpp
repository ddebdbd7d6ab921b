// Physics particles drawn by a draw event in the real runner: each as a
// quad of a sprite's frame, in its own colour or in the one colour of the
// extended call, chosen by flags and category; the last frame is read
// back from a screenshot.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "runner/graphics/Image.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using namespace asm_calls;
using Pixel = std::array<int, 4>;
// The screenshot must have exactly this size before any pixel is read.
constexpr int kWidth = 64, kHeight = 48;

// The game has an 8 by 8 white sprite with its origin at the centre, and a physics room that makes
// the particles and one instance that draws them.
datafile::DataFileDesc ParticleDrawGame()
{
    AsmGame game;
    datafile::SpriteDesc sprite;
    sprite.name = "s_dot";
    sprite.width = 8;
    sprite.height = 8;
    sprite.originX = 4;
    sprite.originY = 4;
    sprite.colour = 0xFFFFFF;
    game.desc.sprites.push_back(sprite);
    game.desc.texturePageSize = 32;
    // Wall particles (flag 4) stay where they are made.
    auto particle = [](int x, int y, int colour, int category) {
        // Each call leaves a value that popz.v discards.
        return Call("physics_particle_create",
                    {Num(4), Num(x), Num(y), Num(0), Num(0), Num(colour), Num(1), Num(category)}) +
               "popz.v\n";
    };
    // The first two arguments of each draw select particles by flags and category. The probes
    // expect categories 1, 2 and 4 to be drawn, category 2 in the call's colour 0x0000FF, and
    // category 3 not to be drawn.
    const std::string draw =
        Call("physics_particle_draw", {Num(4), Num(1), Num(0), Num(0)}) + "popz.v\n" +
        Call("physics_particle_draw_ext",
             {Num(4), Num(2), Num(0), Num(0), Num(1), Num(1), Num(0), Num(0x0000FF), Num(1)}) +
        "popz.v\n" + Call("physics_particle_draw", {Num(2), Num(3), Num(0), Num(0)}) + "popz.v\n" +
        Call("physics_particle_draw", {Num(4), Num(4), Num(0), Num(0)}) + "popz.v\n";
    // More particles than one batch holds: about 3600 in a square of 18
    // pixels at (20, 38), all of category 4, on a grid of 0.3 pixels.
    const std::string crowd =
        Call("physics_particle_set_radius", {Num(0.2)}) + "popz.v\n" +
        Call("physics_particle_group_begin",
             {Num(4), Num(0), Num(20), Num(38), Num(0), Num(0), Num(0), Num(0), Num(0xFFFFFF), Num(1), Num(1), Num(4)}) +
        "popz.v\n" + Call("physics_particle_group_box", {Num(9), Num(9), Num(0)}) + "popz.v\n" +
        Call("physics_particle_group_end", {}) + "popz.v\n";
    datafile::ObjectDesc drawer;
    drawer.name = "o_drawer";
    // Event 8 is the draw event, so the draws run every frame.
    drawer.events = {{8, 0, game.AddCode("kwl_Object_o_drawer_Draw_0", draw)}};
    game.desc.objects.push_back(drawer);
    const std::string roomCode = particle(12, 12, 0x00FF00, 1) + particle(44, 30, 0xFF0000, 2) +
                                 particle(44, 10, 0xFFFFFF, 3) + crowd +
                                 Call("instance_create_depth", {Num(0), Num(0), Num(0), Num(0)}) + "popz.v\n";
    datafile::RoomDesc& room = game.AddRoom(roomCode);
    room.physics.enabled = 1;
    // Gravity pulls down, but wall particles stay put, so the probes can use fixed points.
    room.physics.gravityY = 10.0f;
    room.physics.pixelsToMetres = 0.1f;
    datafile::RoomLayerDesc background;
    background.name = "Background";
    background.id = 1;
    background.kind = 1;
    background.depth = 100;
    // An opaque black background makes every undrawn pixel read black.
    background.background.colour = 0xFF000000;
    room.layers = {background, datafile::RoomLayerDesc{.name = "Instances", .id = 2, .kind = 2, .depth = 0}};
    game.desc.header.lastInstanceId = 100000;
    return game.Assemble();
}

TEST(PhysicsDrawRunner, ParticlesAreDrawnAsSpriteQuadsInTheirColours)
{
    char self[4096] = {};
    // The runner binary and the game file sit in the folder of the running test executable.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string game = folder + "/physics_draw_test.win";
    const std::string shot = folder + "/physics_draw_test.png";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(ParticleDrawGame());
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // An old screenshot is removed first, so a failed run cannot pass on a stale image.
    std::remove(shot.c_str());
    // The runner runs two frames and saves the last one. Stderr is merged in so the output can be
    // shown when a check fails, and leak detection is turned off for the child.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + folder + "/runner' -game '" + game +
                                "' -noerrors --frames 2 --screenshot '" + shot + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    // The pixels are copied before Image_FreeDecoded releases the decoder's buffer. If decoding
    // fails, width and height stay -1, and the size checks below fail with the runner's output.
    if (const uint8_t* decoded = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false))
        pixels.assign(decoded, decoded + size_t(width) * size_t(height) * 4);
    Image_FreeDecoded();
    // Both files are removed before the assertions, so a failure leaves nothing behind.
    unlink(game.c_str());
    unlink(shot.c_str());
    ASSERT_EQ(width, kWidth) << output;
    ASSERT_EQ(height, kHeight) << output;
    auto at = [&](int x, int y) {
        // The decoded pixels are RGBA, four bytes each, stored row by row.
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    const Pixel black{0, 0, 0, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255}, white{255, 255, 255, 255};
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"category 1 in its own colour", 12, 12, green},
        {"category 1, corner of its quad", 9, 9, green},
        {"category 2 in the call's colour", 44, 30, red},
        {"category 3 not selected by mask 2", 44, 10, black},
        {"nothing between", 30, 20, black},
        {"the crowd's first particles", 11, 29, white},
        {"the crowd's last particles, in a later piece", 29, 46, white},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(at(probe.x, probe.y), probe.expected) << probe.what << "\n" << output;
}

}  // namespace
