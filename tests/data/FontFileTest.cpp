// Fonts read from font files: metrics and rendered images against FreeType
// called directly, files that are missing, damaged or asked for at sizes
// FreeType refuses, and the glyph cache's size, layout, first-in-first-out
// reuse and batch flushes.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/data/GlyphCache.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "tests/support/SandboxFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontfiletest {
namespace {

// kSans is checked in SetUp; kMono is copied without a check.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Returns the code points followed by a 0, which ends the text for GetTextWidth and Draw.
std::vector<uint32_t> Text(std::u32string_view text)
{
    std::vector<uint32_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Rounds a 26.6 fixed-point value up to whole pixels: 64 gives 1 and 65 gives (65 + 63) >> 6 = 2.
int32_t Ceil26(FT_Pos v) { return int32_t((v + 63) >> 6); }

// The same face opened by the test at the same size: the oracle.
class Oracle {
public:
    // The face is sized at 96 dpi on both axes, with the point size converted to 26.6 by * 64.
    // Failures are only reported through EXPECT, so a face that does not open leaves face_ null.
    Oracle(const char* file, float size)
    {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, file, 0, &face_), 0);
        EXPECT_EQ(FT_Set_Char_Size(face_, 0, FT_F26Dot6(size * 64), 96, 96), 0);
    }
    ~Oracle()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // Every call reuses the face's single glyph slot, so the returned slot is valid only until the
    // next Load.
    FT_GlyphSlot Load(uint32_t c, bool render = false, bool antialias = true)
    {
        EXPECT_EQ(FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), FT_LOAD_DEFAULT), 0);
        if (render) {
            EXPECT_EQ(FT_Render_Glyph(face_->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO), 0);
        }
        return face_->glyph;
    }
    const FT_Size_Metrics& Metrics() const { return face_->size->metrics; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The game's folder holds copies of two DejaVu faces (fonts-dejavu-core,
// installed with the other packages) and a few broken files.
class FontFileTest : public SandboxFixture {
protected:
    // Each test gets its own game folder holding real copies of both faces, a file cut to its
    // first 2000 bytes, 4096 bytes of one repeated byte, and an empty file. The debug console is
    // swapped for one the test can read before Font_Init runs.
    void SetUp() override
    {
        SandboxFixture::SetUp();
        ASSERT_TRUE(std::filesystem::exists(kSans)) << "fonts-dejavu-core is installed by scripts/install-deps.sh";
        std::filesystem::copy_file(kSans, game + "/sans.ttf");
        std::filesystem::copy_file(kMono, game + "/mono.ttf");
        const std::string ttf = Read(kSans);
        Write(game + "/cut.ttf", ttf.substr(0, 2000));
        Write(game + "/noise.ttf", std::string(4096, '\x5A'));
        Write(game + "/empty.ttf", "");
        savedDebug_ = DebugConsole;
        DebugConsole = &debug_;
        Font_Init();
    }
    // The two font globals that tests change are reset before the textures are freed, and the
    // original debug console is restored.
    void TearDown() override
    {
        Font_FreeAll();
        Font_TexturePageSize = 1024;
        Font_AddAntialias = true;
        Texture_FreeAll();
        DebugConsole = savedDebug_;
        SandboxFixture::TearDown();
    }

    // Text() can be null when nothing was written, so an empty string is returned instead.
    std::string DebugText() const { return debug_.Text() != nullptr ? debug_.Text() : ""; }

    TErrStreamConsole debug_;
    tagIConsole* savedDebug_ = nullptr;
};

TEST_F(FontFileTest, GlyphsMeasureAsFreeTypeGivesThem)
{
    // The first is -5 and the last is 300, outside 0 to 255, to test clamping. The first font
    // added takes the name __newfont0.
    const int32_t index = Font_Add("sans.ttf", 12, true, false, -5, 300);
    CFontKW* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font_GetName(index), std::string("__newfont0"));
    EXPECT_EQ(font->GetFontName(), std::string("sans.ttf"));
    EXPECT_EQ(font->GetFirst(), 0) << "first below 0 is 0";
    EXPECT_EQ(font->GetLast(), 255) << "last above 255 is 255";
    EXPECT_EQ(font->GetAntialias(), 3);
    EXPECT_TRUE(font->IsBold());
    Oracle oracle(kSans, 12);
    EXPECT_EQ(font->GetLineHeight(), Ceil26(oracle.Metrics().height));
    int32_t width = 0;
    for (uint32_t c : {U'A', U'g', U'W', U'j', U'\u00E9', U'\u25AF'}) {
        const FT_Glyph_Metrics m = oracle.Load(c)->metrics;
        const FontGlyph* glyph = font->GetGlyph(c);
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_EQ(glyph->character, c);
        EXPECT_EQ(glyph->shift, Ceil26(m.horiAdvance)) << c;
        EXPECT_EQ(glyph->width, Ceil26(m.width)) << c;
        // A glyph's height runs from the top of the line, at the ascender, down to the glyph's
        // bottom edge: ascender + height - horiBearingY, rounded up.
        EXPECT_EQ(glyph->height, Ceil26(oracle.Metrics().ascender + m.height - m.horiBearingY)) << c;
        EXPECT_EQ(glyph->offset, Ceil26(m.horiBearingX)) << c;
        width += glyph->shift;
    }
    const std::vector<uint32_t> text = Text(U"AgWj\u00E9\u25AF");
    EXPECT_EQ(font->GetTextWidth(text.data()), width);
    EXPECT_EQ(font->GetGlyph(' ')->shift, Ceil26(oracle.Load(' ')->metrics.horiAdvance));
    // A code point the face lacks gets a glyph whose character is 0x25AF.
    EXPECT_EQ(font->GetGlyph(0x10FFFF)->character, 0x25AF) << "a character the face lacks";
    EXPECT_GE(font->GetTextureId(), 0);
}

