// Fonts: the record's fields, its glyph offsets and the glyph records
// (with their kerning pairs) after it; the glyph sheet becomes one more
// frame for the texture pages, whose entry offset the page writer fills in.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

constexpr uint8_t kAscenderVersion = 17;

// White with the drawn coverage as alpha; without a drawn sheet, white where
// a glyph's rectangle is and transparent elsewhere; at least one pixel.
ArtImage GlyphSheet(const FontDesc& font)
{
    ArtImage sheet;
    sheet.whole = true;
    if (!font.sheetAlpha.empty()) {
        if (font.sheetWidth <= 0 || font.sheetHeight <= 0 ||
            font.sheetAlpha.size() != size_t(font.sheetWidth) * size_t(font.sheetHeight))
            throw std::invalid_argument("font " + font.name + ": its glyph sheet does not match its size");
        sheet.width = font.sheetWidth;
        sheet.height = font.sheetHeight;
        sheet.rgba.resize(font.sheetAlpha.size() * 4);
        for (size_t i = 0; i < font.sheetAlpha.size(); ++i) {
            std::fill_n(&sheet.rgba[i * 4], 3, uint8_t(0xFF));
            sheet.rgba[i * 4 + 3] = font.sheetAlpha[i];
        }
        return sheet;
    }
    sheet.width = sheet.height = 1;
    for (const FontGlyphDesc& g : font.glyphs) {
        sheet.width = std::max(sheet.width, g.x + g.width);
        sheet.height = std::max(sheet.height, g.y + g.height);
    }
    sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 0);
    for (const FontGlyphDesc& g : font.glyphs)
        for (int32_t y = std::max<int32_t>(g.y, 0); y < g.y + g.height; ++y)
            for (int32_t x = std::max<int32_t>(g.x, 0); x < g.x + g.width; ++x)
                std::fill_n(&sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4], 4, uint8_t(0xFF));
    return sheet;
}

void WriteFont(CDataImage& image, const FontDesc& font, bool newer, BuildState& state)
{
    image.TextRef(font.name);
    image.TextRef(font.faceName);
    if (newer && font.size != std::trunc(font.size))
        image.F32(-font.size);
    else
        image.S32(int32_t(font.size));
    image.U32(font.bold);
    image.U32(font.italic);
    image.U32(uint32_t(font.first) | uint32_t(font.charset) << 16 | uint32_t(font.antialiasPlusOne) << 24);
    image.S32(font.last);
    state.frameSlots.push_back(image.Pos());
    state.frames.push_back(GlyphSheet(font));
    image.U32(0);  // the page entry, filled in by the page writer
    image.F32(font.xscale);
    image.F32(font.yscale);
    if (newer)
        image.S32(font.ascenderOffset);
    image.U32(static_cast<uint32_t>(font.glyphs.size()));
    const size_t offsets = image.Pos();
    image.Zero(font.glyphs.size() * 4);
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        const FontGlyphDesc& glyph = font.glyphs[g];
        image.Patch32(offsets + 4 * g, CDataImage::Offset(image.Pos()));
        image.U16(glyph.character);
        for (int16_t field : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset})
            image.U16(static_cast<uint16_t>(field));
        image.U16(static_cast<uint16_t>(glyph.kerning.size()));
        for (const auto& [other, amount] : glyph.kerning) {
            image.U16(static_cast<uint16_t>(other));
            image.U16(static_cast<uint16_t>(amount));
        }
    }
    image.Align4();
}

}  // namespace

void Chunk_WriteFonts(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const bool newer = desc.header.bytecodeVersion >= kAscenderVersion;
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.fonts.size()));
    for (uint32_t i = 0; i < desc.fonts.size(); ++i) {
        if (!desc.fonts[i])
            continue;
        image.SetEntry(table, i);
        WriteFont(image, *desc.fonts[i], newer, state);
    }
}

}  // namespace datafile
