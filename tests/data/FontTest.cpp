// Fonts: the FONT chunk as the loader reads it (and refuses it damaged),
// glyph lookup with its stand-in glyph, measuring, sprite fonts, the
// vertices a line of text draws, the table's slots and the font built-ins.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureQuads.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace fonttest {
namespace {

// Code-point text as the font methods take it: one 32-bit value per character, ended by a 0 that
// is not part of the text.
std::vector<uint32_t> Text(std::u32string_view text)
{
    std::vector<uint32_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Builds a glyph cell at column x on the sheet; y stays at the desc's default.
datafile::FontGlyphDesc Glyph(char16_t c, int16_t x, int16_t width, int16_t height, int16_t shift, int16_t offset = 0)
{
    datafile::FontGlyphDesc g;
    g.character = c;
    g.x = x;
    g.width = width;
    g.height = height;
    g.shift = shift;
    g.offset = offset;
    return g;
}

// f_main: 'A' (0, 5 x 10, shift 6), 'B' (6, 4 x 12, shift 5, offset 1)
// and the stand-in U+25AF (11, 3 x 8, shift 4), size -12.5 as float bits,
// packed word with first 32, charset 1, antialias 2, scales 1.5 and 2,
// ascender 3. f_bare: ' ' (6, 2 x 10, shift 0) and 'A' (0, 5 x 10, shift 5),
// scales 1. Sprite s_glyphs: three frames of
// 8 x 4 whose opaque columns are 2-5, 0-7 and 3.
datafile::DataFileDesc FontDescs()
{
    // Starts from the sample description so the rest of the file is valid, then adds the fonts and
    // the glyph sprite.
    datafile::DataFileDesc desc = SampleDesc();
    datafile::FontDesc main;
    main.name = "f_main";
    main.faceName = "Face Sans";
    main.size = 12.5f;
    main.bold = 1;
    main.first = 32;
    main.charset = 1;
    // Stored one above the value GetAntialias reports, which is 2 here.
    main.antialiasPlusOne = 3;
    main.last = 0x25AF;
    main.xscale = 1.5f;
    main.yscale = 2.0f;
    main.ascenderOffset = 3;
    main.glyphs = {Glyph(u'A', 0, 5, 10, 6), Glyph(u'B', 6, 4, 12, 5, 1), Glyph(u'\u25AF', 11, 3, 8, 4)};
    // One kerning pair on B against 'A', which the loader reports as B's kerningCount of 1.
    main.glyphs[1].kerning = {{'A', -1}};
    datafile::FontDesc bare;
    bare.name = "f_bare";
    bare.size = 9;
    bare.glyphs = {Glyph(u' ', 6, 2, 10, 0), Glyph(u'A', 0, 5, 10, 5)};
    // The empty middle entry leaves font slot 1 without a record.
    desc.fonts = {main, std::nullopt, bare};
    datafile::SpriteDesc glyphs;
    glyphs.name = "s_glyphs";
    glyphs.width = 8;
    glyphs.height = 4;
    glyphs.frameCount = 3;
    // Each frame repeats one row four times, so its opaque columns are the '#' columns: frame 0
    // has columns 2-5 (4 wide), frame 1 columns 0-7 (8 wide), frame 2 column 3 alone.
    const std::string rows[3] = {"..####..", "########", "...#...."};
    for (const std::string& row : rows)
        glyphs.masks.push_back({row, row, row, row});
    desc.sprites = {glyphs};
    return desc;
}

class FontTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // Every test starts from a fresh load of FontDescs, and Error_FatalShown is cleared after
        // that load.
        ASSERT_TRUE(Load(datafile::DataFile_Build(FontDescs()))) << Wad_LoadError();
        Error_FatalShown = false;
    }

