// Bitmap fills of vector sprites through the real runner: inline bitmaps
// of each stored kind decode and fill their shapes, repeating or clamped
// as the fill asks; bitmaps that are damaged, of an unknown format or not
// found draw nothing and end nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"
#include "tests/common/AsmGame.h"
#include "tests/common/ScreenshotFile.h"
#include "tools/datafile/VectorShapes.h"
#include "vm/VmTestSupport.h"

namespace vector_bitmap_runner {

// The 4 x 1 bitmap red, red, green, green, as R, G, B, A bytes.
const std::vector<uint8_t> kRgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};

// The same pixels stored B, G, R, A.
std::vector<uint8_t> Stored()
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < kRgba.size(); i += 4)
        out.insert(out.end(), {kRgba[i + 2], kRgba[i + 1], kRgba[i], kRgba[i + 3]});
    return out;
}

std::vector<uint8_t> Png()
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!Image_EncodePNG(kRgba.data(), 4, 1, &data, &size))
        return {};
    std::vector<uint8_t> out(data, data + size);
    MemoryManager_Free(data);
    return out;
}

datafile::VectorBitmapDesc Bitmap(int32_t id, int32_t format, std::vector<uint8_t> first,
                                  std::vector<uint8_t> third = {})
{
    return {.id = id, .format = format, .width = 4, .height = 1, .blocks = {std::move(first), {}, std::move(third)}};
}

struct Case {
    const char* what;
    datafile::VectorBitmapDesc bitmap;
    int32_t repeat;
    bool drawn;  // false: the fill draws nothing
};

std::vector<Case> Cases()
{
    // Colour-mapped: one index a pixel (a row of 4 needs no padding), the
    // table entries stored like the pixels.
    std::vector<uint8_t> table = Stored();
    return {
        {"4-byte pixels, repeated", Bitmap(10, 6, Stored()), 0, true},
        {"4-byte pixels, clamped", Bitmap(11, 6, Stored()), 1, true},
        {"colour-mapped", Bitmap(12, 5, {0, 1, 2, 3}, table), 2, true},
        {"PNG", Bitmap(13, 3, Png()), 3, true},
        {"pixels cut short", Bitmap(14, 6, std::vector<uint8_t>(8, 0xFF)), 0, false},
        {"colour-mapped rows cut short", Bitmap(15, 5, {0, 1}, table), 0, false},
        {"a PNG that does not decode", Bitmap(16, 3, {0x89, 'P', 'N', 'G', 1, 2, 3}), 0, false},
        {"an unknown format", Bitmap(17, 12, Stored()), 0, false},
    };
}

// One sprite: case i's bitmap fills a 16 x 16 square at x 24 i, the
// bitmap's 4 pixels spanning the square's left half; a last square names
// a bitmap id that no item has. One instance draws it at (4, 4).
datafile::DataFileDesc BitmapGame(const std::vector<Case>& cases)
{
    datafile::VectorSpriteDesc v;
    std::vector<datafile::VectorPlacementDesc> frame;
    auto square = [&](int32_t bitmapId, int32_t repeat) {
        datafile::VectorTrianglesDesc s{0, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}}};
        // Twips to bitmap pixels: 8 pixels of the square per 4 of the
        // bitmap across; every row samples the middle of the bitmap's row.
        s.bitmapId = bitmapId;
        s.bitmapRepeat = repeat;
        s.gradientMatrix = {4.0f / 160.0f, 0, 0, 0, 0, 0.5f};
        const int32_t index = int32_t(v.shapes.size());
        v.shapes.push_back({index + 1, {s}});
        datafile::VectorPlacementDesc p{.item = index, .depth = index + 1};
        p.matrix = {1, 0, 24.0f * float(index), 0, 1, 0};
        frame.push_back(p);
    };
    for (const Case& c : cases) {
        v.bitmaps.push_back(c.bitmap);
        square(c.bitmap.id, c.repeat);
    }
    square(99, 0);
    v.frames = {frame};
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    game.desc.header.windowWidth = 256;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_bitmaps";
    sprite.width = sprite.height = 16;
    sprite.vectorData = datafile::VectorSprite_Encode(v);
    game.desc.sprites.push_back(sprite);
    datafile::ObjectDesc object;
    object.name = "o_bitmaps";
    object.sprite = 0;
    game.desc.objects = {object};
    datafile::RoomDesc& room = game.AddRoom("push.i 0\nconv.i.v\npopz.v\n");
    room.width = 256;
    room.instances = {{.x = 4, .y = 4, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    return game.Assemble();
}

TEST(VectorSpriteBitmap, InlineBitmapsFillTheirShapesAndBadOnesDrawNothing)
{
    const std::vector<Case> cases = Cases();
    const std::string shot = Screenshot_Path("vector_bitmap_fill");
    const auto result = vm_test::RunRunner(BitmapGame(cases), "vector_bitmap",
                                           "-noerrors --frames 2 --screenshot '" + shot + "'",
                                           "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const ScreenshotPixels read = Screenshot_Read(shot);
    const int32_t width = read.width;
    const uint8_t* pixels = read.pixels.empty() ? nullptr : read.pixels.data();
    ASSERT_NE(pixels, nullptr) << result.output;
    ASSERT_GE(width, 4 + 24 * int(cases.size() + 1));
    // "r", "g" or "-" (neither) for the pixel at square i's local x, y 8.
    auto at = [&](size_t i, int x) {
        const uint8_t* p = pixels + (size_t(4 + 8) * size_t(width) + 4 + 24 * i + size_t(x)) * 4;
        return p[0] > 200 && p[1] < 50 ? "r" : p[1] > 200 && p[0] < 50 ? "g" : "-";
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Local x 2 samples bitmap pixel 1, x 6 pixel 3; x 10 lies past the
        // bitmap's width: pixel 1 again when it repeats, pixel 3 clamped.
        const bool repeats = c.repeat == 0 || c.repeat == 2;
        const std::string want = !c.drawn ? "---" : repeats ? "rgr" : "rgg";
        EXPECT_EQ(std::string(at(i, 2)) + at(i, 6) + at(i, 10), want) << c.what;
    }
    EXPECT_EQ(std::string(at(cases.size(), 2)) + at(cases.size(), 10), "--") << "a bitmap id no item has";
}

}  // namespace vector_bitmap_runner