TEST_F(FontFileTest, UnusableFilesAndSizesLeaveAnEmptyFontInItsSlot)
{
    const struct {
        const char* file;
        float size;
        const char* message;
    } rows[] = {
        {"nowhere.ttf", 12, "unable to find font file nowhere.ttf"},
        {"/etc/passwd", 12, "unable to find font file /etc/passwd"},  // outside the sandbox
        {"empty.ttf", 12, "Unable to open font file empty.ttf"},
        {"noise.ttf", 12, "Unable to open font file noise.ttf"},
        {"cut.ttf", 12, "Unable to open font file cut.ttf"},
        {"sans.ttf", 0, "Unable to set font pixel size"},
        {"sans.ttf", -3, "Unable to set font pixel size"},
        {"sans.ttf", 1e30f, "Unable to set font pixel size"},
    };
    for (const auto& row : rows) {
        // Every failure still takes a font slot. The font has no glyphs, a text width of 0 and
        // draws no vertices.
        const int32_t index = Font_Add(row.file, row.size, false, false, 32, 127);
        CFontKW* font = Font_Get(index);
        ASSERT_NE(font, nullptr) << row.file;
        EXPECT_EQ(font->GetGlyphCount(), 0) << row.file;
        EXPECT_EQ(Font_GetName(index), "__newfont" + std::to_string(index));
        const std::vector<uint32_t> text = Text(U"Hello");
        EXPECT_EQ(font->GetTextWidth(text.data()), 0) << row.file;
        // The batch is flushed first, so the count that follows measures only this Draw.
        VertexBatchFlush();
        font->Draw(0, 0, text.data(), 0xFFFFFF, 1);
        EXPECT_EQ(g_VertexBatch.count, 0u) << row.file << " draws nothing";
        // The message may go to the log or to the debug console, so both are searched.
        EXPECT_THAT(Logged() + DebugText(), ::testing::HasSubstr(row.message)) << row.file;
    }
}

