// Text drawing: cutting texts into lines (breaks, '#' by object model,
// wrapping), placing the lines with both alignments, the turned forms,
// the measures, the fallback fonts and the state reset. Quads are read
// from the vertex batch: a glyph's top-left corner is where the font put
// it, so every placement is checked to the unit.
#include "tests/room/RoomTestSupport.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "runner/data/BuiltinFont.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/data/Text.h"
#include "runner/graphics/TextureQuads.h"
#include "tests/graphics/TextFixtures.h"

namespace text_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Corner {
    float x, y;
    bool operator==(const Corner& o) const { return std::fabs(x - o.x) < 1e-3f && std::fabs(y - o.y) < 1e-3f; }
};
void PrintTo(const Corner& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

using text_fixtures::FixedFontFile;

class TextTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        ASSERT_TRUE(Load(FixedFontFile())) << Wad_LoadError();
        Text_ResetState();
        Text_SetFont(0);
        VertexBatchFlush();
    }
    void TearDown() override
    {
        VertexBatchFlush();
        Text_Free();
        GameHeader.newObjectModel = true;
        RoomFixture::TearDown();
    }

    // The lines of `text` as strings.
    static std::vector<std::string> Lines(const char* text, int32_t width)
    {
        TextLineList lines;
        Text_SplitLines(Font_Get(0), text, width, &lines);
        std::vector<std::string> out;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            std::string line;
            for (const uint32_t* c = lines.Line(i); *c != 0; ++c)
                line += char(*c);
            out.push_back(line);
        }
        return out;
    }

    // The vertices `draw` put in the batch.
    template <typename Draw>
    static std::vector<TexturedVertex> Vertices(Draw draw)
    {
        VertexBatchFlush();
        draw();
        const auto* v = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
        std::vector<TexturedVertex> out(v, v + (g_VertexBatch.primitive == -1 ? 0 : g_VertexBatch.count));
        VertexBatchFlush();
        return out;
    }
    // The top-left corner of every glyph quad.
    template <typename Draw>
    static std::vector<Corner> Corners(Draw draw)
    {
        const std::vector<TexturedVertex> v = Vertices(draw);
        std::vector<Corner> out;
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            out.push_back({v[i].x, v[i].y});
        return out;
    }
};

TEST_F(TextTest, LineBreaksCutLinesAndHashBreaksOnlyInTheOlderObjectModel)
{
    const struct {
        const char* text;
        bool newModel;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", true, {"a", "b"}},
        {"a\n\rb", true, {"a", "b"}},
        {"a\n\nb", true, {"a", "", "b"}},
        {"a\r\n\r\nb", true, {"a", "", "b"}},
        {"a\n", true, {"a"}},
        {"", true, {}},
        {"a#b", true, {"a#b"}},
        {"a#b", false, {"a", "b"}},
        {"a\\#b", false, {"a#b"}},
    };
    for (const auto& c : cases) {
        GameHeader.newObjectModel = c.newModel;
        EXPECT_THAT(Lines(c.text, -1), ElementsAreArray(c.lines)) << c.text << " new model " << c.newModel;
    }
}

TEST_F(TextTest, WrappingBreaksAtSpacesKeepsLongWordsWholeAndStopsWhenNothingFits)
{
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb", 30, {"aaaa", "bbbb"}},       // six characters fit: the cut moves back to the space
        {"aaaaaaaa b", 20, {"aaaaaaaa", "b"}},     // a word wider than the width stays whole
        {"  ab ab", 20, {"  ab", "ab"}},           // leading spaces are kept but not measured
        {"ab   ab", 15, {"ab", " ab"}},            // spaces before the cut go, later ones start the line
        {"ab\n\nab", 100, {"ab", "", "ab"}},       // line feeds still break
        {"a\rb", 100, {"a\rb"}},                   // a carriage return is a character here
        {"aaaaaaa\nb", 20, {"aaaaaaa", "b"}},      // a whole long word ends at its line feed
        {"abc", 0, {}},                            // width 0: nothing fits
        {"ab", 3, {}},
        {"   ", 100, {}},                          // a line of spaces only is dropped
    };
    for (const auto& c : cases)
        EXPECT_THAT(Lines(c.text, c.width), ElementsAreArray(c.lines)) << c.text << " width " << c.width;
}

