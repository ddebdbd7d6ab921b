// The "builtin" font: the record the program carries (see BuiltinFont.h)
// turned into a font with a texture of its own.
#include "runner/data/BuiltinFont.h"
#include "runner/data/Font.h"

#include <algorithm>

#include "runner/data/TexturePage.h"
#include "runner/graphics/TextureTable.h"

void CFontKW::InitFromBuiltin(const BuiltinFontRecord& record)
{
    Clear();
    m_textureId = Texture_CreateFromImageData(record.png, record.pngSize);
    const TextureEntry* texture = Texture_GetEntry(m_textureId);
    if (texture != nullptr) {
        const auto width = int16_t(texture->width), height = int16_t(texture->height);
        m_textureWidth = width;
        m_textureHeight = height;
        m_entry = new TexturePageEntry{0, 0, width, height, 0, 0, width, height, width, height, int16_t(m_textureId)};
        m_ownsEntry = true;
    }
    m_faceName = record.faceName;
    m_size = float(record.size);
    m_bold = record.bold != 0;
    m_italic = record.italic != 0;
    m_first = int32_t(record.packedFirst & 0xFFFF);
    m_charset = int32_t((record.packedFirst >> 16) & 0xFF);
    m_antialias = std::max(int32_t(record.packedFirst >> 24) - 1, 0);
    m_last = record.last;
    m_xscale = record.xscale;
    m_yscale = record.yscale;
    m_ownedGlyphs.assign(record.glyphs, record.glyphs + std::max(record.glyphCount, 0));
    // The record has no kerning pairs behind its glyphs.
    for (FontGlyph& glyph : m_ownedGlyphs) {
        glyph.kerningCount = 0;
        m_lineHeight = std::max<int32_t>(m_lineHeight, glyph.height);
    }
    SortGlyphs();
}