TEST_F(FontFileTest, TheCacheTextureIsFittedToTheRange)
{
    // The worked example: cells of 20 x 30 (24 x 34 with padding) and 96
    // characters: 1024 holds 1285 cells, 512 holds 321, which is not above
    // 384; 15 rows of 23 cells fit it.
    EXPECT_EQ(GlyphCache_FitSide(1024, 24, 34, 96), 512);
    // A 512 x 512 texture with 20 x 30 glyphs gives 15 rows of 23 cells, which is 345.
    EXPECT_EQ(GlyphCache_CellsThatFit(512, 512, 20, 30), 15 * 23);
    // The side only shrinks from the starting size. No character count, however large, makes it
    // bigger than 1024.
    EXPECT_EQ(GlyphCache_FitSide(1024, 24, 34, 100000), 1024) << "never grows";

    // DejaVu Sans Mono at 12: cells of 10 x 19, so 256 x 256 for 96
    // characters (65536 / 322 = 203), 21 cells to a row.
    CFontKW* font = Font_Get(Font_Add("mono.ttf", 12, false, false, 32, 127));
    const GlyphCache* cache = font->GetGlyphCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->CellWidth(), 10);
    EXPECT_EQ(cache->CellHeight(), 19);
    EXPECT_EQ(cache->TextureWidth(), 256);
    EXPECT_EQ(cache->CellCount(), 96);
    // Cells are laid out row by row, 21 to a row 21 pixels apart, and
    // handed out from the end of the list: the first glyph takes the last
    // cell (95: row 4, column 11), the next the one before it.
    std::vector<std::pair<int32_t, int32_t>> places;
    for (uint32_t c = 'A'; c < 'A' + 13; ++c) {
        const FontGlyph* glyph = font->GetGlyph(c);
        places.emplace_back(glyph->x, glyph->y);
    }
    // Cell 95 is row 4 (95 = 4 * 21 + 11), column 11. A to L take cells 95 down to 84, columns 11
    // to 0 of row 4, which is why places[11] is at x 2.
    EXPECT_EQ(places[0], std::make_pair(134, 86));
    EXPECT_EQ(places[1], std::make_pair(122, 86));
    EXPECT_EQ(places[11], std::make_pair(2, 86));
    // The thirteenth glyph takes cell 83, the last cell (column 20) of row 3. That gives x 20 * 12
    // + 2 = 242 and y 86 - 21 = 65.
    EXPECT_EQ(places[12], std::make_pair(242, 65)) << "the end of the row above";
    const TextureEntry* texture = Texture_GetEntry(font->GetTextureId());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->texture->width, 256);

    // A 64-pixel page cannot hold 96 cells of 10 x 19, so the cache holds only as many cells as
    // fit.
    Font_TexturePageSize = 64;
    const GlyphCache* small = Font_Get(Font_Add("mono.ttf", 12, false, false, 32, 127))->GetGlyphCache();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->CellCount(), GlyphCache_CellsThatFit(64, 64, 10, 19)) << "as many as the texture holds";
}

TEST_F(FontFileTest, CellsAreReusedInTheOrderTheyWereFilledAndFlushOnlyWithinAFrame)
{
    // Two characters in the range: two cells.
    CFontKW* font = Font_Get(Font_Add("mono.ttf", 12, false, false, 'A', 'B'));
    const GlyphCache* cache = font->GetGlyphCache();
    ASSERT_EQ(cache->CellCount(), 2);
    // A new frame is started first, so every glyph used below counts as used in the current frame.
    VertexBatch_EndFrame();
    const FontGlyph* a = font->GetGlyph('A');
    const FontGlyph* b = font->GetGlyph('B');
    const std::pair<int, int> cellA{a->x, a->y};
    font->GetGlyph('A');  // a lookup does not keep the cell
    // C needs a cell while both are taken. A was filled first and loses its cell, even though it
    // was looked up again. C takes A's place.
    const FontGlyph* c = font->GetGlyph('C');
    EXPECT_EQ(a->x, -1) << "A lost the cell filled first";
    EXPECT_EQ(std::make_pair(int(c->x), int(c->y)), cellA);
    EXPECT_NE(b->x, -1);
    EXPECT_EQ(cache->Flushes(), 1u) << "A's quads of this frame were flushed first";

    VertexBatch_EndFrame();
    // D takes the cell that B filled. B was last used before this EndFrame, so no flush is needed.
    font->GetGlyph('D');
    EXPECT_EQ(b->x, -1);
    EXPECT_EQ(cache->Flushes(), 1u) << "B was last used in an earlier frame";
    EXPECT_NE(font->GetGlyph('A')->x, -1) << "rendered again";
}

