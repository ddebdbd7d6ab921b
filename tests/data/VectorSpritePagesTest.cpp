// Gradient and bitmap fills of vector data version 8, whose pictures lie
// on texture-page entries of the sprite, through the real runner: the same
// picture written with its fills inline (version 6) and on pages (version
// 8) draws the same pixels side by side; a fill naming an entry the sprite
// does not have ends the load as a damaged game file, and an entry left
// out of the record ends the drawing of its fill's subshape.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datafile/ImageView.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/common/ScreenshotFile.h"
#include "tools/datafile/VectorShapes.h"
#include "vm/VmTestSupport.h"

namespace vector_pages_runner {

constexpr int32_t kSquare = 32, kGap = 8;

// A 4 x 2 bitmap: red, green, blue, white over yellow, cyan, magenta,
// grey; 4-byte pixels stored B, G, R, A.
datafile::VectorBitmapDesc Bitmap()
{
    const uint8_t rgb[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 255},
                               {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
    datafile::VectorBitmapDesc b{.id = 40, .format = 6, .width = 4, .height = 2};
    for (const auto& p : rgb)
        b.blocks[0].insert(b.blocks[0].end(), {p[2], p[1], p[0], 255});
    return b;
}

// Three 32 x 32 squares in a row: a linear gradient red to blue from left
// to right, a radial one white at the centre to blue at the rim, and the
// bitmap stretched over the whole square (8 pixels of the square per
// bitmap pixel across, 16 down). The gradients' span is the square, so no
// coordinate leaves its picture.
datafile::VectorSpriteDesc Picture(uint32_t version)
{
    datafile::VectorSpriteDesc v;
    v.version = version;
    v.bitmaps = {Bitmap()};
    const float size = float(kSquare), twips = size * 20.0f, toGradient = 32768.0f / twips;
    datafile::VectorTrianglesDesc square{0, {{0, 0}, {size, 0}, {size, size}, {0, size}}, {{0, 1, 2}, {0, 2, 3}}};
    datafile::VectorTrianglesDesc linear = square;
    linear.gradient = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    linear.gradientMatrix = {toGradient, 0, -16384, 0, 1, 0};
    datafile::VectorTrianglesDesc radial = square;
    radial.gradient = {{0, 0xFFFFFFFFu}, {255, 0xFFFF0000u}};
    radial.gradientKind = 1;
    radial.gradientMatrix = {toGradient, 0, -16384, 0, toGradient, -16384};
    datafile::VectorTrianglesDesc bitmap = square;
    bitmap.bitmapId = 40;
    bitmap.bitmapRepeat = 1;
    bitmap.gradientMatrix = {4.0f / twips, 0, 0, 0, 2.0f / twips, 0};
    v.shapes = {{1, {linear}}, {2, {radial}}, {3, {bitmap}}};
    std::vector<datafile::VectorPlacementDesc> frame;
    for (int32_t i = 0; i < 3; ++i) {
        datafile::VectorPlacementDesc p{.item = i, .depth = i + 1};
        p.matrix = {1, 0, float(i * (kSquare + kGap)), 0, 1, 0};
        frame.push_back(p);
    }
    v.frames = {frame};
    return v;
}

datafile::SpriteDesc Sprite(const std::string& name, const datafile::VectorSpriteDesc& picture)
{
    datafile::SpriteDesc s;
    s.name = name;
    s.width = 3 * (kSquare + kGap);
    s.height = kSquare;
    s.bboxMode = 2;
    s.bbox = {0, 0, s.width - 1, s.height - 1};
    datafile::VectorSprite_Put(s, picture);
    return s;
}

// One instance of each sprite, the first at (4, 4), the next `kSquare +
// kGap` lower; with `drawCode`, each object draws by that code.
datafile::DataFileDesc Game(const std::vector<datafile::SpriteDesc>& sprites, const std::string& drawCode = "",
                            const std::vector<datafile::ShaderDesc>& shaders = {})
{
    AsmGame game;
    game.desc.shaders.assign(shaders.begin(), shaders.end());
    game.desc.header.lastInstanceId = 100000 + int32_t(sprites.size());
    game.desc.header.windowWidth = 160;
    game.desc.header.windowHeight = 96;
    game.desc.sprites.assign(sprites.begin(), sprites.end());
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    std::vector<datafile::RoomInstanceDesc> instances;
    for (size_t i = 0; i < sprites.size(); ++i) {
        datafile::ObjectDesc object;
        object.name = "o_" + sprites[i].name;
        object.sprite = int32_t(i);
        if (!drawCode.empty())
            object.events.push_back({8, 0, game.AddCode("kwl_Object_" + object.name + "_8_0", drawCode)});
        game.desc.objects.push_back(object);
        const int32_t id = 100001 + int32_t(i);
        instances.push_back({.x = 4, .y = 4 + int32_t(i) * (kSquare + kGap), .object = int32_t(i), .id = id});
        layer.instances.push_back(id);
    }
    datafile::RoomDesc& room = game.AddRoom("push.i 0\nconv.i.v\npopz.v\n");
    room.width = 160;
    room.height = 96;
    room.instances = instances;
    room.layers = {layer};
    return game.Assemble();
}

TEST(VectorSpritePages, FillsOnPageEntriesDrawAsTheirInlineTwins)
{
    const std::string shot = Screenshot_Path("vector_pages_twins");
    const auto result = vm_test::RunRunner(Game({Sprite("spr_inline", Picture(6)), Sprite("spr_paged", Picture(8))}),
                                           "vector_pages", "-noerrors --frames 2 --screenshot '" + shot + "'",
                                           "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const ScreenshotPixels read = Screenshot_Read(shot);
    ASSERT_GE(read.width, 4 + 3 * (kSquare + kGap)) << result.output;
    ASSERT_GE(read.height, 4 + 2 * kSquare + kGap) << result.output;
    // A one-texel step of a 256-wide ramp moves a channel by about 1, of
    // the 64-wide disc by about 8: the page maps the picture over its
    // width less one texel, the own texture over its whole width.
    const int tolerance[3] = {4, 12, 0};
    const char* names[3] = {"linear gradient", "radial gradient", "bitmap"};
    for (int square = 0; square < 3; ++square) {
        int drawn = 0, differ = 0;
        for (int y = 2; y < kSquare - 2; y += 3)
            for (int x = 2; x < kSquare - 2; x += 3) {
                const int sx = 4 + square * (kSquare + kGap) + x;
                const uint8_t* inline_ = read.Rgba(sx, 4 + y);
                const uint8_t* paged = read.Rgba(sx, 4 + kSquare + kGap + y);
                drawn += inline_[0] + inline_[1] + inline_[2] > 0;
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(inline_[k]) - int(paged[k])) > tolerance[square]) {
                        if (differ++ < 3)
                            ADD_FAILURE() << names[square] << " at " << x << ", " << y << " channel " << k
                                          << ": inline " << int(inline_[k]) << ", paged " << int(paged[k]);
                    }
            }
        EXPECT_GT(drawn, 90) << names[square] << ": the inline fill drew";
        EXPECT_EQ(differ, 0) << names[square];
    }
    // The bitmap's corners: red at the top left, grey at the bottom right.
    const uint8_t* topLeft = read.Rgba(4 + 2 * (kSquare + kGap) + 2, 4 + kSquare + kGap + 2);
    const uint8_t* bottomRight = read.Rgba(4 + 3 * kSquare + 2 * kGap - 3, 4 + 2 * kSquare + kGap - 3);
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(std::vector<int>(bottomRight, bottomRight + 3), (std::vector<int>{128, 128, 128}));
}

// A fill or bitmap whose entry index lies past the sprite's entries (the
// last pictures left out of the record) ends the load with the reason.
TEST(VectorSpritePages, AnEntryIndexPastTheSpritesEntriesIsADamagedFile)
{
    struct Case {
        const char* what;
        size_t keep;  // pictures kept: the bitmap's is first, then the gradients'
        const char* reason;
    };
    const Case cases[] = {
        {"the bitmap's entry", 0, "a bitmap names page entry 0 of 0"},
        {"a gradient's entry", 2, "a gradient fill names page entry 2 of 2"},
    };
    for (const Case& c : cases) {
        datafile::SpriteDesc sprite = Sprite("spr_cut", Picture(8));
        sprite.vectorPages->resize(c.keep);
        const auto result = vm_test::RunRunner(Game({sprite}), "vector_pages_cut");
        EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << result.output;
        const std::string expected =
            std::string("The game file is damaged: chunk SPRT: sprite \"spr_cut\": its vector data is damaged: ") +
            c.reason;
        EXPECT_NE(result.output.find(expected), std::string::npos) << c.what << "\n" << result.output;
    }
}

// One shape of two records, a linear gradient square and a green square
// right of it, and a second shape, a red square below; with the entry of
// the gradient's ramp taken out of the record (its offset 0) the gradient
// and the rest of its subshape draw nothing while the other shape still
// draws.
// The runner beside the test program on a game file given as bytes (the
// writer cannot leave an entry out of a record): what it printed and its
// exit code.
vm_test::RunnerResult RunBytes(const std::vector<uint8_t>& bytes, const std::string& options)
{
    const std::string shot = Screenshot_Path("vector_pages_game");
    const std::string game = shot.substr(0, shot.size() - 4) + ".win";
    std::ofstream(game, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string folder = game.substr(0, game.find_last_of('/'));
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                                folder + "/runner' -game '" + game + "' " + options + " 2>&1";
    vm_test::RunnerResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t got = 0; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    unlink(game.c_str());
    return result;
}

TEST(VectorSpritePages, AMissingPageEndsTheSubshapeOfItsFill)
{
    datafile::VectorSpriteDesc v;
    v.version = 8;
    datafile::VectorTrianglesDesc square{0xFF00FF00u, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}}};
    datafile::VectorTrianglesDesc ramp = square;
    ramp.gradient = {{0, 0xFFFFFFFFu}, {255, 0xFFFFFFFFu}};
    datafile::VectorTrianglesDesc green = square;
    for (auto& point : green.points)
        point[0] += 24;
    datafile::VectorTrianglesDesc red = square;
    red.colour = 0xFF0000FFu;
    for (auto& point : red.points)
        point[1] += 24;
    v.shapes = {{1, {ramp, green}}, {2, {red}}};
    v.frames = {{datafile::VectorPlacementDesc{.item = 0}, datafile::VectorPlacementDesc{.item = 1, .depth = 2}}};
    for (const bool missing : {false, true}) {
        datafile::DataFileDesc desc = Game({Sprite("spr_missing", v)});
        std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        if (missing) {
            const datafile_test::ImageView image(bytes);
            const size_t record = image.U32(image.Payload("SPRT") + 4);
            ASSERT_EQ(image.U32(record + 76), 8u);
            ASSERT_EQ(image.U32(record + 80), 1u);
            std::fill_n(bytes.begin() + std::ptrdiff_t(record + 84), 4, 0);
        }
        const std::string shot = Screenshot_Path("vector_pages_missing");
        const auto result = RunBytes(bytes, "-noerrors --frames 2 --screenshot '" + shot + "'");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const ScreenshotPixels read = Screenshot_Read(shot);
        ASSERT_GT(read.width, 0) << result.output;
        const uint8_t* gradient = read.Rgba(4 + 8, 4 + 8);
        const uint8_t* right = read.Rgba(4 + 24 + 8, 4 + 8);
        const uint8_t* below = read.Rgba(4 + 8, 4 + 24 + 8);
        const char* what = missing ? "missing" : "present";
        EXPECT_EQ(gradient[2] > 200, !missing) << what;
        EXPECT_EQ(right[1] > 200, !missing) << what;
        EXPECT_GT(below[0], 200) << what;
    }
}

