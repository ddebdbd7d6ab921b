// The runner program itself, run as a child process the way a user runs
// it: a writer-made game drawn headless and saved as a screenshot, a
// damaged game file refused with exit code 1, a run without a game that
// prints its usage, the window captioned from the game's header, layers
// drawn at their own depth, and a splash image shown before the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

namespace fs = std::filesystem;
using Pixel = std::array<int, 4>;

using runner_process::kHeight;
using runner_process::kWidth;
using runner_process::SpriteRoomGame;

class IntegrationTest : public runner_process::RunnerProcessTest {};

// The decoded picture of a PNG file, or no pixels.
struct Picture {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    Pixel At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Picture ReadPicture(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Picture picture;
    const uint8_t* pixels =
        Image_DecodePNG(bytes.data(), uint32_t(bytes.size()), &picture.width, &picture.height, false);
    if (pixels != nullptr)
        picture.pixels.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
    Image_FreeDecoded();
    return picture;
}

TEST_F(IntegrationTest, AGameRunsHeadlessAndItsLastFrameShowsTheRoom)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(SpriteRoomGame()));
    const fs::path shot = folder_ / "frame.png";
    const runner_process::RunResult run = Run({"-game", game.string(), "--frames", "5", "--screenshot", shot.string(), "-headless"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(fs::exists(shot)) << run.output;

    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, kWidth) << Image_LastError();
    ASSERT_EQ(picture.height, kHeight);
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the sprite's top left corner", 20, 12, {255, 0, 0, 255}},
        {"the sprite's bottom right corner", 35, 19, {255, 0, 0, 255}},
        {"left of the sprite", 19, 15, {0, 255, 0, 255}},
        {"below the sprite", 27, 20, {0, 255, 0, 255}},
        {"the colour layer in a corner", 0, 0, {0, 255, 0, 255}},
        {"the colour layer in the far corner", kWidth - 1, kHeight - 1, {0, 255, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(picture.At(p.x, p.y), p.expected) << p.what;
}

// The sprite room with a tile set of two 4 x 4 tiles (a blue one with a
// white top row, a yellow one) under a tilemap layer at (0, 32) and an
// asset layer holding the red sprite at (44, 4), a 4 x 4 part of it
// scaled by 2 at (4, 4) and an 8 x 4 part mirrored at (70, 24), which
// reaches back from there to x 62.
datafile::DataFileDesc TileRoomGame()
{
    datafile::DataFileDesc desc = SpriteRoomGame();
    datafile::BackgroundDesc tiles;
    tiles.name = "ts_two";
    tiles.width = 12;
    tiles.height = 4;
    tiles.pixels.assign(48, 0xFF0000);
    for (int x = 0; x < 4; ++x) {
        tiles.pixels[size_t(x)] = 0x000000;
        tiles.pixels[size_t(4 + x)] = 0xFFFFFF;
        for (int y = 0; y < 4; ++y)
            tiles.pixels[size_t(y * 12 + 8 + x)] = 0x00FFFF;
    }
    tiles.tileWidth = tiles.tileHeight = 4;
    tiles.columns = 3;
    tiles.framesPerTile = 1;
    tiles.tileCount = 3;
    tiles.tileIds = {0, 1, 2};
    desc.backgrounds = {tiles};
    datafile::RoomLayerDesc map;
    map.name = "Tiles";
    map.id = 3;
    map.kind = 4;
    map.depth = 50;
    map.y = 32;
    map.tileset = 0;
    map.tilemapWidth = 3;
    map.tilemapHeight = 1;
    map.cells = {1, 0x20000001, 2};  // plain, flipped, yellow
    datafile::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 4;
    assets.kind = 3;
    assets.depth = 40;
    assets.sprites = {{.name = "red", .sprite = 0, .x = 44, .y = 4}};
    assets.tiles = {{.x = 4, .y = 4, .sprite = 0, .left = 0, .top = 0, .width = 4, .height = 4, .scaleX = 2,
                     .scaleY = 2},
                    {.x = 70, .y = 24, .sprite = 0, .left = 0, .top = 0, .width = 8, .height = 4, .scaleX = -1}};
    desc.rooms[0]->layers.push_back(map);
    desc.rooms[0]->layers.push_back(assets);
    return desc;
}

TEST_F(IntegrationTest, TilemapAndAssetLayersShowInTheRunningGame)
{
    const fs::path game = WriteGame(datafile::DataFile_Build(TileRoomGame()));
    const fs::path shot = folder_ / "frame.png";
    const runner_process::RunResult run =
        Run({"-game", game.string(), "--frames", "3", "--screenshot", shot.string(), "-headless"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, kWidth) << Image_LastError();
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the first cell's white top row", 1, 32, {255, 255, 255, 255}},
        {"the first cell below it", 1, 34, {0, 0, 255, 255}},
        {"the flipped cell's white row at its bottom", 5, 35, {255, 255, 255, 255}},
        {"the flipped cell above it", 5, 33, {0, 0, 255, 255}},
        {"the third cell", 9, 33, {255, 255, 0, 255}},
        {"right of the map", 13, 33, {0, 255, 0, 255}},
        {"the sprite element", 50, 8, {255, 0, 0, 255}},
        {"the tile element, scaled to 8 x 8", 11, 11, {255, 0, 0, 255}},
        {"right of the tile element", 13, 11, {0, 255, 0, 255}},
        {"a mirrored tile element placed right of the room reaches back into it", 63, 25, {255, 0, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(picture.At(p.x, p.y), p.expected) << p.what;
}

TEST_F(IntegrationTest, ADamagedGameFileEndsTheRunWithCodeOneAndNamesTheChunk)
{
    std::vector<uint8_t> bytes = datafile::DataFile_Build(SpriteRoomGame());
    // The room chunk claims more bytes than the file holds.
    const uint8_t tag[4] = {'R', 'O', 'O', 'M'};
    auto room = std::search(bytes.begin() + 8, bytes.end(), tag, tag + 4);
    ASSERT_NE(room, bytes.end());
    const uint32_t tooLong = uint32_t(bytes.size()) * 2;
    std::memcpy(&*(room + 4), &tooLong, 4);
    const fs::path game = WriteGame(bytes);
    const runner_process::RunResult run = Run({"-game", game.string(), "--frames", "5", "-headless"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("ROOM"), std::string::npos) << run.output;
}

// The game with `text` (byte code) as its room's creation code.
datafile::DataFileDesc WithRoomCode(datafile::DataFileDesc desc, const std::string& text)
{
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Room_r_only_Create"});
    const uint32_t index = uint32_t(desc.code.size() - 1);
    desc.rooms[0]->creationCode = int32_t(index);
    datafile::Asm_AssembleAll(desc, {datafile::AsmSource{index, text, desc.code[index].name}},
                              [](const std::string&) { return -1; });
    return desc;
}

TEST_F(IntegrationTest, TheWindowIsCaptionedWithTheGamesDisplayName)
{
    const struct {
        uint8_t version;  // headers before version 10 carry no display name
        const char* expected;
    } cases[] = {{17, "Tiny Quest"}, {9, "Made with Kilnworks: Studio"}};
    for (const auto& c : cases) {
        datafile::DataFileDesc desc = SpriteRoomGame();
        desc.header.bytecodeVersion = c.version;
        desc.header.displayName = "Tiny Quest";
        const fs::path game = WriteGame(datafile::DataFile_Build(WithRoomCode(
            desc, "push.s \"caption=\"\nconv.s.v\ncall.i window_get_caption 0\nadd.v.v\n"
                  "call.i show_debug_message 1\npopz.v\n")));
        // Not headless: a headless run ends after the first room's creation code.
        const runner_process::RunResult run = Run({"-game", game.string(), "--frames", "2"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("caption=") + c.expected + "\n"), std::string::npos)
            << "version " << int(c.version) << ": " << run.output;
    }
}

// Layered rooms give each layer's vertices the layer's depth: with the
// depth test on and a strict comparison, a nearer layer still covers a
// farther one, which it could not if every layer were drawn at one depth.
TEST_F(IntegrationTest, LayersAreDrawnAtTheirOwnDepth)
{
    datafile::DataFileDesc desc = SpriteRoomGame();
    datafile::SpriteDesc blue = *desc.sprites[0];
    blue.name = "spr_blue";
    blue.colour = 0xFF0000;
    desc.sprites.push_back(blue);
    datafile::ObjectDesc object = *desc.objects[0];
    object.name = "o_blue";
    object.sprite = 1;
    desc.objects.push_back(object);
    desc.rooms[0]->instances.push_back({.x = 20, .y = 12, .object = 1, .id = 100002});
    desc.header.lastInstanceId = 100002;
    // Drawn between the green colour layer (depth 100) and the red sprite's
    // layer (depth 0).
    desc.rooms[0]->layers.push_back(
        datafile::RoomLayerDesc{.name = "Behind", .id = 3, .kind = 2, .depth = 50, .instances = {100002}});
    // gpu_set_ztestenable(true); gpu_set_zfunc(cmpfunc_less)
    const fs::path game = WriteGame(datafile::DataFile_Build(WithRoomCode(
        desc, "push.i 1\nconv.i.v\ncall.i gpu_set_ztestenable 1\npopz.v\n"
              "push.i 2\nconv.i.v\ncall.i gpu_set_zfunc 1\npopz.v\n")));
    const fs::path shot = folder_ / "frame.png";
    const runner_process::RunResult run =
        Run({"-game", game.string(), "--frames", "1", "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, kWidth) << Image_LastError();
    EXPECT_EQ(picture.At(24, 14), (Pixel{255, 0, 0, 255})) << "the nearest layer's sprite";
}

// A splash image beside the game is shown before the first room (not in
// headless runs) and released with the splash: the run ends cleanly and
// the room's frame is drawn as without it.
TEST_F(IntegrationTest, AGameWithASplashImageShowsItAndThenTheRoom)
{
    const uint8_t pixels[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    uint8_t* png = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Image_EncodePNG(pixels, 2, 2, &png, &size));
    WriteGame(std::vector<uint8_t>(png, png + size), "splash.png");
    MemoryManager_Free(png);
    const fs::path game = WriteGame(datafile::DataFile_Build(SpriteRoomGame()));
    const fs::path shot = folder_ / "frame.png";
    const runner_process::RunResult run =
        Run({"-game", game.string(), "--frames", "2", "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, kWidth) << Image_LastError();
    EXPECT_EQ(picture.At(20, 12), (Pixel{255, 0, 0, 255})) << "the sprite";
    EXPECT_EQ(picture.At(0, 0), (Pixel{0, 255, 0, 255})) << "the colour layer";
}

// The build puts the game's data.win beside the runner: a copy of the
// program in a folder of its own has none.
TEST_F(IntegrationTest, WithoutAGameFileTheRunnerPrintsItsBannerAndUsage)
{
    const fs::path alone = folder_ / "runner";
    fs::copy_file(runner_, alone);
    runner_ = alone;
    const runner_process::RunResult run = Run({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Vexa Games Runner"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("usage: runner"), std::string::npos) << run.output;
}

}  // namespace