    std::string String(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        // A result that is not a string, or a string with no text, becomes "(no text)", so tests
        // can tell it apart from real text such as "<undefined>".
        const char* text = Value_Kind(&result) == VALUE_STRING ? Value_GetCString(&result) : nullptr;
        std::string out = text != nullptr ? text : "(no text)";
        Value_Release(&result);
        return out;
    }
    static bool Reported(const char* text)
    {
        // True only when the last error exists, has text, and that text contains `text`.
        return Error_Last != nullptr && Error_Last->text != nullptr && strstr(Error_Last->text, text) != nullptr;
    }

    // The vertices `draw` reserved in the batch.
    template <typename Draw>
    std::vector<TexturedVertex> Vertices(Draw draw)
    {
        // Flushing first empties the batch so the staging buffer holds only this draw's vertices;
        // a primitive of -1 means nothing was reserved, so no vertices are copied, and the second
        // flush leaves the batch empty for the next draw.
        VertexBatchFlush();
        draw();
        const auto* v = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
        std::vector<TexturedVertex> out(v, v + (g_VertexBatch.primitive == -1 ? 0 : g_VertexBatch.count));
        VertexBatchFlush();
        return out;
    }
};

TEST_F(FontTest, TheRecordGivesItsFieldsAndItsGlyphsInPlace)
{
    ASSERT_EQ(Font_Count(), 3);
    // Slot 1 is the nullopt entry of FontDescs.
    EXPECT_FALSE(Font_Exists(1)) << "a zero record offset leaves the slot empty";
    const CFontKW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font_GetName(0), std::string("f_main"));
    EXPECT_EQ(font->GetFontName(), std::string("Face Sans"));
    EXPECT_FLOAT_EQ(font->GetSize(), 12.5f) << "a negative size word is a negated float";
    EXPECT_EQ(Font_Get(2)->GetSize(), 9.0f) << "a positive word is an integer size";
    EXPECT_TRUE(font->IsBold());
    EXPECT_FALSE(font->IsItalic());
    EXPECT_EQ(font->GetFirst(), 32);
    EXPECT_EQ(font->GetCharset(), 1);
    EXPECT_EQ(font->GetAntialias(), 2);
    EXPECT_EQ(Font_Get(2)->GetCharset(), 0) << "zero upper bytes store nothing";
    EXPECT_EQ(Font_Get(2)->GetFirst(), 32);
    EXPECT_EQ(Font_Get(2)->GetAntialias(), 0);
    EXPECT_EQ(font->GetLast(), 0x25AF);
    EXPECT_EQ(font->GetAscenderOffset(), 3);
    // B's height of 12 is the tallest of the three glyphs.
    EXPECT_EQ(font->GetLineHeight(), 12) << "the tallest glyph";
    ASSERT_EQ(font->GetGlyphCount(), 3);
    EXPECT_TRUE(Wad_Contains(font->GetGlyphAt(0))) << "glyph records stay in the data image";
    EXPECT_EQ(font->GetGlyphAt(1)->kerningCount, 1);
    const TexturePageEntry* entry = font->GetTexturePageEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sourceWidth, 14) << "the whole glyph sheet, not cropped";
    EXPECT_EQ(entry->sourceHeight, 12);
    EXPECT_EQ(Font_FindByName("f_bare"), 2);
    EXPECT_EQ(Font_FindByName("f_bar"), -1);
}

TEST_F(FontTest, AnOlderRecordHasNoAscenderAndAnIntegerSize)
{
    Fresh();
    datafile::DataFileDesc desc = FontDescs();
    // An older bytecode version writes the older record, in which 12.5 comes back as 12 and there
    // is no ascender.
    desc.header.bytecodeVersion = 16;
    ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    const CFontKW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetAscenderOffset(), 0);
    EXPECT_EQ(font->GetSize(), 12.0f);
    EXPECT_EQ(font->GetGlyphCount(), 3);
    EXPECT_EQ(font->GetGlyphAt(2)->character, 0x25AF);
}