TEST_F(TextTest, LinesArePlacedByBothAlignmentsWithTruncatingDivision)
{
    // Three lines of separation 15, middle: (3 x 15) / 2 = 22 above y.
    Text_SetVAlign(1);
    EXPECT_THAT(Corners([] { Text_Draw(40, 100, "a\nb\nx", 15, -1); }),
                ElementsAre(Corner{40, 78}, Corner{40, 93}, Corner{40, 108}));
    // Bottom: all three lines above y; an empty line keeps its place.
    Text_SetVAlign(2);
    EXPECT_THAT(Corners([] { Text_Draw(40, 100, "a\n\nx", 15, -1); }), ElementsAre(Corner{40, 55}, Corner{40, 85}));
    // Centred: "ai" is 7 wide and starts 3 left of x; right-aligned, 7.
    Text_SetVAlign(0);
    Text_SetHAlign(1);
    EXPECT_THAT(Corners([] { Text_Draw(40, 10, "ai\nabx", -1, -1); }),
                ElementsAre(Corner{37, 10}, Corner{42, 10}, Corner{33, 22}, Corner{38, 22}, Corner{43, 22}));
    Text_SetHAlign(2);
    EXPECT_THAT(Corners([] { Text_Draw(40, 10, "ai", -1, -1); }), ElementsAre(Corner{33, 10}, Corner{38, 10}));
    // Wrapped and centred: each line centred on its own width.
    Text_SetHAlign(1);
    EXPECT_THAT(Corners([] { Text_Draw(50, 0, "aaaa bb", 20, 30); }),
                ElementsAre(Corner{40, 0}, Corner{45, 0}, Corner{50, 0}, Corner{55, 0}, Corner{45, 20},
                            Corner{50, 20}));
}

TEST_F(TextTest, AlignmentValuesOutsideTheirRangeMeanLeftAndTop)
{
    for (int32_t value : {-1, 3, 100}) {
        Text_SetHAlign(value);
        Text_SetVAlign(value);
        EXPECT_EQ(Text_GetHAlign(), 0) << value;
        EXPECT_EQ(Text_GetVAlign(), 0) << value;
    }
}

TEST_F(TextTest, TheDrawColourAndAlphaOrTheGivenCornersColourTheGlyphs)
{
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.5f);
    const std::vector<TexturedVertex> plain = Vertices([] { Text_Draw(0, 0, "a", -1, -1); });
    ASSERT_EQ(plain.size(), 6u);
    EXPECT_EQ(plain[0].colour, 0x7F123456u);
    const std::vector<TexturedVertex> corners =
        Vertices([] { Text_DrawColour(0, 0, "a", -1, -1, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 1.0f); });
    ASSERT_EQ(corners.size(), 6u);
    EXPECT_EQ(corners[0].colour, 0xFF0000FFu) << "top left";
    EXPECT_EQ(corners[2].colour, 0xFFFF0000u) << "bottom right";
}

TEST_F(TextTest, TurnedTextStepsAlongTheTurnAndAlignsInFloats)
{
    // 90 degrees: lines advance along +x by yscale x separation, a line's
    // glyphs run up the screen. Right-aligned "ab" (10 wide, x scale 2)
    // starts 20 below the pen; middle alignment moves the start back by
    // half of the two line steps of 2 x 10.
    Text_SetHAlign(2);
    Text_SetVAlign(1);
    const std::vector<Corner> c =
        Corners([] { Text_DrawTransformed(100, 50, "ab\nx", 10, -1, 2.0f, 2.0f, 90.0f); });
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0].x, 80, 1e-3);
    EXPECT_NEAR(c[0].y, 70, 1e-3);
    EXPECT_NEAR(c[1].y, 60, 1e-3) << "the second glyph is one scaled shift up";
    EXPECT_NEAR(c[2].x, 100, 1e-3) << "the next line is one step along x";
    EXPECT_NEAR(c[2].y, 60, 1e-3) << "\"x\" is 5 wide: 10 below the pen";

    Text_SetHAlign(0);
    Text_SetVAlign(0);
    const std::vector<TexturedVertex> flat =
        Vertices([] { Text_DrawTransformedColour(5, 6, "a", -1, -1, 1, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1); });
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_NEAR(flat[0].x, 5, 1e-3);
    EXPECT_NEAR(flat[2].y, 6 + 36, 1e-3) << "y scale 3 of a 12-high glyph";
}

