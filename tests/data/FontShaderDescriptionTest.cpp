// Fonts drawn from Debian font files and shaders given in a JSON
// description, written by the data-file writer and read back by the real
// loader: glyph records as described, ink on the glyph sheet where the
// glyphs are and nowhere else, and GLSL sources inline or from files.
#include <gmock/gmock.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Shader.h"
#include "tests/data/LoaderTestSupport.h"
#include "tools/datafile/Description.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace font_shader_description_test {
namespace {

// Absolute paths of installed font files that the loader tests open directly, so each test that
// names one needs that file present; kCjk is a font collection, which is why the CJK test picks a
// face with face_index.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSansBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char kCjk[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Splices the raw `fonts` and `shaders` text into a minimal document with a header, so the caller
// must pass valid JSON arrays; shaders defaults to an empty array so font-only tests need not
// mention them.
std::string Description(const std::string& fonts, const std::string& shaders = "[]")
{
    return R"({"header": {"game_name": "fonts"}, "fonts": )" + fonts + R"(, "shaders": )" + shaders + "}";
}

// A parse failure records a non-fatal failure carrying the parser's message but still returns the
// desc, so the test goes on; baseDir is what relative shader file names are resolved against, as
// the shader test shows.
datafile::DataFileDesc Parsed(const std::string& text, const std::string& baseDir = "")
{
    datafile::DataFileDesc desc;
    std::string error;
    EXPECT_TRUE(datafile::Description_Parse(text, desc, error, baseDir)) << error;
    return desc;
}

// Fails the test, showing the text, if the description parses; the returned message is then
// whatever the parser left in `error`.
std::string ParseError(const std::string& text)
{
    datafile::DataFileDesc desc;
    std::string error;
    EXPECT_FALSE(datafile::Description_Parse(text, desc, error)) << text;
    return error;
}

// A decoded page, four bytes per pixel in the RGBA order that DecodePage asks libpng for.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The alpha byte is the fourth of each pixel: with width 10, pixel (2, 1) is byte (1 * 10 + 2)
    // * 4 + 3 = 51; `at` throws rather than reading past the pixels, so an empty page from a
    // failed decode fails loudly.
    uint8_t Alpha(int x, int y) const { return pixels.at((size_t(y) * size_t(width) + size_t(x)) * 4 + 3); }
};

// Page `page` of the file's TXTR chunk, decoded (newer object model: a
// record is flags, a zero word and the PNG's offset).
Rgba DecodePage(const std::vector<uint8_t>& bytes, int page)
{
    // The page's record offset is found after the chunk's first word in the table of 32-bit
    // offsets, and the PNG offset is the record's third word.
    const ChunkPlace textures = FindChunk(bytes, "TXTR");
    const uint32_t record = U32(bytes, textures.payload + 4 + 4 * size_t(page));
    const uint32_t png = U32(bytes, record + 8);
    Rgba out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified libpng reader takes the PNG's start and every byte after it as the buffer; on
    // failure the returned page has no pixels.
    if (!png_image_begin_read_from_memory(&image, bytes.data() + png, bytes.size() - png)) {
        ADD_FAILURE() << "the page does not decode";
        return out;
    }
    // The format is set after the header read so that finish_read converts whatever the PNG stores
    // into 8-bit RGBA, and PNG_IMAGE_SIZE then sizes the buffer at width x height x 4.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means tightly packed rows; no background and no colour map are needed for RGBA
    // output.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr));
    return out;
}

class FontShaderDescriptionTest : public LoaderTest {
protected:
    void TearDown() override
    {
        // Releases the shaders the loaded file registered, then lets the base fixture tear down
        // the rest.
        Shader_FreeAll();
        LoaderTest::TearDown();
    }

    // Loads the description's file; answers it.
    std::vector<uint8_t> LoadDescription(const datafile::DataFileDesc& desc)
    {
        // Returns the very bytes that were loaded, so a test can decode the same pages the loader
        // used.
        std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
        EXPECT_TRUE(Load(bytes)) << Wad_LoadError();
        return bytes;
    }

    // The glyph sheet of font `index` as its page shows it, and the glyph's
    // rectangle on that page.
    static Rgba PageOf(const std::vector<uint8_t>& bytes, int32_t index)
    {
        // The page entry holds a texture id, not a page index, so the pages are searched for the
        // one whose id matches before it is decoded.
        const TexturePageEntry* entry = Font_Get(index)->GetTexturePageEntry();
        for (int page = 0; page < Texture_PageCount(); ++page)
            if (Texture_PageTextureId(page) == entry->texturePage)
                return DecodePage(bytes, page);
        ADD_FAILURE() << "the font's page entry names no page";
        return {};
    }

