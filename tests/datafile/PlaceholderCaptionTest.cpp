// Placeholder art that says what it is: words drawn into generated frames
// (fitted into their box, one text a frame), the dark or light ring along a
// shape's edge, frames kept at full colour, and the description's caption
// fields with their faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/Description.h"
#include "tools/datafile/PlaceholderArt.h"

using datafile::ArtImage;
using datafile::CaptionDesc;
using datafile::SpriteDesc;

namespace {

// Renders sprites through PlaceholderArt_Frames and looks at the pixels it returns: where the
// caption ink lands, how big it is, and which pixels keep the sprite's colour, border or
// transparency. Ink is found only by exact colour, so the helpers count and bound fully covered
// pixels and ignore blended edges. The last test checks that captions too big for their sprite or
// box throw, and that Description_Parse reads a caption's fields, or reports the bad one.
constexpr uint32_t kCaptionInk = 0x00FFFF;  // yellow, blue first in the engine colour

// A pixel counts as ink only if it is exactly opaque yellow in RGBA order, so blended edge pixels
// do not count.
bool CaptionIsInk(const ArtImage& image, int x, int y)
{
    // Pixels are stored row by row with 4 bytes each, so (x, y) starts at (y * width + x) * 4.
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x00 && p[3] == 0xFF;
}

// The box of the caption's fully covered pixels; right < left when none.
datafile::ArtRect CaptionInkBounds(const ArtImage& image)
{
    // Starting from an inverted box makes the result Empty() when no pixel is ink; the edges are
    // inclusive pixel positions.
    datafile::ArtRect r = {image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (CaptionIsInk(image, x, y))
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
}

// A 110 x 30 button in colour 0x402020, whose red byte is 0x20 and blue byte 0x40.
SpriteDesc CaptionButton(std::vector<std::string> texts)
{
    SpriteDesc s;
    s.name = "spr_button";
    s.width = 110;
    s.height = 30;
    s.colour = 0x402020;
    // The frame count follows the number of texts, so each frame has one text.
    s.frameCount = uint32_t(texts.size());
    CaptionDesc c;
    c.texts = std::move(texts);
    c.colour = kCaptionInk;
    s.caption = c;
    return s;
}

int CaptionInkCount(const ArtImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += CaptionIsInk(image, x, y);
    return n;
}

}  // namespace

// Three texts give three frames, and each frame's ink must fit inside a one-pixel margin, be
// centred and fill most of the height.
TEST(PlaceholderCaption, WordsFillTheirBoxCentredAndEachFrameHasItsOwn)
{
    const auto frames = datafile::PlaceholderArt_Frames(CaptionButton({"HOME", "RESTART", "I"}));
    ASSERT_EQ(frames.size(), 3u);
    for (const ArtImage& f : frames) {
        const datafile::ArtRect ink = CaptionInkBounds(f);
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 1);
        EXPECT_LE(ink.right, 108);
        EXPECT_GE(ink.top, 1);
        EXPECT_LE(ink.bottom, 28);
        // For a 110-pixel width the centre column is 54.5, so left + right should be near 109,
        // within 2.
        EXPECT_LE(std::abs((ink.left + ink.right) - 109), 2) << "centred across";
        EXPECT_LE(std::abs((ink.top + ink.bottom) - 29), 2) << "centred down";
        // The inner height is 28 pixels, so ink at least 14 tall shows the text was sized to the
        // box.
        EXPECT_GE(ink.bottom - ink.top, 14) << "as tall as the box allows, not a fixed small size";
    }
    EXPECT_GE(CaptionInkBounds(frames[1]).right - CaptionInkBounds(frames[1]).left, 95) << "a long word uses the width";
    EXPECT_NE(CaptionInkCount(frames[0]), CaptionInkCount(frames[1]));
    // Column 0 on row 15 is outside the ink, so its red byte must keep the sprite's 0x20.
    EXPECT_EQ(frames[0].rgba[(15 * 110 + 0) * 4], 0x20) << "the ground keeps the sprite's colour (red byte)";
}

