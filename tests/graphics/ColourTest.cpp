/*
 * Tests the colour helpers on packed 32-bit colours, where red is the lowest byte, then green and
 * blue, with alpha in the top byte. The helpers cover float-to-byte conversion, byte packing,
 * per-channel merging, and conversion between RGB and an HSV whose three parts all run from 0 to
 * 255. Each table-driven test prints the inputs of any case that fails.
 */
#include "runner/graphics/Colour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Colour, FloatToByteClampsAndTruncates)
{
    // The input is scaled by 255 and truncated: 0.999 gives 254.745, so 254, and 0.5 gives 127.5,
    // so 127. Negatives and NaN give 0, and anything at or above 1 gives 255.
    struct Case {
        float in;
        int out;
    } cases[] = {{1.5f, 255}, {-1.0f, 0}, {0.999f, 254}, {0.5f, 127}, {1.0f, 255}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Colour_FloatToByte(c.in), c.out) << c.in;
}

TEST(Colour, SetAlphaByteAndFromBytes)
{
    // Only the top byte is replaced, so the low 24 bits of colour are kept unchanged.
    EXPECT_EQ(Colour_SetAlphaByte(0xAA123456u, 0x80), 0x80123456u);
    // The arguments are red, green and blue, and red lands in the lowest byte.
    EXPECT_EQ(Colour_FromBytes(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(Colour_FromBytes(0x111, -1, 0x233), 0x33FF11u);  // each keeps its low byte
}

TEST(Colour, MergeRoundsEachChannelToEven)
{
    struct Case {
        uint32_t a, b;
        float amount;
        uint32_t out;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0.5f, 0x808080},   // 127.5 rounds to the even 128
        {0x000000, 0x030303, 0.5f, 0x020202},   // 1.5 rounds to 2
        {0x000000, 0x050505, 0.5f, 0x020202},   // 2.5 rounds to 2
        {0x0000FF, 0xFF0000, 0.0f, 0x0000FF},
        {0x0000FF, 0xFF0000, 1.0f, 0xFF0000},
        {0xFF0000FF, 0xFF0000FF, 0.3f, 0x0000FF},  // no alpha in the result
        {0x000000, 0xFFFFFF, 2.0f, 0xFFFFFF},   // out of range stays in its channel
    };
    // An amount of 2 would give 510 per channel, yet each channel is held to 255 rather than
    // carrying into its neighbour.
    for (const Case& c : cases)
        EXPECT_EQ(Colour_Merge(c.a, c.b, c.amount), c.out) << std::hex << c.a << " " << c.b << " " << c.amount;
}

// Hue uses 255 units per turn, so 85 is 120 degrees and 42.5 is 60 degrees. The result is packed
// with red in the low byte.
TEST(Colour, HSVToRGB)
{
    struct Case {
        float h, s, v;
        uint32_t out;
    } cases[] = {
        {0, 255, 255, 0x0000FF},        // red
        {255, 255, 255, 0x0000FF},      // a full turn is red again
        {85, 255, 255, 0x00FF00},       // 120 degrees: green
        {170, 255, 255, 0xFF0000},      // 240 degrees: blue
        {42.5f, 255, 255, 0x00FFFF},    // 60 degrees: yellow
        {0, 0, 128, 0x808080},          // no saturation: grey
        {0, 0, 0, 0x000000},
        {0, 255, 128, 0x000080},
        {NAN, 255, 255, 0x0000FF},      // no undefined conversion for NaN
    };
    for (const Case& c : cases)
        EXPECT_EQ(Colour_HSVToRGB(c.h, c.s, c.v), c.out) << c.h << " " << c.s << " " << c.v;
}

// Results are compared within 1e-3 because hues such as 212.5 are fractional.
TEST(Colour, RGBToHSV)
{
    struct Case {
        uint32_t in;
        float h, s, v;
    } cases[] = {
        {0xFF0000, 170, 255, 255},  // blue: 240 degrees
        {0x0000FF, 0, 255, 255},
        {0x00FF00, 85, 255, 255},
        {0xFF00FF, 212.5f, 255, 255},  // magenta: 300 degrees
        {0x808080, 0, 0, 128},
        {0x000000, 0, 0, 0},
        {0x000080, 0, 255, 128},
    };
    for (const Case& c : cases) {
        ColourHSV hsv = Colour_RGBToHSV(c.in);
        EXPECT_NEAR(hsv.hue, c.h, 1e-3f) << std::hex << c.in;
        EXPECT_NEAR(hsv.saturation, c.s, 1e-3f) << std::hex << c.in;
        EXPECT_NEAR(hsv.value, c.v, 1e-3f) << std::hex << c.in;
    }
}

TEST(Colour, ClampHSV)
{
    // Hue below 0 becomes 0 and saturation above 255 becomes 255, while an in-range value is left
    // alone.
    float h = -5, s = 300, v = 12.5f;
    Colour_ClampHSV(h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 255.0f);
    EXPECT_EQ(v, 12.5f);
}

}  // namespace
