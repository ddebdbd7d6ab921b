#pragma once
// The record of the "builtin" font that text drawing falls back on in games
// of the newer object model. The program carries it: the glyph table and
// the PNG of all glyphs are rendered when the program is built, by
// tools/builtinfont, into a source file of the engine.

#include <cstdint>

struct FontGlyph;

struct BuiltinFontRecord {
    const char* name;
    const char* faceName;
    int32_t size;
    int32_t bold;
    int32_t italic;
    // First character in bits 0-15, charset in bits 16-23, antialias + 1
    // in bits 24-31, as in a FONT record.
    uint32_t packedFirst;
    int32_t last;
    float xscale;
    float yscale;
    int32_t glyphCount;
    // glyphCount records, each followed by nothing: the font has no
    // kerning pairs (every record's count is 0).
    const FontGlyph* glyphs;
    int32_t kerningCount;
    const uint8_t* png;
    uint32_t pngSize;
};

extern const BuiltinFontRecord Builtin_FontRecord;