TEST_F(FontFileTest, CellsHoldTheImageFreeTypeRenders)
{
    for (bool antialias : {true, false}) {
        // Font_AddAntialias is read when the font is added, so each pass adds a new font.
        Font_AddAntialias = antialias;
        CFontKW* font = Font_Get(Font_Add("sans.ttf", 20, false, false, 32, 127));
        EXPECT_EQ(font->GetAntialias(), antialias ? 3 : 0);
        const FontGlyph* glyph = font->GetGlyph('g');
        const GraphicsTexture* texture = Texture_GetObject(font->GetTextureId());
        ASSERT_NE(texture, nullptr);
        Oracle oracle(kSans, 20);
        const FT_GlyphSlot slot = oracle.Load('g', true, antialias);
        // The glyph's image starts below the cell's top by the gap between the face's ascender and
        // the glyph's top bearing. The gap is clamped at 0 for glyphs that rise above the
        // ascender.
        const int32_t top = glyph->y + std::max(0, Ceil26(oracle.Metrics().ascender - slot->metrics.horiBearingY));
        // The texture is 4 bytes a pixel, with the alpha in byte 3. Rows are texture->width pixels
        // long.
        auto alphaAt = [&](int32_t x, int32_t y) { return texture->pixels[(size_t(y) * texture->width + x) * 4 + 3]; };
        int32_t covered = 0;
        for (int32_t r = 0; r < int32_t(slot->bitmap.rows); ++r)
            for (int32_t col = 0; col < int32_t(slot->bitmap.width); ++col) {
                const uint8_t* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
                // A mono bitmap packs 8 pixels into a byte, most significant bit first, so the
                // expected alpha is 0 or 255.
                const int32_t expected = antialias ? row[col] : ((row[col >> 3] >> (7 - (col & 7))) & 1) * 255;
                ASSERT_EQ(alphaAt(glyph->x + col, top + r), expected) << antialias << " " << r << "," << col;
                covered += expected != 0;
            }
        EXPECT_GT(covered, 20);
        EXPECT_EQ(alphaAt(glyph->x, glyph->y), 0) << "the ground is transparent";
        EXPECT_EQ(texture->pixels[(size_t(top) * texture->width + glyph->x) * 4], 0xFF) << "and white";
    }
}

TEST(GlyphCacheAlphaTest, EveryPixelModeReachesFullCoverage)
{
    const struct {
        int32_t mode;
        uint8_t byte;
        int32_t column;
        int32_t alpha;
    } rows[] = {
        {FT_PIXEL_MODE_MONO, 0xA0, 0, 255}, {FT_PIXEL_MODE_MONO, 0xA0, 1, 0},  {FT_PIXEL_MODE_MONO, 0xA0, 2, 255},
        {FT_PIXEL_MODE_GRAY2, 0xC0, 0, 255}, {FT_PIXEL_MODE_GRAY2, 0x10, 1, 85}, {FT_PIXEL_MODE_GRAY2, 0x03, 3, 255},
        {FT_PIXEL_MODE_GRAY4, 0xF0, 0, 255}, {FT_PIXEL_MODE_GRAY4, 0x01, 1, 17}, {FT_PIXEL_MODE_GRAY, 0x7B, 0, 0x7B},
        {FT_PIXEL_MODE_LCD, 0x40, 0, 0x40},  {FT_PIXEL_MODE_BGRA, 0xFF, 0, -1},
    };
    // Each row checks one pixel. Mono byte 0xA0 is 1010 in its top bits, so column 0 is 255,
    // column 1 is 0 and column 2 is 255. GRAY2 0x10 gives the value 1 at column 1, which scales to
    // 85. GRAY4 0x01 gives 1 at column 1, which scales to 17. GRAY and LCD bytes pass through
    // unchanged. BGRA gives -1.
    for (const auto& row : rows)
        EXPECT_EQ(GlyphCache_Alpha(row.mode, &row.byte, row.column), row.alpha) << row.mode << " " << row.column;
}

}  // namespace
}  // namespace fontfiletest