    // Counts pixels with any alpha across the glyph's full width over rows [fromRow, toRow)
    // measured from the glyph's top, adding the sheet's place on the page (the entry) to the
    // glyph's place on the sheet; with h = 21, rows 0 to 7 are the top third.
    static int InkIn(const Rgba& page, const TexturePageEntry* entry, const FontGlyph& g, int fromRow, int toRow)
    {
        int ink = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < g.width; ++x)
                ink += page.Alpha(entry->sourceX + g.x + x, entry->sourceY + g.y + y) > 0;
        return ink;
    }
};

TEST_F(FontShaderDescriptionTest, FontRecordsRoundTripThroughTheLoader)
{
    // The null entry leaves font slot 1 empty; f_sans wants A-Z, a-z, '-' and U+00E9, which is 54
    // glyphs, the lowest being '-' (45) and the highest 0xE9, while f_bold names no characters and
    // so takes the default set.
    const datafile::DataFileDesc desc = Parsed(Description(
        std::string(R"([{"name": "f_sans", "file": ")") + kSans +
        R"(", "size": 16, "ranges": [[65, 90], [97, 122]], "characters": "-é", "face_name": "DejaVu Sans",
            "charset": 1, "scale_x": 1.5}, null,
          {"name": "f_bold", "file": ")" + kSansBold + R"(", "size": 12.5, "bold": true, "antialias": false}])"));
    LoadDescription(desc);
    ASSERT_EQ(Font_Count(), 3);
    EXPECT_FALSE(Font_Exists(1));

    const CFontKW* sans = Font_Get(0);
    EXPECT_EQ(Font_GetName(0), std::string("f_sans"));
    EXPECT_EQ(sans->GetFontName(), std::string("DejaVu Sans"));
    EXPECT_EQ(sans->GetSize(), 16.0f);
    EXPECT_EQ(sans->GetFirst(), '-') << "the lowest character drawn";
    EXPECT_EQ(sans->GetLast(), 0xE9);
    EXPECT_EQ(sans->GetCharset(), 1);
    // With no antialias key the record reads back 3; with antialias false, as for f_bold below, it
    // reads 0.
    EXPECT_EQ(sans->GetAntialias(), 3);
    EXPECT_FLOAT_EQ(sans->GetXScale(), 1.5f);
    ASSERT_EQ(sans->GetGlyphCount(), 26 + 26 + 2);
    // The glyph list was filled in by the parser from the face, so each written glyph is looked up
    // by character in the loaded font and all six of its fields are compared.
    const datafile::FontDesc& written = *desc.fonts[0];
    for (const datafile::FontGlyphDesc& g : written.glyphs) {
        const FontGlyph* read = Font_Get(0)->GetGlyph(g.character);
        ASSERT_NE(read, nullptr) << g.character;
        EXPECT_EQ(read->character, g.character);
        EXPECT_EQ(std::vector<int>({read->x, read->y, read->width, read->height, read->shift, read->offset}),
                  std::vector<int>({g.x, g.y, g.width, g.height, g.shift, g.offset}))
            << g.character;
    }
    // A wider letter advances further, which shows that the shifts come from the face's metrics
    // and are not one fixed width.
    EXPECT_GT(Font_Get(0)->GetGlyph('M')->shift, Font_Get(0)->GetGlyph('i')->shift);

    const CFontKW* bold = Font_Get(2);
    EXPECT_FLOAT_EQ(bold->GetSize(), 12.5f);
    EXPECT_TRUE(bold->IsBold());
    EXPECT_EQ(bold->GetAntialias(), 0);
    EXPECT_EQ(bold->GetFirst(), 32) << "the default characters are 32-127";
    EXPECT_EQ(bold->GetLast(), 126) << "the face has no glyph for 127";
}

