#pragma once
// The font the text tests draw with: glyph boxes of known sizes, drawn
// white on the glyph sheet, so that every glyph's place shows to the unit.

#include <algorithm>
#include <string>

#include "tools/datafile/DataFileDesc.h"

namespace text_fixtures {

inline datafile::FontGlyphDesc Glyph(char c, int16_t x, int16_t width, int16_t shift)
{
    datafile::FontGlyphDesc g;
    g.character = uint16_t(c);
    g.x = x;
    g.width = width;
    g.height = 12;
    g.shift = shift;
    return g;
}

// f_fixed: every glyph 12 high (so "M" is 12) and 5 wide with shift 5,
// except 'i' (2 wide, shift 2) and the space (nothing drawn, shift 5).
inline datafile::DataFileDesc FixedFontFile()
{
    datafile::DataFileDesc desc;
    datafile::FontDesc font;
    font.name = "f_fixed";
    int16_t x = 0;
    for (char c : std::string("#M\\abx")) {
        font.glyphs.push_back(Glyph(c, x, 5, 5));
        x += 6;
    }
    font.glyphs.push_back(Glyph('i', x, 2, 2));
    font.glyphs.push_back(Glyph(' ', 0, 0, 5));
    std::sort(font.glyphs.begin(), font.glyphs.end(),
              [](const auto& a, const auto& b) { return a.character < b.character; });
    desc.fonts = {font};
    return desc;
}

}  // namespace text_fixtures