// Checks each caption and sprite setting that changes the drawing: a fixed point size, a box, a
// black outline, a white border and frame shading turned off.
TEST(PlaceholderCaption, SizeBoxOutlineBorderAndShadingFollowTheDescription)
{
    SpriteDesc s = CaptionButton({"AB", "AB"});
    s.caption->size = 8.0f;
    s.caption->box = std::array<int32_t, 4>{0, 0, 54, 29};
    s.caption->outline = 0x000000;
    s.border = 0xFFFFFF;
    s.frameShading = false;
    const auto frames = datafile::PlaceholderArt_Frames(s);
    const datafile::ArtRect ink = CaptionInkBounds(frames[0]);
    EXPECT_LE(ink.right, 54) << "inside the left half";
    // At 8 points the ink may be at most 11 rows tall.
    EXPECT_LE(ink.bottom - ink.top, 11) << "no larger than 8 points";
    // The outline: a black pixel right beside the ink's leftmost column.
    bool ring = false;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        // Looks one column left of the leftmost ink on each ink row for a dark pixel.
        const uint8_t* p = &frames[0].rgba[(size_t(y) * 110 + size_t(ink.left - 1)) * 4];
        ring = ring || (p[0] < 0x30 && p[1] < 0x30 && p[2] < 0x30);
    }
    EXPECT_TRUE(ring);
    // Pixel (0, 0) is on the border ring.
    const uint8_t* corner = &frames[1].rgba[0];
    EXPECT_EQ(corner[0], 0xFF) << "the border ring, unshaded in the last frame";
    const uint8_t* ground = &frames[1].rgba[(15 * 110 + 100) * 4];
    EXPECT_EQ(ground[2], 0x40) << "the last frame keeps the full colour";

    SpriteDesc none = CaptionButton({"A"});
    // With shape "none" there is no ground, so pixel (0, 0) is transparent and only the words are
    // drawn.
    none.shape = "none";
    const ArtImage letter = datafile::PlaceholderArt_Frames(none)[0];
    EXPECT_EQ(letter.rgba[3], 0) << "no ground: only the words are opaque";
    EXPECT_FALSE(CaptionInkBounds(letter).Empty());
}

// Refusals come in two kinds: the art code throws std::invalid_argument, and the description
// parser returns false with an error naming the field.
TEST(PlaceholderCaption, WordsThatCannotFitAndBadCaptionFieldsAreRefused)
{
    SpriteDesc tiny = CaptionButton({"A CAPTION FAR TOO LONG FOR ITS SPRITE"});
    tiny.width = 12;
    tiny.height = 6;
    // A 12 x 6 sprite cannot hold the long text at any size, so this must throw.
    EXPECT_THROW(datafile::PlaceholderArt_Frames(tiny), std::invalid_argument);
    SpriteDesc outside = CaptionButton({"X"});
    outside.caption->box = std::array<int32_t, 4>{0, 0, 200, 10};
    // A box 200 wide does not fit in a 110-wide sprite.
    EXPECT_THROW(datafile::PlaceholderArt_Frames(outside), std::invalid_argument);

    const std::string good = R"({"sprites": [{"name": "a", "width": 40, "height": 20,
        "caption": {"text": ["ON", "OFF"], "colour": "0x00FFFF", "outline": 0, "size": 9, "box": [0, 0, 39, 19]},
        "border": "0xFFFFFF", "frame_shading": false},
        {"name": "b", "caption": "GO"}]})";
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(good, desc, error)) << error;
    const SpriteDesc& a = *desc.sprites[0];
    ASSERT_TRUE(a.caption.has_value());
    EXPECT_EQ(a.caption->texts, (std::vector<std::string>{"ON", "OFF"}));
    EXPECT_EQ(a.caption->colour, kCaptionInk);
    EXPECT_EQ(a.caption->outline, 0u);
    EXPECT_FLOAT_EQ(a.caption->size, 9.0f);
    EXPECT_EQ(a.border, 0xFFFFFFu);
    EXPECT_FALSE(a.frameShading);
    // A caption given as a plain string becomes a list of one text.
    EXPECT_EQ(desc.sprites[1]->caption->texts, std::vector<std::string>{"GO"});

    const struct {
        const char* caption;
        const char* fault;
    } bad[] = {
        {R"({"text": "A", "colour": "0xFF", "shade": 1})", "shade"},
        {R"({"colour": "0xFF"})", "text"},
        {R"({"text": []})", "text"},
        {R"({"text": "A", "box": [0, 0, 1]})", "box"},
        {R"(12)", "caption"},
    };
    // These errors only need to contain the field's name somewhere, not start with a path.
    for (const auto& b : bad) {
        datafile::DataFileDesc d;
        std::string e;
        const std::string text = std::string(R"({"sprites": [{"name": "a", "caption": )") + b.caption + "}]}";
        EXPECT_FALSE(datafile::Description_Parse(text, d, e)) << b.caption;
        // The cases are an unknown key, a missing text, an empty text list, a box of three numbers
        // and a caption that is a number.
        EXPECT_NE(e.find(b.fault), std::string::npos) << e;
    }
}