TEST_F(FontTest, MissingCharactersTakeTheStandInGlyphAndWidthsTruncatePerGlyph)
{
    CFontKW* font = Font_Get(0);
    CFontKW* bare = Font_Get(2);
    EXPECT_EQ(font->GetGlyph('Z')->character, 0x25AF);
    EXPECT_EQ(font->GetGlyph(0x1F600)->character, 0x25AF) << "beyond 16 bits";
    EXPECT_EQ(bare->GetGlyph('Z'), nullptr);
    EXPECT_EQ(font->GetCharShift('B'), 5);
    EXPECT_EQ(bare->GetCharShift('Z'), 0);
    const struct {
        CFontKW* font;
        std::u32string text;
        int32_t width;
    } rows[] = {
        {font, U"", 0},
        {font, U"A", 9},      // 6 x 1.5
        {font, U"BBB", 21},   // 7.5, then 14.5 -> 14, then 21.5 -> 21
        {font, U"AZ", 15},    // Z measures as the stand-in: 9 + 6
        {bare, U"AZA", 10},   // no stand-in: Z adds nothing
    };
    for (const auto& row : rows) {
        const std::vector<uint32_t> text = Text(row.text);
        EXPECT_EQ(row.font->GetTextWidth(text.data()), row.width) << row.text.size();
    }
    // Null text measures 0 wide, yet its height is still one full scaled line.
    EXPECT_EQ(font->GetTextWidth(nullptr), 0);
    EXPECT_EQ(font->GetTextHeight(nullptr), 24) << "line height 12 x y scale 2";
    // The length counts code points up to the terminating 0.
    EXPECT_EQ(CodePointText_Length(Text(U"abc").data()), 3);
}

TEST_F(FontTest, DamagedRecordsEndTheLoadWithTheirMessage)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(FontDescs());
    const ChunkPlace chunk = FindChunk(good, "FONT");
    const uint32_t record = U32(good, chunk.payload + 4);
    // Glyph offsets begin at record + 48, one 32-bit word each after the glyph count at record +
    // 44.
    const uint32_t glyph0 = U32(good, record + 48);
    const uint32_t glyph1 = U32(good, record + 52);
    const uint32_t glyph2 = U32(good, record + 56);
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
        const char* message;
    } rows[] = {
        {"count past the chunk", chunk.payload, 0x10000000, "font offsets do not fit"},
        {"record outside the chunk", chunk.payload + 4, chunk.payload + chunk.size - 8, "lies outside the chunk"},
        {"name outside the file", record, 0xFFFFFF00, "its name lies outside the file"},
        {"face outside the file", record + 4, 0xFFFFFF00, "face name lies outside"},
        {"entry outside the file", record + 28, 0xFFFFFF00, "texture-page entry lies outside"},
        {"glyph count past the chunk", record + 44, 0x01000000, "glyph offsets run past the chunk"},
        {"glyph outside the file", record + 48, 0xFFFFFFF0, "glyph 0 lies outside the file"},
        {"odd glyph offset", record + 48, glyph0 + 1, "glyph 0 lies outside the file"},
        {"glyphs out of order", record + 48, glyph2, "not in ascending character order"},
        // The glyph's u16 pair count (after its seven fields) and the pair
        // of the next glyph record's character.
        {"kerning past the file", glyph1 + 14, 0xFFFFFFFF, "kerning pairs of glyph 1 run past the file"},
    };
    // Each row rewrites one word of a fresh copy and reloads after Fresh(); the error must name
    // the FONT chunk and the row's message, and no font may remain after the failed load.
    for (const auto& row : rows) {
        Fresh();
        std::vector<uint8_t> bad = good;
        PutU32(bad, row.at, row.value);
        EXPECT_FALSE(Load(bad)) << row.name;
        EXPECT_THAT(Wad_LoadError(), ::testing::HasSubstr("FONT")) << row.name;
        EXPECT_THAT(Wad_LoadError(), ::testing::HasSubstr(row.message)) << row.name;
        EXPECT_EQ(Font_Count(), 0) << row.name;
    }
}

