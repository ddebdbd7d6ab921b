// Fonts drawn from a font file at build time: FreeType renders each wanted
// character into a glyph sheet and gives the glyph records the runner's
// font reader expects. Every cell is a whole line tall (ascender to
// descender) with the glyph's image where FreeType puts it below the
// ascender line, so a glyph quad drawn at the pen's top-left shows the
// glyph where the face's own metrics place it; cells keep one clear pixel
// around them, so filtering never reaches a neighbour.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace datafile {

struct FontDesc;

struct FontSource {
    std::string file;         // a font file FreeType reads (TrueType, OpenType, a collection)
    int32_t faceIndex = 0;    // the face inside a collection
    float size = 12.0f;       // points at 96 dots per inch
    bool bold = false;        // made bolder when the face is not bold itself
    bool italic = false;      // slanted when the face is not italic itself
    bool antialias = true;    // false: one-bit coverage
    // Inclusive ranges of code points; characters the face has no glyph for
    // are left out.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    int32_t sheetWidth = 1024;  // the glyph sheet's width; its height follows
};

// The face, or its rendering, failed: what names the file and the fault.
class CFontRasterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills font's size, flags, first and last characters, glyph records (in
// ascending character order) and glyph sheet from the source; the name,
// face name, scales and charset stay as given. Throws CFontRasterError.
void Font_Rasterise(const FontSource& source, FontDesc& font);

}  // namespace datafile