TEST_F(FontShaderDescriptionTest, GlyphInkLiesInsideTheGlyphsWhereTheFaceDrawsIt)
{
    // The three fonts share the file and size so that plain, one-bit and bold drawings of 'l' can
    // be compared; f_sans also draws '-', '_' and ' ' to check where their ink falls.
    const datafile::DataFileDesc desc = Parsed(Description(
        std::string(R"([{"name": "f_sans", "file": ")") + kSans + R"(", "size": 20, "characters": "l-_ "},
          {"name": "f_mono", "file": ")" + kSans + R"(", "size": 20, "characters": "l", "antialias": false},
          {"name": "f_heavy", "file": ")" + kSans + R"(", "size": 20, "characters": "l", "bold": true}])"));
    const std::vector<uint8_t> bytes = LoadDescription(desc);
    CFontKW* sans = Font_Get(0);
    const TexturePageEntry* entry = sans->GetTexturePageEntry();
    const Rgba page = PageOf(bytes, 0);
    const FontGlyph& l = *sans->GetGlyph('l');
    const FontGlyph& hyphen = *sans->GetGlyph('-');
    const FontGlyph& low = *sans->GetGlyph('_');
    // l's height stands in for the line box when dividing the hyphen and underscore into thirds;
    // above 8 rows each third holds at least 3 rows.
    const int h = l.height;
    ASSERT_GT(h, 8);
    // The pixel at l's centre must be fully opaque, not merely touched.
    EXPECT_EQ(page.Alpha(entry->sourceX + l.x + l.width / 2, entry->sourceY + l.y + h / 2), 0xFF)
        << "the stem of l crosses the middle of the line";
    EXPECT_EQ(InkIn(page, entry, hyphen, 0, h / 3), 0) << "a hyphen has nothing in the top third";
    EXPECT_GT(InkIn(page, entry, hyphen, h / 3, 2 * h / 3), 0);
    EXPECT_EQ(InkIn(page, entry, low, 0, 2 * h / 3), 0) << "an underscore sits at the bottom";
    EXPECT_GT(InkIn(page, entry, low, 2 * h / 3, h), 0);
    // A space has an advance but no cell, so its width is 0 and it adds nothing to the sheet.
    EXPECT_EQ(sans->GetGlyph(' ')->width, 0);

    // Nothing of the sheet outside the glyph cells carries ink.
    int stray = 0;
    // Each pixel of the sheet rectangle (sourceWidth x sourceHeight) is tested against every
    // written glyph cell; any pixel with alpha that falls outside all of them counts as stray.
    for (int y = 0; y < entry->sourceHeight; ++y)
        for (int x = 0; x < entry->sourceWidth; ++x) {
            bool inside = false;
            for (const datafile::FontGlyphDesc& g : desc.fonts[0]->glyphs)
                inside = inside || (x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height);
            stray += !inside && page.Alpha(entry->sourceX + x, entry->sourceY + y) != 0;
        }
    EXPECT_EQ(stray, 0);

    // One-bit coverage has only clear and solid pixels; a face made bold
    // has more ink than the regular one.
    const Rgba monoPage = PageOf(bytes, 1);
    const TexturePageEntry* monoEntry = Font_Get(1)->GetTexturePageEntry();
    const FontGlyph& monoL = *Font_Get(1)->GetGlyph('l');
    int partial = 0;
    // In the one-bit font every pixel of l's cell must be either clear (0) or solid (0xFF); any
    // value in between counts as partial.
    for (int y = 0; y < monoL.height; ++y)
        for (int x = 0; x < monoL.width; ++x) {
            const uint8_t a = monoPage.Alpha(monoEntry->sourceX + monoL.x + x, monoEntry->sourceY + monoL.y + y);
            partial += a != 0 && a != 0xFF;
        }
    EXPECT_EQ(partial, 0);
    EXPECT_GT(InkIn(monoPage, monoEntry, monoL, 0, monoL.height), 0);
    const FontGlyph& heavyL = *Font_Get(2)->GetGlyph('l');
    // The bold l must carry more inked pixels than the regular l drawn at the same size.
    EXPECT_GT(InkIn(PageOf(bytes, 2), Font_Get(2)->GetTexturePageEntry(), heavyL, 0, heavyL.height),
              InkIn(page, entry, l, 0, h));
}

TEST_F(FontShaderDescriptionTest, CollectionFacesDrawCjkCharacters)
{
    // Face 2 of the collection, asked for two CJK characters and 'A', gives exactly three glyphs.
    const datafile::DataFileDesc desc = Parsed(Description(std::string(R"([{"name": "f_cn", "file": ")") + kCjk +
                                                           R"(", "face_index": 2, "size": 18, "characters": "中文A"}])"));
    const std::vector<uint8_t> bytes = LoadDescription(desc);
    ASSERT_EQ(Font_Get(0)->GetGlyphCount(), 3);
    const Rgba page = PageOf(bytes, 0);
    for (char32_t c : {U'中', U'文'}) {
        const FontGlyph* g = Font_Get(0)->GetGlyph(c);
        ASSERT_NE(g, nullptr);
        // Both characters fit in 16 bits, so the glyph's 16-bit character field equals the code
        // point.
        EXPECT_EQ(g->character, uint16_t(c));
        // More than 20 inked pixels shows the face really drew each character rather than leaving
        // an empty cell.
        EXPECT_GT(InkIn(page, Font_Get(0)->GetTexturePageEntry(), *g, 0, g->height), 20);
    }
}

