/*
 * Draws a font's wanted characters with FreeType and packs them into one alpha glyph sheet.
 * Font_Rasterise opens the face through CFace, collects the wanted characters in ascending order,
 * renders each one, and then packs them. The line height has to be known before packing, since
 * every cell is one line tall, so all glyphs are rendered before any is placed. The coverage is
 * then copied into the sheet and the FontDesc is filled in. Every failure goes through
 * CFace::Fail, so each error names the font file.
 */
#include "tools/datafile/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "tools/datafile/DataFileDesc.h"

namespace datafile {

namespace {

// FT_Set_Char_Size turns points into pixels at this resolution, so 12 points become 12 x 96 / 72 =
// 16 pixels.
constexpr int32_t kDpi = 96;
// Clear pixels left between cells and at the sheet's top and left edges.
constexpr int32_t kGlyphGap = 1;
constexpr int32_t kMaxSide = 16384;  // cells and sheets stay inside 16-bit glyph fields

// 26.6 fixed point to whole pixels, rounded up.
int32_t Rounded(FT_Pos v) { return int32_t((v + 63) >> 6); }

// Render fills the record's character, width, shift and offset, and Pack later sets its x, y and
// height.
struct RenderedGlyph {
    FontGlyphDesc record;
    int32_t top = 0;   // image rows below the cell's top
    int32_t rows = 0;
    std::vector<uint8_t> coverage;  // record.width x rows
};

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Owns the library and the face for the length of one rendering.
class CFace {
public:
    // If a later step throws, the members already reset are still destroyed, so the library and
    // face opened so far are released.
    explicit CFace(const FontSource& source) : m_file(source.file)
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            Fail("FreeType did not start");
        m_library.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Face(library, source.file.c_str(), source.faceIndex, &face) != 0)
            Fail("cannot open face " + std::to_string(source.faceIndex) + " of the font file");
        m_face.reset(face);
        // The negated test also rejects NaN, which would pass a plain "size <= 0" check.
        if (!(source.size > 0.0f) || source.size > 1000.0f)
            Fail("size " + std::to_string(source.size) + " is not between 0 and 1000");
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
            Fail("the face has no Unicode character map");
        // FreeType takes the size in 26.6 fixed point, so 12 points becomes 768.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(source.size * 64.0f)), kDpi, kDpi) != 0)
            Fail("the face cannot be drawn at that size");
    }

    FT_Face Get() const { return m_face.get(); }

    // Every error thrown here is prefixed with the font file's path.
    [[noreturn]] void Fail(const std::string& what) const { throw CFontRasterError(m_file + ": " + what); }

private:
    std::string m_file;
    // Declared first, destroyed last: the face belongs to the library.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> m_library;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> m_face;
};

// The set drops characters that overlapping ranges repeat and keeps them ascending. A character
// whose glyph index is 0 has no glyph in the face and is skipped.
std::set<uint32_t> WantedCharacters(const FontSource& source, const CFace& face)
{
    std::set<uint32_t> wanted;
    for (const auto& [first, last] : source.ranges) {
        // Characters above 65535 are refused because the glyph record holds the character in 16
        // bits.
        if (first > last || last > 0xFFFF)
            face.Fail("range " + std::to_string(first) + "-" + std::to_string(last) +
                      " is not ascending inside 0-65535");
        for (uint32_t c = first; c <= last; ++c)
            if (FT_Get_Char_Index(face.Get(), c) != 0)
                wanted.insert(c);
    }
    if (wanted.empty())
        face.Fail("the face has none of the wanted characters");
    return wanted;
}

RenderedGlyph Render(const CFace& face, uint32_t character, const FontSource& source)
{
    FT_Face f = face.Get();
    const FT_Int32 target = source.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Char(f, character, FT_LOAD_DEFAULT | target) != 0)
        face.Fail("character " + std::to_string(character) + " does not load");
    FT_GlyphSlot slot = f->glyph;
    // Bold and italic are synthesised only when the face lacks that style itself, so a bold face
    // is not emboldened twice.
    if (source.bold && !(f->style_flags & FT_STYLE_FLAG_BOLD))
        FT_GlyphSlot_Embolden(slot);
    if (source.italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC))
        FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, source.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        face.Fail("character " + std::to_string(character) + " does not render");
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // An empty bitmap, such as a space, is accepted whatever its pixel mode.
    if (bitmap.rows != 0 && !mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        face.Fail("character " + std::to_string(character) + " renders in colour");
    if (bitmap.width > unsigned(kMaxSide) || bitmap.rows > unsigned(kMaxSide))
        face.Fail("character " + std::to_string(character) + " is too large");
    RenderedGlyph g;
    g.record.character = uint16_t(character);
    g.record.width = int16_t(bitmap.width);
    // The advance is rounded up to whole pixels, so 7.2 pixels (461 in 26.6) gives a shift of 8.
    g.record.shift = int16_t(std::clamp(Rounded(slot->advance.x), 0, kMaxSide));
    g.record.offset = int16_t(std::clamp(slot->bitmap_left, -kMaxSide, kMaxSide));
    // bitmap_top counts upward from the baseline, so the ascender minus it gives the rows from the
    // cell's top. For example, an ascender of 12 pixels and a bitmap_top of 9 gives top 3.
    g.top = std::max(0, Rounded(f->size->metrics.ascender) - slot->bitmap_top);
    g.rows = int32_t(bitmap.rows);
    g.coverage.resize(size_t(bitmap.width) * bitmap.rows);
    for (int32_t r = 0; r < g.rows; ++r) {
        const unsigned char* row = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x)
            g.coverage[size_t(r) * bitmap.width + x] =
                mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF : 0) : row[x];
    }
    return g;
}