TEST_F(FontTest, SpriteFontsTakeTheFramesOpaqueColumnsAndAppendASpace)
{
    const int32_t sprite = Sprite_FindByName("s_glyphs");
    ASSERT_GE(sprite, 0);
    CFontKW font;
    // Proportional with separation 1, so each glyph advances by its frame's opaque width plus 1
    // and is pulled left by its first opaque column: A is 4 + 1 = 5 with offset -2, B 8 + 1 = 9, C
    // 1 + 1 = 2 with offset -3.
    font.InitFromSprite(sprite, "ABC", true, 1);
    ASSERT_EQ(font.GetGlyphCount(), 4) << "three frames and the space";
    const struct {
        uint32_t character;
        int16_t frame, shift, offset;
    } rows[] = {{' ', 3, 9, 0}, {'A', 0, 5, -2}, {'B', 1, 9, 0}, {'C', 2, 2, -3}};
    for (const auto& row : rows) {
        const FontGlyph* glyph = font.GetGlyph(row.character);
        ASSERT_NE(glyph, nullptr) << row.character;
        EXPECT_EQ(glyph->width, row.frame) << row.character;
        EXPECT_EQ(glyph->shift, row.shift) << row.character << ": separation 1 + opaque width";
        EXPECT_EQ(glyph->offset, row.offset) << row.character;
        EXPECT_EQ(glyph->height, 4);
    }
    EXPECT_EQ(font.GetFirst(), ' ');
    EXPECT_EQ(font.GetLast(), ' ' + 4) << "first + glyph count";
    EXPECT_EQ(font.GetLineHeight(), 4);

    CFontKW fixed;
    // Fixed width with separation 2 gives each glyph the sprite width plus 2, that is 8 + 2 = 10,
    // and offset 0; the map names six characters but only three frames exist, so A, B and the
    // space take frames 0-2 and C gets none.
    fixed.InitFromSprite(sprite, "AB CDE", false, 2);
    EXPECT_EQ(fixed.GetGlyphCount(), 3) << "as many glyphs as frames; the map has its own space";
    EXPECT_EQ(fixed.GetGlyph('A')->shift, 10) << "sprite width + separation";
    EXPECT_EQ(fixed.GetGlyph('A')->offset, 0);
    EXPECT_EQ(fixed.GetGlyph(' ')->width, 2) << "the map's space is frame 2";
    EXPECT_EQ(fixed.GetGlyph('C'), nullptr);

    CFontKW none;
    // A sprite index with no sprite leaves the font empty, with sprite index -1.
    none.InitFromSprite(57, "AB", true, 0);
    EXPECT_EQ(none.GetGlyphCount(), 0);
    EXPECT_EQ(none.GetSpriteIndex(), -1);
}