TEST_F(TextTest, MeasuresTakeTheWidestLineAndTheHeightOfM)
{
    EXPECT_EQ(Text_GetWidth("ai\naaa", -1, -1), 15);
    EXPECT_EQ(Text_GetWidth("aaaa bbbb", -1, 30), 20);
    EXPECT_EQ(Text_GetHeight("a\nb", 20, -1), 32) << "12 for M, then one separation of 20";
    EXPECT_EQ(Text_GetHeight("a\nb\nx", -1, -1), 36) << "separation -1 is M's height";
    EXPECT_EQ(Text_GetHeight("aaaa bbbb", 0, 30), 12);
    for (const char* none : {"", "\n"}) {
        EXPECT_EQ(Text_GetWidth(none, -1, -1), 0) << none;
        EXPECT_EQ(Text_GetHeight(none, -1, -1), none[0] == 0 ? 0 : 12) << none;
    }
    EXPECT_EQ(Text_GetWidth(nullptr, -1, -1), 0);
    EXPECT_EQ(Text_GetHeight(nullptr, -1, -1), 0);
    // A script's separation times the lines passes 32 bits: held, not wrapped.
    EXPECT_EQ(Text_GetHeight("a\nb\nx", INT32_MAX, -1), INT32_MAX);
    Text_SetVAlign(1);
    EXPECT_EQ(Corners([] { Text_Draw(0, 0, "a\nb\nx", INT32_MAX, -1); }).size(), 3u);
}

TEST_F(TextTest, AMissingFontFallsBackOnTheDefaultFontOfTheObjectModel)
{
    GameHeader.newObjectModel = true;
    Text_SetFont(7);
    EXPECT_EQ(Text_GetFont(), -1);
    CFontKW* builtin = Text_CreateDefaultFont();
    ASSERT_NE(builtin, nullptr);
    EXPECT_STREQ(builtin->GetFontName(), "Roboto Mono");
    EXPECT_EQ(builtin->GetSize(), 11.0f);
    EXPECT_EQ(builtin->GetFirst(), 32);
    EXPECT_EQ(builtin->GetLast(), 127);
    EXPECT_EQ(builtin->GetGlyphCount(), 96);
    EXPECT_GT(builtin->GetLineHeight(), 0);
    EXPECT_EQ(Text_GetWidth("abc", -1, -1), 3 * builtin->GetCharShift('a')) << "measured in the default font";
    EXPECT_EQ(Corners([] { Text_Draw(0, 0, "ab", -1, -1); }).size(), 2u) << "drawn in it too";
    EXPECT_NE(Texture_GetEntry(builtin->GetTexturePageEntry()->texturePage), nullptr);

    Text_Free();
    GameHeader.newObjectModel = false;
    CFontKW* debug = Text_CreateDefaultFont();
    ASSERT_NE(debug, nullptr);
    EXPECT_STREQ(debug->GetFontName(), "debug");
    EXPECT_EQ(debug->GetFirst(), 32);
    EXPECT_EQ(debug->GetLast(), 136);
    EXPECT_EQ(Corners([] { Text_Draw(0, 0, "ab", -1, -1); }).size(), 2u);

    Text_SetFont(0);
    EXPECT_EQ(Text_GetFont(), 0);
}

TEST_F(TextTest, TheResetForgetsFontAndAlignmentsAndMakesTheDrawColourOpaqueBlack)
{
    Text_SetHAlign(2);
    Text_SetVAlign(1);
    Draw_SetColour(0x00FFFF);
    Draw_SetAlpha(0.25f);
    Text_ResetState();
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u);
}

}  // namespace
}  // namespace text_test
