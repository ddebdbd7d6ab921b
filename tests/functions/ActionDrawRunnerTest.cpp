// The drawing actions in the real runner: a draw event of byte code draws
// with the relative flag on (a filled rectangle and a health bar offset by
// the caller's position) and off (one life image per life, side by side);
// the last frame, saved as a screenshot, shows each in its place.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "common/DrawingRoomGame.h"
#include "functions/SaveAreaRunner.h"
#include "runner/graphics/Image.h"

namespace action_draw_runner {

using asm_calls::Call;
using asm_calls::Num;

constexpr int kWidth = 64, kHeight = 48;

std::string Do(const std::string& name, const std::vector<std::string>& args) { return Call(name, args) + "popz.v\n"; }

// o_painter at (10, 10): two lives and full health from its create event.
// Its draw event: relative, a red filled rectangle (0, 0)-(9, 9) and a bar
// (20, 0)-(39, 9) in bar colours 0 without a back; then absolute, the life
// images of s_life (8 x 8, white) from (10, 30).
datafile::DataFileDesc PainterGame()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc life;
    life.name = "s_life";
    life.width = 8;
    life.height = 8;
    life.colour = 0xFFFFFF;
    desc.sprites.push_back(life);
    const std::string create = Num(2) + "pop.v.v builtin.lives\n" + Num(100) + "pop.v.v builtin.health\n";
    const std::string draw = Do("action_set_relative", {Num(1)}) + Do("action_color", {Num(255)}) +
                             Do("action_draw_rectangle", {Num(0), Num(0), Num(9), Num(9), Num(0)}) +
                             Do("action_draw_health", {Num(20), Num(0), Num(39), Num(9), Num(0), Num(0)}) +
                             Do("action_set_relative", {Num(0)}) +
                             Do("action_draw_life_images", {Num(10), Num(30), Num(0)});
    return DrawingRoomGame(std::move(desc), "o_painter", create, draw, kWidth, kHeight, 10, 10);
}

TEST(ActionDrawRunner, RelativeShapesTheHealthBarAndOneImagePerLife)
{
    save_area_runner::SaveArea area;
    const std::string shot = area.Folder() + "/paint.png";
    const auto result = area.Run(PainterGame(), "action_draw", "", "--frames 2 --screenshot '" + shot + "'");
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr) << result.output;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    const auto rgb = [&](int x, int y) {
        const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } points[] = {
        {15, 15, 0xFF0000, "rectangle at the caller's place plus (0, 0)"},
        {5, 5, 0x000000, "nothing at the rectangle's absolute place"},
        {40, 15, 0x00FF00, "a full bar in the maximum colour at (30, 10)"},
        {55, 15, 0x000000, "nothing right of the bar"},
        {13, 33, 0xFFFFFF, "first life image"},
        {21, 33, 0xFFFFFF, "second life image one sprite width on"},
        {29, 33, 0x000000, "no third life image"},
    };
    for (const auto& p : points)
        EXPECT_EQ(rgb(p.x, p.y), p.colour) << p.what << "\n" << result.output;
    Image_FreeDecoded();
}

}  // namespace action_draw_runner