TEST_F(FontShaderDescriptionTest, BadFontsAndShadersNameTheirField)
{
    const std::string sans = kSans;
    struct Case {
        std::string text;
        std::string message;
    };
    // Each case breaks one field, and its message must name the field's path (fonts[0],
    // ranges[0][1], shaders[0].vertex.file and so on): a missing file or face, a character the
    // face lacks, size 0, a reversed range, a range end above 65535, an escaped character outside
    // 0-65535, a sheet narrower than a glyph, a missing name, a wrongly typed colour, a shader
    // with no fragment, an unreadable vertex file and a vertex of the wrong type.
    const Case cases[] = {
        {Description(R"([{"name": "f", "file": "/nonexistent/font.ttf"}])"),
         "fonts[0]: /nonexistent/font.ttf: cannot open face 0"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "characters": "中"}])"),
         "fonts[0]: " + std::string(kSans) + ": the face has none of the wanted characters"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "face_index": 3}])"), "cannot open face 3"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "size": 0}])"), "size 0"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "ranges": [[90, 65]]}])"),
         "fonts[0].ranges[0]: the first character comes after the last"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "ranges": [[32, 70000]]}])"),
         "fonts[0].ranges[0][1]"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "characters": "\ud83d\ude00"}])"),
         "lies outside 0-65535"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "sheet_width": 4}])"), "wider than the glyph sheet"},
        {Description(R"([{"file": ")" + sans + R"("}])"), "fonts[0].name"},
        {Description(R"([{"name": "f", "file": ")" + sans + R"(", "colour": 1}])"), "fonts[0].colour"},
        {Description("[]", R"([{"name": "sh", "vertex": "v"}])"), "shaders[0].fragment"},
        {Description("[]", R"([{"name": "sh", "vertex": {"file": "/nonexistent/v.vsh"}, "fragment": "f"}])"),
         "shaders[0].vertex.file: cannot read \"/nonexistent/v.vsh\""},
        {Description("[]", R"([{"name": "sh", "vertex": 5, "fragment": "f"}])"), "shaders[0].vertex"},
    };
    // Only a substring of the message is checked, and ParseError itself fails the test if any text
    // parses.
    for (const Case& c : cases)
        EXPECT_THAT(ParseError(c.text), HasSubstr(c.message)) << c.text;
}

TEST_F(FontShaderDescriptionTest, ShaderSourcesInlineAsLinesOrFromFilesBesideTheDescription)
{
    // The directory name carries the process id, so runs in separate processes do not share it.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("shader-description-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "shaders");
    const std::string fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::ofstream(dir / "shaders" / "plain.fsh", std::ios::binary) << fragment;
    // sh_lines gives its vertex source as an array of lines and its fragment as a file relative to
    // `dir`, which is passed as the base directory; the null slot is skipped, and sh_text gives an
    // inline string and an absolute file name.
    const datafile::DataFileDesc desc = Parsed(
        Description("[]", R"([{"name": "sh_lines", "type": 1, "attributes": ["in_Position"],
                               "vertex": ["#version 330 core", "in vec3 in_Position;",
                                          "void main() { gl_Position = vec4(in_Position, 1.0); }"],
                               "fragment": {"file": "shaders/plain.fsh"}},
                              null,
                              {"name": "sh_text", "vertex": "v", "fragment": {"file": ")" +
                                                (dir / "shaders" / "plain.fsh").string() + R"("}}])"),
        dir.string());
    // The directory is removed before loading: the sources were read into the desc while parsing,
    // so building and loading never touch the files.
    std::filesystem::remove_all(dir);
    LoadDescription(desc);
    // With the null shader dropped, sh_text becomes record 1.
    ASSERT_EQ(Shader_Count(), 2) << "an empty slot leaves no record";
    const GraphicsShader* lines = Shader_Get(0);
    EXPECT_EQ(lines->source.name, "sh_lines");
    EXPECT_EQ(lines->source.type, 1u);
    // The lines are joined with a newline after each one, the last included.
    EXPECT_STREQ(lines->source.vertex,
                 "#version 330 core\nin vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n");
    EXPECT_STREQ(lines->source.fragment, fragment.c_str()) << "a relative file is found beside the description";
    EXPECT_EQ(lines->source.attributes, std::vector<std::string>{"in_Position"});
    EXPECT_EQ(Shader_FindByName("sh_text"), 1);
    EXPECT_STREQ(Shader_Get(1)->source.vertex, "v");
    EXPECT_STREQ(Shader_Get(1)->source.fragment, fragment.c_str()) << "an absolute file name stays as it is";
}

}  // namespace
}  // namespace font_shader_description_test