// Shelves of line-tall cells, left to right; gives the sheet's height.
int32_t Pack(std::vector<RenderedGlyph>& glyphs, int32_t lineHeight, int32_t sheetWidth, const CFace& face)
{
    // For example, on a 1024-wide sheet a 10-wide glyph placed at x 1 moves the next cell to x 12.
    // A glyph that would cross the right edge starts a new shelf, lineHeight + 1 rows lower.
    int32_t x = kGlyphGap, y = kGlyphGap;
    for (RenderedGlyph& g : glyphs) {
        if (g.record.width + 2 * kGlyphGap > sheetWidth)
            face.Fail("character " + std::to_string(g.record.character) + " is wider than the glyph sheet");
        if (x + g.record.width + kGlyphGap > sheetWidth) {
            x = kGlyphGap;
            y += lineHeight + kGlyphGap;
        }
        if (y + lineHeight + kGlyphGap > kMaxSide)
            face.Fail("the glyphs do not fit a sheet " + std::to_string(sheetWidth) + " pixels wide");
        g.record.x = int16_t(x);
        g.record.y = int16_t(y);
        g.record.height = int16_t(lineHeight);
        x += g.record.width + kGlyphGap;
    }
    // The sheet ends one gap below the last shelf.
    return y + lineHeight + kGlyphGap;
}

}  // namespace

void Font_Rasterise(const FontSource& source, FontDesc& font)
{
    CFace face(source);
    // Three pixels is the least width that holds a one-pixel glyph plus a gap on each side.
    if (source.sheetWidth < 1 + 2 * kGlyphGap || source.sheetWidth > kMaxSide)
        face.Fail("sheet width " + std::to_string(source.sheetWidth) + " is not between 3 and 16384");
    const std::set<uint32_t> wanted = WantedCharacters(source, face);
    const FT_Size_Metrics& metrics = face.Get()->size->metrics;
    int32_t lineHeight = Rounded(metrics.height);
    std::vector<RenderedGlyph> glyphs;
    glyphs.reserve(wanted.size());
    for (uint32_t c : wanted) {
        glyphs.push_back(Render(face, c, source));
        // The line grows to hold any glyph reaching below the face's own line height.
        lineHeight = std::max(lineHeight, glyphs.back().top + glyphs.back().rows);
    }
    if (lineHeight > kMaxSide)
        face.Fail("the line is too tall");
    const int32_t sheetHeight = Pack(glyphs, lineHeight, source.sheetWidth, face);

    font.size = source.size;
    font.bold = source.bold;
    font.italic = source.italic;
    font.antialiasPlusOne = source.antialias ? 4 : 1;
    // The wanted set is ascending, so its ends give the first and last characters and the glyph
    // records come out in character order.
    font.first = uint16_t(*wanted.begin());
    font.last = int32_t(*wanted.rbegin());
    font.sheetWidth = source.sheetWidth;
    font.sheetHeight = sheetHeight;
    font.sheetAlpha.assign(size_t(source.sheetWidth) * size_t(sheetHeight), 0);
    font.glyphs.clear();
    for (RenderedGlyph& g : glyphs) {
        // Each coverage row is copied to row y + top + r of the glyph's cell, starting at the
        // cell's x.
        for (int32_t r = 0; r < g.rows && g.top + r < lineHeight; ++r)
            std::copy_n(&g.coverage[size_t(r) * size_t(g.record.width)], g.record.width,
                        &font.sheetAlpha[size_t(g.record.y + g.top + r) * size_t(source.sheetWidth) +
                                         size_t(g.record.x)]);
        font.glyphs.push_back(std::move(g.record));
    }
}

}  // namespace datafile
