/*
 * Calls the colour built-ins by their registered names through BuiltinCalls and checks the numbers
 * they answer. A colour packs red into the low byte, green into the next and blue into the third,
 * so the channel getters, the HSV getters, make_colour_hsv and merge_colour can all be checked
 * against packed values. Hue, saturation and value run 0..255, each spelling of a name must behave
 * the same, and the first test also checks that spilling and wrapping input raises no report.
 */
#include "runner/functions/ColourBuiltins.h"

#include "tests/functions/BuiltinCalls.h"

#include <gtest/gtest.h>

namespace colour_builtins_test {
namespace {

TEST(ColourBuiltins, MakeColourRGBSpillsAndWraps)
{
    BuiltinCalls calls(Colour_RegisterBuiltins);
    struct Case {
        // r, g and b are the arguments and out the packed result expected; for example 12,34,56
        // gives 12 + 34*256 + 56*65536 = 3678732, and 256 red is not masked, so it spills into
        // green as 256.
        double r, g, b, out;
    } cases[] = {
        {255, 0, 0, 255}, {0, 0, 255, 16711680}, {256, 0, 0, 256}, {12, 34, 56, 3678732},
        {0, 0, 32768, -2147483648.0},  // 32-bit wrap-around, answered signed
        {-1, 0, 0, -1},
    };
    // All four names must give the same answer, so every case runs under each name.
    for (const char* name : {"make_colour_rgb", "make_color_rgb", "make_colour", "make_color"})
        for (const Case& c : cases)
            EXPECT_EQ(calls.Number(name, {c.r, c.g, c.b}), c.out) << name << " " << c.r << "," << c.g << "," << c.b;
    // Colour_MakeRGBBytes keeps only the low byte of each channel: 0x112 becomes 0x12 and 0x1FF
    // becomes 0xFF, giving 0x03FF12.
    EXPECT_EQ(Colour_MakeRGBBytes(256, 0, 0), 0u);
    EXPECT_EQ(Colour_MakeRGBBytes(0x112, 0x1FF, 3), 0x03FF12u);
    EXPECT_TRUE(calls.reports.empty());
}

TEST(ColourBuiltins, ChannelsAndHSVMatchColorsys)
{
    BuiltinCalls calls(Colour_RegisterBuiltins);
    // Expected hue, saturation and value: Python's colorsys.rgb_to_hsv on
    // components / 255, scaled by 255.
    struct Case {
        int r, g, b;
        double h, s, v;
    } cases[] = {
        {12, 34, 56, 148.75, 200.357142857, 56},    {255, 0, 0, 0, 255, 255},
        {200, 100, 50, 14.1666667, 191.25, 200},    {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 255},                 {10, 200, 90, 102.894736842, 242.25, 200},
        {130, 30, 250, 189.318181818, 224.4, 250},
    };
    for (const Case& c : cases) {
        // Packs the case the same way. For 12,34,56, blue is the largest channel and the spread is
        // 44, so the hue is (4 + (12 - 34) / 44) / 6 * 255 = 148.75 and the saturation is 44 / 56
        // * 255.
        const double colour = c.r + c.g * 256 + c.b * 65536;
        EXPECT_EQ(calls.Number("colour_get_red", {colour}), c.r);
        EXPECT_EQ(calls.Number("color_get_green", {colour}), c.g);
        EXPECT_EQ(calls.Number("colour_get_blue", {colour}), c.b);
        EXPECT_NEAR(calls.Number("colour_get_hue", {colour}), c.h, 1e-3) << colour;
        EXPECT_NEAR(calls.Number("color_get_saturation", {colour}), c.s, 1e-3) << colour;
        EXPECT_NEAR(calls.Number("colour_get_value", {colour}), c.v, 1e-3) << colour;
    }
    // Bits above the blue byte are not part of any channel.
    EXPECT_EQ(calls.Number("colour_get_blue", {double(0xFF123456u)}), 0x12);
}

TEST(ColourBuiltins, MakeColourHSVClampsThenConverts)
{
    BuiltinCalls calls(Colour_RegisterBuiltins);
    // Zero hue and saturation at full value is white, 0xFFFFFF.
    EXPECT_EQ(calls.Number("make_colour_hsv", {0, 0, 255}), 16777215);
    // Hue 300 is clamped to 255, a full turn: red like hue 0.
    EXPECT_EQ(calls.Number("make_color_hsv", {300, 255, 255}), calls.Number("make_colour_hsv", {255, 255, 255}));
    EXPECT_EQ(calls.Number("make_colour_hsv", {300, 255, 255}), 255);
    // Every argument is clamped into 0..255: hue -40 becomes 0, saturation -1 becomes 0 and value
    // 999 becomes 255, so saturation 0 gives grey at full value.
    EXPECT_EQ(calls.Number("make_colour_hsv", {-40, -1, 999}), 16777215);  // grey at full value
    // colorsys.hsv_to_rgb(42.5 / 255, 1, 1) is yellow; a round trip keeps a colour.
    EXPECT_EQ(calls.Number("make_colour_hsv", {42.5, 255, 255}), 0x00FFFF);
    // Red 0xC8, green 0x5A, blue 0x32. Exact equality here means the fractional hue, saturation
    // and value convert back to the same channel bytes.
    const double colour = 0x325AC8;
    const double h = calls.Number("colour_get_hue", {colour}), s = calls.Number("colour_get_saturation", {colour}),
                 v = calls.Number("colour_get_value", {colour});
    EXPECT_EQ(calls.Number("make_colour_hsv", {h, s, v}), colour);
}

TEST(ColourBuiltins, MergeColour)
{
    BuiltinCalls calls(Colour_RegisterBuiltins);
    // Each channel is mixed separately and rounded to the nearest value: 255 * 0.5 = 127.5 gives
    // 0x80.
    EXPECT_EQ(calls.Number("merge_colour", {0x000000, 0xFFFFFF, 0.5}), 0x808080);
    // At 0.25, red goes from 255 toward 0, giving 191.25 and so 0xBF; blue goes from 0 toward 255,
    // giving 63.75 and so 0x40.
    EXPECT_EQ(calls.Number("merge_color", {0x0000FF, 0xFF0000, 0.25}), 0x4000BF);
    // Answered unsigned.
    EXPECT_EQ(calls.Number("merge_colour", {double(0xFFFFFFFFu), double(0xFFFFFFFFu), 0}), 0xFFFFFF);
}

}  // namespace
}  // namespace colour_builtins_test
