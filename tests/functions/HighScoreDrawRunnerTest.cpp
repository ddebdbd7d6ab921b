// draw_highscore in the real runner: a draw event of byte code draws two
// tables side by side; the last frame, saved as a screenshot, shows names
// starting at x1, scores ending at x2, and rows (y2 - y1) / 10 pixels apart
// with the division truncated.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/DrawingRoomGame.h"
#include "functions/SaveAreaRunner.h"
#include "runner/graphics/Image.h"

namespace high_score_draw_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Str;

constexpr int kWidth = 200, kHeight = 110;

// o_board sets the table up when created (empty nobody names, one entry
// "WWW" with 7) and draws it twice: in (0, 0)-(90, 95), rows 9 apart, and
// in (100, 0)-(190, 100), rows 10 apart.
datafile::DataFileDesc BoardGame()
{
    datafile::DataFileDesc desc;
    const std::string create = Call("highscore_set_strings", {Str("c"), Str(""), Str("e")}) + "popz.v\n" +
                               Call("highscore_clear", {}) + "popz.v\n" +
                               Call("highscore_add", {Str("WWW"), Num(7)}) + "popz.v\n";
    const std::string draw = Call("draw_set_colour", {Num(0xFFFFFF)}) + "popz.v\n" +
                             Call("draw_highscore", {Num(0), Num(0), Num(90), Num(95)}) + "popz.v\n" +
                             Call("draw_highscore", {Num(100), Num(0), Num(190), Num(100)}) + "popz.v\n";
    return DrawingRoomGame(std::move(desc), "o_board", create, draw, kWidth, kHeight, 0, 0);
}

// The box of lit pixels within columns [left, right).
struct Lit {
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
};

TEST(HighScoreDrawRunner, NamesStartAtX1ScoresEndAtX2AndRowsAreATenthApartTruncated)
{
    save_area_runner::SaveArea area;
    const std::string shot = area.Folder() + "/board.png";
    const auto result = area.Run(BoardGame(), "hs_draw", "", "--frames 2 --screenshot '" + shot + "'");
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr) << result.output;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    Lit halves[2];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (p[0] < 128)
                continue;
            Lit& lit = halves[x < 100 ? 0 : 1];
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.top = std::min(lit.top, y);
            lit.bottom = std::max(lit.bottom, y);
        }
    Image_FreeDecoded();
    // The name "WWW" starts at x1, the scores end at x2.
    EXPECT_LE(halves[0].left, 2);
    EXPECT_GE(halves[1].left, 100);
    EXPECT_LE(halves[1].left, 102);
    EXPECT_LT(halves[0].right, 90);
    EXPECT_GE(halves[0].right, 84);
    EXPECT_LT(halves[1].right, 190);
    EXPECT_GE(halves[1].right, 184);
    // Both start at y1; the tenth row is 81 below the first in the left
    // table (95 / 10 = 9) and 90 below it in the right one.
    EXPECT_EQ(halves[0].top, halves[1].top);
    EXPECT_EQ(halves[1].bottom - halves[0].bottom, 9) << halves[0].bottom << " " << halves[1].bottom;
}

}  // namespace high_score_draw_runner
