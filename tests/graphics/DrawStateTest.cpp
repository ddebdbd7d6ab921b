// The draw state: the colour word and draw alpha kept together, the circle
// precision's limits and tables, and the corner colours of quads.
#include "runner/graphics/DrawState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts back the shared draw state that the Draw_ functions keep between tests: black colour, the
// default circle precision, and corner ids off.
class DrawStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Draw_ResetToBlack();
        Draw_ResetCirclePrecision();
        Draw_CornerIds = false;
    }
};

TEST_F(DrawStateTest, CirclePrecisionIsAMultipleOfFourFromFourToSixtyFour)
{
    // Each pair is given and kept precision. Values are rounded down to a multiple of four and
    // clamped to 4..64, so 30 keeps 28, 2 keeps 4 and -5 keeps 4.
    const std::pair<int32_t, int32_t> cases[] = {{2, 4}, {65, 64}, {1000, 64}, {30, 28}, {-5, 4}, {24, 24}};
    for (const auto& [given, kept] : cases) {
        Draw_SetCirclePrecision(given);
        EXPECT_EQ(Draw_GetCirclePrecision(), kept) << given;
    }
}

TEST_F(DrawStateTest, TheCircleTablesCloseOnTheirFirstEntry)
{
    // With precision 8 the tables step by an eighth of a turn, so entry 2 is a quarter turn and
    // entry 8 returns to entry 0; the tables hold at least precision + 1 entries.
    Draw_SetCirclePrecision(8);
    const float* c = Draw_CircleCos();
    const float* s = Draw_CircleSin();
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_NEAR(c[2], 0.0f, 1e-6f);
    EXPECT_NEAR(s[2], 1.0f, 1e-6f);
    EXPECT_NEAR(c[8], 1.0f, 1e-6f);
    EXPECT_NEAR(s[8], 0.0f, 1e-6f);
}

TEST_F(DrawStateTest, ColourAndAlphaShareTheColourWord)
{
    Draw_SetColour(0xAB123456u);  // the top byte given is not kept
    Draw_SetAlpha(0.5f);
    // Alpha 0.5 becomes byte 127, which replaces the given top byte; a later Draw_SetColour keeps
    // that byte, and Draw_GetAlpha reads 127 / 255 back.
    EXPECT_EQ(Draw_GetColour(), 0x7F123456u);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 127.0f / 255.0f);
    Draw_SetColour(0x00FF00u);
    EXPECT_EQ(Draw_GetColour(), 0x7F00FF00u);

    // Alphas above 1 clamp to 255, below 0 to 0, and NaN gives 0; the byte and the colour word's
    // top byte must agree.
    const std::pair<float, uint32_t> alphas[] = {{2.0f, 255}, {-1.0f, 0}, {NAN, 0}, {1.0f, 255}};
    for (const auto& [alpha, byte] : alphas) {
        Draw_SetAlpha(alpha);
        EXPECT_EQ(Draw_GetAlphaByte(), byte) << alpha;
        EXPECT_EQ(Draw_GetColour() >> 24, byte) << alpha;
    }
}

TEST_F(DrawStateTest, TheDefaultColourComesBackAtGameStartAndGameEndMakesItBlack)
{
    Draw_SetAlpha(0.5f);
    Draw_SetColourAndDefault(0xFF8040C0u);
    Draw_SetColour(0x123456u);
    Draw_ResetColour();
    EXPECT_EQ(Draw_GetColour(), 0xFF8040C0u);  // the whole word, its alpha too
    Draw_ResetToBlack();
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u);
    EXPECT_EQ(Draw_GetAlphaByte(), 255u);
    Draw_SetColourAndDefault(0xFFFFFFFFu);
    Draw_ResetToBlack();
}

TEST_F(DrawStateTest, ColourWithAlphaScalesWithoutClampingFirst)
{
    // The colour's own top byte is replaced, not scaled: 0xFFFFFFFF with 0.5 gives 0x7FFFFFFF,
    // while out-of-range alphas such as 1.5, 1e30 and -0.2 end as 0xFF or 0x00.
    const struct {
        uint32_t colour;
        float alpha;
        uint32_t word;
    } cases[] = {
        {0xFFFFFFFFu, 0.5f, 0x7FFFFFFFu},
        {0x123456u, 1.5f, 0xFF123456u},
        {0x123456u, -0.2f, 0x00123456u},
        {0x123456u, 1e30f, 0xFF123456u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Colour_WithAlpha(c.colour, c.alpha), c.word) << c.alpha;
}

TEST_F(DrawStateTest, CornerIdsLiveInTheLowestBitsOfRedAndBlue)
{
    Draw_CornerIds = true;
    // Corner i carries i & 1 in bit 0 of red and i >> 1 in bit 0 of blue. Every other bit equals
    // the opaque colour, and 0xFFFFFF shows those two bits are cleared, not just set.
    for (uint32_t colour : {0xFFFFFFu, 0x808080u}) {
        const uint32_t* corners = Colour_CornerColours(colour, 1.0f);
        const int expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(int(corners[i] & 1), expected[i][0]) << colour << " corner " << i;
            EXPECT_EQ(int((corners[i] >> 16) & 1), expected[i][1]) << colour << " corner " << i;
            EXPECT_EQ(corners[i] & ~0x10001u, (0xFF000000u | colour) & ~0x10001u) << colour << " corner " << i;
        }
    }
}

}  // namespace
