// The drawing built-ins in the real runner: a writer-made game whose draw
// event is byte code sets the draw colour and draws a rectangle, a circle,
// a custom triangle and a sprite; the last frame, saved as a screenshot,
// shows each where it belongs.

#include "vm/VmTestSupport.h"

#include "runner/graphics/Image.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using Pixel = std::array<int, 4>;
// The window, the room and the expected screenshot all share this size, and the test checks the
// frame's size against it.
constexpr int kWidth = 64, kHeight = 32;

// A call with number arguments, pushed last first; the result dropped.
std::string Call(const std::string& name, std::initializer_list<double> args)
{
    std::ostringstream out;
    // Seventeen significant digits let every double print and parse back unchanged.
    out.precision(17);
    // Arguments are pushed in reverse so that the first one ends on top. Each is converted to a
    // variable before the call, and popz.v drops the returned value.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        out << "push.d " << *it << "\nconv.d.v\n";
    out << "call.i " << name << " " << args.size() << "\npopz.v\n";
    return out.str();
}

datafile::DataFileDesc DrawingGame()
{
    // Builds a one-room game with a single o_drawer instance whose draw event runs the assembled
    // calls. lastInstanceId matches that instance's id, 100001.
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    desc.header.roomOrder = {0};
    desc.header.lastInstanceId = 100001;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_green";
    sprite.width = 8;
    sprite.height = 4;
    sprite.colour = 0x00FF00;
    desc.sprites = {sprite};
    desc.texturePageSize = 32;

    // As the probes read them, colour 255 draws red and 0xFF0000 draws blue. The rectangle covers
    // x 2..5 and y 2..4, and the circle is centred at 48,16 with radius 6. The triangle has its
    // right angle at 2,20, with legs to 12,20 and 2,30, and the 8 by 4 sprite is placed at 20,10.
    const std::string draw = Call("draw_set_colour", {255}) + Call("draw_rectangle", {2, 2, 5, 4, 0}) +
                             Call("draw_set_colour", {0xFF0000}) + Call("draw_circle", {48, 16, 6, 0}) +
                             Call("draw_primitive_begin", {4}) + Call("draw_vertex_colour", {2, 20, 0xFFFFFF, 1}) +
                             Call("draw_vertex_colour", {12, 20, 0xFFFFFF, 1}) +
                             Call("draw_vertex_colour", {2, 30, 0xFFFFFF, 1}) + Call("draw_primitive_end", {}) +
                             Call("draw_sprite", {0, 0, 20, 10});
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Object_o_drawer_Draw_0"});
    std::vector<datafile::AsmSource> sources = {{0, draw, "kwl_Object_o_drawer_Draw_0"}};

    datafile::ObjectDesc drawer;
    drawer.name = "o_drawer";
    drawer.events = {{8, 0, 0}};
    desc.objects = {drawer};

    datafile::RoomDesc room;
    room.name = "r_draw";
    room.width = kWidth;
    room.height = kHeight;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    // The background layer fills every pixel that nothing is drawn on, and the probes read those
    // pixels as opaque black.
    datafile::RoomLayerDesc colour;
    colour.name = "Background";
    colour.id = 1;
    colour.kind = 1;
    colour.depth = 100;
    colour.background.colour = 0xFF000000;
    datafile::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.kind = 2;
    instances.instances = {100001};
    room.layers = {colour, instances};
    desc.rooms = {room};
    // The resolver maps the object name o_drawer to index 0 and any other name to -1.
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_drawer" ? 0 : -1; });
    return desc;
}

struct Frame {
    // The size stays -1 when the screenshot cannot be decoded, which makes the test's size checks
    // fail.
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    Pixel At(int x, int y) const
    {
        // Pixels take four bytes each, in red, green, blue, alpha order, row after row, so pixel
        // x,y starts at (y * width + x) * 4.
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Runs the runner beside the test program headless for two frames and
// answers the last one.
Frame RunAndCapture(const datafile::DataFileDesc& desc, std::string* output)
{
    char self[4096] = {};
    // The runner binary is found beside the test program through /proc/self/exe, and the game file
    // and the screenshot are written to that same folder.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string game = folder + "/draw_runner_test.win";
    const std::string shot = folder + "/draw_runner_test.png";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Any old screenshot is removed first, so a run that writes none cannot pass on a stale image.
    std::remove(shot.c_str());
    // Leak detection is turned off for the child, and stderr is joined to stdout so the whole
    // runner output can be shown when a check fails.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + folder + "/runner' -game '" + game +
                                "' -headless --frames 2 --screenshot '" + shot + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, got);
    pclose(pipe);
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Frame frame;
    // The decoded pixels are copied out before Image_FreeDecoded releases the decoder's buffer.
    if (const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &frame.width, &frame.height, false))
        frame.pixels.assign(pixels, pixels + size_t(frame.width) * size_t(frame.height) * 4);
    Image_FreeDecoded();
    unlink(game.c_str());
    unlink(shot.c_str());
    return frame;
}

TEST(DrawRunner, ADrawEventOfByteCodeDrawsShapesAPrimitiveAndASprite)
{
    std::string output;
    const Frame frame = RunAndCapture(DrawingGame(), &output);
    ASSERT_EQ(frame.width, kWidth) << output;
    ASSERT_EQ(frame.height, kHeight) << output;
    const Pixel black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        green{0, 255, 0, 255};
    // Each probe pairs a point inside a shape with one just outside it. 6,4 is one column past the
    // rectangle, and 42,10 is the circle's box corner, about 8.5 from the centre. 10,28 lies past
    // the triangle's long side, where x + y = 32, since 10 + 28 = 38. The sprite covers x 20..27
    // and y 10..13, so y 14 falls below it.
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"rectangle, near corner", 2, 2, red},
        {"rectangle, far corner", 5, 4, red},
        {"past the rectangle", 6, 4, black},
        {"circle centre", 48, 16, blue},
        {"circle box corner", 42, 10, black},
        {"triangle's right-angle corner", 3, 21, white},
        {"beyond the triangle's long side", 10, 28, black},
        {"sprite's top-left", 20, 10, green},
        {"sprite's bottom-right", 27, 13, green},
        {"below the sprite", 27, 14, black},
    };
    for (const auto& p : probes)
        EXPECT_EQ(frame.At(p.x, p.y), p.expected) << p.what << "\n" << output;
}

}  // namespace