// Under a user shader that shows its base texture, a solid square of a
// sprite with page entries samples the corner of its first entry (the
// bitmap's first pixel, magenta); without entries it is untextured, so
// the shader sees no picture of the sprite.
TEST(VectorSpritePages, UnderAUserShaderSolidFillsSampleTheFirstEntrysPage)
{
    const datafile::ShaderDesc shader{
        .name = "sh_base",
        .vertex = "#version 330 core\nin vec3 in_Position;\nin vec4 in_Colour;\nin vec2 in_TexCoord;\n"
                  "uniform mat4 kw_Matrices[5];\nout vec2 v_Uv;\n"
                  "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_Uv = in_TexCoord; }\n",
        .fragment = "#version 330 core\nuniform sampler2D kw_BaseTexture;\nin vec2 v_Uv;\nout vec4 fragColour;\n"
                    "void main() { fragColour = texture(kw_BaseTexture, v_Uv); }\n",
        .attributes = {"in_Position", "in_Colour", "in_TexCoord"}};
    const std::string draw = asm_calls::Call("shader_set", {asm_calls::Num(0)}) + "popz.v\n" +
                             asm_calls::Call("draw_self", {}) + "popz.v\n" + asm_calls::Call("shader_reset", {}) +
                             "popz.v\n";
    const std::vector<int> magenta = {255, 0, 255};
    for (const uint32_t version : {8u, 6u}) {
        datafile::VectorSpriteDesc v;
        v.version = version;
        // Stored B, G, R, A: magenta, then yellow.
        v.bitmaps = {
            {.id = 9, .format = 6, .width = 2, .height = 1, .blocks = {{{255, 0, 255, 255, 0, 255, 255, 255}}}}};
        v.shapes = {{1, {{0xFF00FF00u, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}}}}}};
        v.frames = {{datafile::VectorPlacementDesc{.item = 0}}};
        const std::string shot = Screenshot_Path("vector_pages_shader");
        const auto result = vm_test::RunRunner(Game({Sprite("spr_shaded", v)}, draw, {shader}), "vector_pages_shader",
                                               "-noerrors --frames 2 --screenshot '" + shot + "'",
                                               "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const ScreenshotPixels read = Screenshot_Read(shot);
        ASSERT_GT(read.width, 0) << result.output;
        const uint8_t* p = read.Rgba(4 + 8, 4 + 8);
        EXPECT_EQ(std::vector<int>(p, p + 3) == magenta, version >= 8) << "version " << version << ": " << int(p[0])
                                                                          << ", " << int(p[1]) << ", " << int(p[2]);
    }
}

}  // namespace vector_pages_runner