TEST_F(FontTest, ALineWritesOneQuadPerGlyphFromTheGlyphSheet)
{
    CFontKW* font = Font_Get(0);
    const TextureEntry* texture = Texture_GetEntry(font->GetTexturePageEntry()->texturePage);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> text = Text(U"BZ");
    const std::vector<TexturedVertex> v = Vertices([&] { font->Draw(10, 20, text.data(), 0x0000FF, 0.5f); });
    ASSERT_EQ(v.size(), 12u) << "a missing character draws the stand-in";
    // B: offset 1 x 1.5, 4 x 12 at scales 1.5 and 2, the line moved up by
    // ascender 3 x 2.
    EXPECT_FLOAT_EQ(v[0].x, 11.5f);
    // 20 minus the ascender 3 x y scale 2 gives 14, and 14 + 12 x 2 gives the bottom at 38.
    EXPECT_FLOAT_EQ(v[0].y, 14);
    EXPECT_FLOAT_EQ(v[2].x, 17.5f);
    EXPECT_FLOAT_EQ(v[2].y, 38);
    EXPECT_EQ(v[0].colour, 0x7F0000FFu) << "alpha 0.5 truncated to 127";
    const TexturePageEntry* entry = font->GetTexturePageEntry();
    // B's cell spans sheet columns 6 to 10 and rows 0 to 12; texel sizes turn these into texture
    // coordinates.
    EXPECT_FLOAT_EQ(v[0].u, (entry->sourceX + 6) * texture->texelWidth);
    EXPECT_FLOAT_EQ(v[2].u, (entry->sourceX + 10) * texture->texelWidth);
    EXPECT_FLOAT_EQ(v[2].v, (entry->sourceY + 12) * texture->texelHeight);
    // The stand-in starts after B's advance of 5 x 1.5.
    EXPECT_FLOAT_EQ(v[6].x, 17.5f);
    EXPECT_FLOAT_EQ(v[8].x, 22);

    const std::vector<TexturedVertex> turned =
        Vertices([&] { font->DrawTransformed(0, 0, text.data(), 1, 1, 90, 0xFFFFFF, 1); });
    ASSERT_EQ(turned.size(), 12u);
    // At 90 degrees the ascender moves the start left by 3 and the glyph's
    // width runs up the screen.
    EXPECT_NEAR(turned[0].x, -3, 1e-4);
    EXPECT_NEAR(turned[0].y, -1, 1e-4) << "offset 1 along the line";
    EXPECT_NEAR(turned[1].y, -5, 1e-4);
    EXPECT_NEAR(turned[6].y, -5, 1e-4) << "the pen moved up by the shift";
}

TEST_F(FontTest, GradientsFollowTheAdvanceAndALineOfWidthZeroTakesTheLeftColours)
{
    CFontKW* font = Font_Get(2);
    const std::vector<uint32_t> text = Text(U"AA");
    const std::vector<TexturedVertex> v =
        Vertices([&] { font->DrawColour(0, 0, text.data(), 0x000000, 0x0000FF, 0x0000FF, 0x000000, 1); });
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour & 0xFF, 0u) << "top left of the line";
    // The first A's right edge at x = 5 is half the line, giving 128 out of 255.
    EXPECT_EQ(v[1].colour & 0xFF, 128u) << "half way";
    // The second A's right edge at x = 10 is the line's right end.
    EXPECT_EQ(v[7].colour & 0xFF, 255u) << "top right of the line";

    const std::vector<uint32_t> space = Text(U" ");
    ASSERT_EQ(font->GetTextWidth(space.data()), 0);
    const std::vector<TexturedVertex> w =
        Vertices([&] { font->DrawColour(0, 0, space.data(), 0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 1); });
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0].colour & 0xFFFFFF, 0x0000FFu) << "top left: colour 1";
    EXPECT_EQ(w[1].colour & 0xFFFFFF, 0x0000FFu) << "top right: still colour 1";
    EXPECT_EQ(w[4].colour & 0xFFFFFF, 0x000000u) << "bottom left: colour 4";
}

