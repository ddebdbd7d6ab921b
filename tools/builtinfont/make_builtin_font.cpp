// make-builtin-font: renders the glyphs of the runner's "builtin" font from
// a font file with FreeType and writes them as a C++ source file of the
// engine: the glyph table and a PNG of white glyphs whose alpha is the
// coverage.
//
//   make-builtin-font FONT_FILE OUT_CPP [OUT_PNG]
//
// Every glyph cell is a whole line tall (ascender to descender), with the
// glyph's image where FreeType puts it below the ascender line, so that a
// glyph quad drawn at the pen's top-left shows the glyph where FreeType's
// own metrics place it. Cells are packed in rows with one clear pixel
// around each, so filtering never reaches a neighbour.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The record's settings (face "Roboto Mono", size 11, characters 32-127)
// at the runner's 96 dpi.
constexpr int kSize = 11;
constexpr int kDpi = 96;
constexpr unsigned kFirst = 32;
constexpr unsigned kLast = 127;
constexpr int kSheetWidth = 256;
constexpr int kGap = 1;

struct Glyph {
    unsigned character;
    int x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0;
    int top = 0;  // image rows below the cell's top
    std::vector<uint8_t> coverage;  // width x image rows
    int rows = 0;
};

// 26.6 fixed point to whole pixels, rounded up (as the runner's font files).
int Rounded(FT_Pos v) { return int((v + 63) >> 6); }

bool Fail(const char* what)
{
    std::fprintf(stderr, "make-builtin-font: %s\n", what);
    return false;
}

bool RenderGlyphs(const char* fontFile, std::vector<Glyph>* glyphs, int* lineHeight)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Fail("FreeType did not start");
    bool ok = FT_New_Face(library, fontFile, 0, &face) == 0;
    ok = ok && FT_Set_Char_Size(face, 0, kSize * 64, kDpi, kDpi) == 0;
    ok = ok && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (!ok) {
        FT_Done_FreeType(library);
        return Fail("cannot open the font file at the record's size");
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    int height = Rounded(metrics.height);
    for (unsigned c = kFirst; c <= kLast && ok; ++c) {
        // An empty image (the blank) has no pixel mode to speak of.
        ok = FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_RENDER) == 0 &&
             (face->glyph->bitmap.rows == 0 || face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY);
        if (!ok)
            break;
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.character = c;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.shift = Rounded(slot->metrics.horiAdvance);
        g.offset = slot->bitmap_left;
        g.top = std::max(0, Rounded(metrics.ascender - slot->metrics.horiBearingY));
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        for (int r = 0; r < g.rows; ++r)
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(r) * size_t(g.width) + size_t(x)] =
                    slot->bitmap.buffer[r * slot->bitmap.pitch + x];
        height = std::max(height, g.top + g.rows);
        glyphs->push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return Fail("a glyph did not render");
    *lineHeight = height;
    return true;
}

// Rows of cells left to right; answers the sheet's height.
int Pack(std::vector<Glyph>* glyphs, int lineHeight)
{
    int x = kGap, y = kGap;
    for (Glyph& g : *glyphs) {
        if (x + g.width + kGap > kSheetWidth) {
            x = kGap;
            y += lineHeight + kGap;
        }
        g.x = x;
        g.y = y;
        g.height = lineHeight;
        x += g.width + kGap;
    }
    return y + lineHeight + kGap;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool EncodePng(const std::vector<Glyph>& glyphs, int sheetHeight, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> pixels(size_t(kSheetWidth) * size_t(sheetHeight) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 0xFF;
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.rows && g.top + r < g.height; ++r)
            for (int c = 0; c < g.width; ++c)
                pixels[(size_t(g.y + g.top + r) * kSheetWidth + size_t(g.x + c)) * 4 + 3] =
                    g.coverage[size_t(r) * size_t(g.width) + size_t(c)];
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail("PNG encoding failed");
    }
    png_set_write_fn(png, out, AppendBytes, nullptr);
    png_set_IHDR(png, info, kSheetWidth, png_uint_32(sheetHeight), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < sheetHeight; ++y)
        png_write_row(png, pixels.data() + size_t(y) * kSheetWidth * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string Source(const char* fontFile, const std::vector<Glyph>& glyphs, const std::vector<uint8_t>& png)
{
    std::string s;
    s += "// Made by make-builtin-font from ";
    s += fontFile;
    s += " when the program was built.\n";
    s += "#include \"runner/data/BuiltinFont.h\"\n#include \"runner/data/Font.h\"\n\nnamespace {\n\n";
    s += "const FontGlyph kGlyphs[] = {\n";
    char line[160];
    for (const Glyph& g : glyphs) {
        std::snprintf(line, sizeof line, "    {%u, %d, %d, %d, %d, %d, %d, 0},\n", g.character, g.x, g.y, g.width,
                      g.height, g.shift, g.offset);
        s += line;
    }
    s += "};\n\nconst uint8_t kPng[] = {";
    for (size_t i = 0; i < png.size(); ++i) {
        std::snprintf(line, sizeof line, "%s%u,", i % 20 == 0 ? "\n    " : "", unsigned(png[i]));
        s += line;
    }
    s += "\n};\n\n}  // namespace\n\n";
    std::snprintf(line, sizeof line,
                  "const BuiltinFontRecord Builtin_FontRecord = {\"builtin\", \"Roboto Mono\", %d, 1, 0, 0x%08Xu, %u,\n",
                  kSize, kFirst | (1u << 16) | (2u << 24), kLast);
    s += line;
    s += "    1.0f, 1.0f, int32_t(sizeof kGlyphs / sizeof kGlyphs[0]), kGlyphs, 0, kPng, uint32_t(sizeof kPng)};\n";
    return s;
}

bool WriteFile(const char* path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return out.good() || Fail("cannot write the output");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-builtin-font FONT_FILE OUT_CPP [OUT_PNG]\n");
        return 2;
    }
    std::vector<Glyph> glyphs;
    int lineHeight = 0;
    std::vector<uint8_t> png;
    if (!RenderGlyphs(argv[1], &glyphs, &lineHeight) || !EncodePng(glyphs, Pack(&glyphs, lineHeight), &png))
        return 1;
    const std::string source = Source(argv[1], glyphs, png);
    if (!WriteFile(argv[2], source.data(), source.size()))
        return 1;
    if (argc > 3 && !WriteFile(argv[3], png.data(), png.size()))
        return 1;
    return 0;
}