TEST_F(FontTest, SlotsStayWhereTheyAreAndTheBuiltInsAnswerForMissingFonts)
{
    ErrorsReturn errorsReturn;
    const int32_t sprite = Sprite_FindByName("s_glyphs");
    // The three loaded slots are taken, so the new font goes into slot 3 with a generated name;
    // the arguments are first character 65, proportional and separation 0.
    const double added = BuiltinNumber("font_add_sprite", {NumberArg(sprite), NumberArg(65), NumberArg(1), NumberArg(0)});
    EXPECT_EQ(added, 3);
    EXPECT_EQ(String("font_get_name", {NumberArg(3)}), "__newfont3");
    EXPECT_EQ(Font_Get(3)->GetGlyph('C')->width, 2) << "first + frame";
    // A sprite that does not exist yields -1 and a reported error.
    EXPECT_EQ(BuiltinNumber("font_add_sprite", {NumberArg(99), NumberArg(65), NumberArg(1), NumberArg(0)}), -1);
    EXPECT_TRUE(Reported("Trying to create font from non-existing sprite."));

    // Deleting slot 0 returns 1; afterwards the getters answer 0, and -1 for first and last,
    // instead of failing.
    EXPECT_EQ(BuiltinNumber("font_delete", {NumberArg(0)}), 1);
    const struct {
        const char* name;
        double missing;
    } rows[] = {{"font_exists", 0},   {"font_get_size", 0},   {"font_get_bold", 0},
                {"font_get_italic", 0}, {"font_get_first", -1}, {"font_get_last", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(BuiltinNumber(row.name, {NumberArg(0)}), row.missing) << row.name;
    EXPECT_EQ(String("font_get_name", {NumberArg(0)}), "<undefined>");
    EXPECT_EQ(String("font_name", {NumberArg(0)}), "<undefined>");
    EXPECT_EQ(String("font_get_fontname", {NumberArg(0)}), "(no text)") << "a string without text";
    EXPECT_EQ(BuiltinNumber("font_delete", {NumberArg(0)}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing font."));
    RValue map;
    Value_SetString(&map, "xyz");
    // The next font goes into slot 4, so deleted slot 0 is not handed out again.
    EXPECT_EQ(BuiltinNumber("font_add_sprite_ext", {NumberArg(sprite), map, NumberArg(0), NumberArg(0)}), 4) << "deleted slots are not reused";
    Value_Release(&map);

    // Replacing the deleted slot 0 reports an error yet still fills it and returns 1.
    EXPECT_EQ(BuiltinNumber("font_replace_sprite", {NumberArg(0), NumberArg(sprite), NumberArg(97), NumberArg(0), NumberArg(0)}), 1);
    EXPECT_TRUE(Reported("Trying to replace non-existing font.")) << "reported, and the slot is filled";
    EXPECT_EQ(Font_Get(0)->GetGlyph('a')->width, 0);
    EXPECT_EQ(BuiltinNumber("font_replace_sprite", {NumberArg(2), NumberArg(sprite), NumberArg(97), NumberArg(0), NumberArg(0)}), 1);
    EXPECT_EQ(String("font_get_name", {NumberArg(2)}), "f_bare") << "a replaced font keeps its name";
    // Replacing from a sprite that does not exist returns 0 and reports; slot 40 is beyond the
    // table and also returns 0.
    EXPECT_EQ(BuiltinNumber("font_replace_sprite", {NumberArg(2), NumberArg(99), NumberArg(97), NumberArg(0), NumberArg(0)}), 0);
    EXPECT_TRUE(Reported("Trying to replace font from non-existing sprite."));
    EXPECT_EQ(BuiltinNumber("font_replace_sprite", {NumberArg(40), NumberArg(sprite), NumberArg(97), NumberArg(0), NumberArg(0)}), 0);

    // The cache size call answers 0, and anti-aliasing for added fonts starts on and is switched
    // off and back on.
    EXPECT_EQ(BuiltinNumber("font_set_cache_size", {NumberArg(2), NumberArg(50)}), 0);
    EXPECT_EQ(BuiltinNumber("font_add_get_enable_aa", {}), 1);
    CallBuiltin("font_add_enable_aa", {NumberArg(0)});
    EXPECT_EQ(BuiltinNumber("font_add_get_enable_aa", {}), 0);
    CallBuiltin("font_add_enable_aa", {NumberArg(1)});
    // The dynamic texture size reads back as set, and is then set to 1024 afterwards.
    CallBuiltin("font_set_dynamic_texture_size", {NumberArg(256)});
    EXPECT_EQ(BuiltinNumber("font_get_dynamic_texture_size", {}), 256);
    CallBuiltin("font_set_dynamic_texture_size", {NumberArg(1024)});
}

}  // namespace
}  // namespace fonttest
